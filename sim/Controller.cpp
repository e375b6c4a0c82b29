/*
 * Simulates a frame controller's console: respond takes one command line, optionally echoes it,
 * and returns the reply lines followed by the ">" prompt. body picks the handler from the
 * upper-cased first word and splits the rest into trimmed, comma-separated arguments. Handlers
 * read the shared Frame and some change it: routes, monitor routes, reclock rates, converter
 * options, power, watchdog blocks, port and auto switchover. statusReply encodes a card as status
 * words with a CRC and word count, and alarmText builds the alarm list that "AL" reports.
 */
#include "sim/Controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace tessivar::sim {

namespace {

using Lines = std::vector<std::string>;

// Goes through unsigned char because toupper on a negative char value is undefined.
std::string upper(std::string s) {
    for (char& ch : s) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return s;
}

// Strips only spaces, so tabs and CR stay. An all-space or empty string gives an empty result, so
// "  SS 5 " becomes "SS 5".
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A blank string gives no arguments; otherwise n commas give n+1 arguments and empty fields are
// kept, so "5,,M" gives {"5", "", "M"}. On the last field comma is npos, and substr clamps the
// wrapped length to the end of the string.
std::vector<std::string> splitArgs(const std::string& s) {
    std::vector<std::string> out;
    if (trim(s).empty()) {
        return out;
    }
    std::size_t start = 0;
    while (true) {
        const auto comma = s.find(',', start);
        out.push_back(trim(s.substr(start, comma - start)));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return out;
}

// Decimal whole number as the console writes them: digits only.
std::optional<int> decimal(const std::string& s) {
    // Capping at six digits keeps stoi from overflowing, since the largest accepted value is
    // 999999. Signs, spaces, hex and empty text give nullopt.
    if (s.empty() || s.size() > 6 ||
        !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    return std::stoi(s);
}

// Uppercase hex, zero-padded to width. hex(10, 2, true) gives "0x0A"; width 1 without prefix pads
// nothing, so 255 gives "FF".
std::string hex(unsigned value, int width, bool prefix) {
    char buf[32];
    std::snprintf(buf, sizeof buf, prefix ? "0x%0*X" : "%0*X", width, value);
    return buf;
}

std::string error(const std::string& why) {
    return "Error: " + why;
}

// CRC with polynomial 0x1021 and start value 0xFFFF, fed most significant bit first with no final
// XOR. Each word contributes its high byte before its low byte.
std::uint16_t crc16(const std::vector<std::uint16_t>& words) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint16_t w : words) {
        for (int shift : {8, 0}) {
            crc ^= static_cast<std::uint16_t>(((w >> shift) & 0xFF) << 8);
            for (int bit = 0; bit < 8; ++bit) {
                crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
            }
        }
    }
    return crc;
}

// Rounds to the nearest whole number and clamps to the ten-bit range 0..1023. For example 28 *
// 34.5561 = 967.57 gives 968, and anything past 1023 saturates.
unsigned raw10(double x) {
    return static_cast<unsigned>(std::clamp(std::lround(x), 0L, 1023L));
}

// Inverse of the console's supply current curve 0.0001 x^2 + 0.06954 x - 0.16834.
unsigned supplyCurrentRaw(double amps) {
    // Takes the positive root of 0.0001 x^2 + 0.06954 x - (0.16834 + amps) = 0. For 60 A the
    // discriminant is about 0.0289, its root about 0.1700, and (0.1700 - 0.0695) / 0.0002 rounds
    // to 502. Zero or negative current gives 0 without solving.
    if (amps <= 0) {
        return 0;
    }
    const double a = 0.0001;
    const double b = 0.06954;
    const double c = -0.16834 - amps;
    return raw10((-b + std::sqrt(b * b - 4 * a * c)) / (2 * a));
}

// Signal code (0..8) to the card's signal byte; bit 7 marks a forced reclock rate and bit 6 a
// locked reclocker.
unsigned signalByte(int code, const std::string& reclock) {
    static const unsigned bytes[9] = {0x00, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x10, 0x20};
    // A code outside 0..8 is clamped before the lookup, so it takes the first or last entry
    // instead of reading past the table.
    unsigned b = bytes[std::clamp(code, 0, 8)];
    // An empty rate counts as "AUTO" and leaves bit 7 clear.
    if (!reclock.empty() && reclock != "AUTO") {
        b |= 0x80;
    }
    if (code != 0) {
        b |= 0x40;
    }
    return b;
}

// Only matrix cards of subtype 2, 3 or 4 qualify.
bool largeMatrix(const Card& c, CardKind kind) {
    return kind == CardKind::Matrix && c.subtype >= 2 && c.subtype <= 4;
}

// Maps an output number to its card ((output - 1) / kPerCard + 1) and its place on that card.
// Output numbers below 1 and absent or silent cards give code 0.
int outputSignalCode(const Frame& f, int output) {
    const Card* c = f.card(Category::Output, (output - 1) / kPerCard + 1);
    if (output < 1 || c == nullptr || !c->answers()) {
        return 0;
    }
    return c->signals[static_cast<std::size_t>((output - 1) % kPerCard)];
}

// Bits 0-3 hold the subtype; bits 4-7 hold one per rail, set when the rail's flag differs from the
// fault bit. For ordinary cards that means a true rail flag; on large matrices bit 7 is set when
// rails[3] is false.
std::uint16_t firstWord(const Frame& f, const Card& c, CardKind kind) {
    unsigned w = static_cast<unsigned>(c.subtype) & 0xF;
    for (unsigned i = 0; i < 4; ++i) {
        // The large HD matrix cards (128x128, 144x144, 72x72) report their fan in the fourth
        // rail's bit, set when the fan has failed.
        const bool faultBit = i == 3 && largeMatrix(c, kind);
        if (c.rails[i] != faultBit) {
            w |= 0x10u << i;
        }
    }
    // Bits 12-14 carry the output option, for output cards only.
    if (kind == CardKind::Output) {
        w |= (static_cast<unsigned>(c.option) & 7u) << 12;
    }
    // Bit 15 follows the port chosen with "VT", so it changes every card's first word.
    if (f.portB) {
        w |= 0x8000;
    }
    return static_cast<std::uint16_t>(w);
}

// Word counts by kind: input 3, output 10, matrix and output option 2, supply 8, monitor 3, fan
// controller 4. The shared temperature word holds firmware in its high byte and the low byte of
// the temperature.
std::vector<std::uint16_t> statusWords(const Frame& f, const Card& c, CardKind kind) {
    const auto tempWord = static_cast<std::uint16_t>((c.firmware << 8) | (c.temperature & 0xFF));
    std::vector<std::uint16_t> w{firstWord(f, c, kind)};
    switch (kind) {
    case CardKind::Input:
        w.push_back(c.presence);
        w.push_back(tempWord);
        break;
    case CardKind::Output:
        // Sixteen outputs are packed two per word: the even index goes in the low byte and the odd
        // index in the high byte.
        for (int k = 0; k < 8; ++k) {
            const auto lo = static_cast<std::size_t>(2 * k);
            w.push_back(static_cast<std::uint16_t>(
                signalByte(c.signals[lo], c.reclock[lo]) |
                (signalByte(c.signals[lo + 1], c.reclock[lo + 1]) << 8)));
        }
        w.push_back(tempWord);
        break;
    case CardKind::Matrix:
    case CardKind::OutputOption:
        w.push_back(tempWord);
        break;
    case CardKind::Supply:
        // Fan pairs first, then the supply's own voltage and current. Each value is scaled and
        // clamped to ten bits by raw10.
        w.push_back(static_cast<std::uint16_t>(raw10(c.fanAmps[0] * 1082)));
        w.push_back(static_cast<std::uint16_t>(raw10(c.fanVolts[0] * 34.5561)));
        w.push_back(static_cast<std::uint16_t>(raw10(c.fanAmps[1] * 1082)));
        w.push_back(static_cast<std::uint16_t>(raw10(c.fanVolts[1] * 34.5561)));
        w.push_back(static_cast<std::uint16_t>(raw10(c.volts * 34.5561)));
        w.push_back(static_cast<std::uint16_t>(supplyCurrentRaw(c.amps)));
        w.push_back(tempWord);
        break;
    case CardKind::Monitor:
        // Reports the signal of whichever outputs the two monitors are routed to. Passing "AUTO"
        // keeps bit 7 clear.
        w.push_back(static_cast<std::uint16_t>(
            signalByte(outputSignalCode(f, f.monitorRoutes[0]), "AUTO") |
            (signalByte(outputSignalCode(f, f.monitorRoutes[1]), "AUTO") << 8)));
        w.push_back(tempWord);
        break;
    case CardKind::FanController: {
        unsigned failed = 0;
        for (unsigned i = 0; i < 8; ++i) {
            // Bit i is set when fans[i] is false, so all eight fans running gives 0.
            failed |= c.fans[i] ? 0u : 1u << i;
        }
        w.push_back(static_cast<std::uint16_t>((c.fanActive ? 1 : 0) | (c.fanError ? 2 : 0)));
        w.push_back(tempWord);
        w.push_back(static_cast<std::uint16_t>(failed));
        break;
    }
    }
    return w;
}

// Lists each slot as two-digit hex: the subtype, or 0xFF for a card that does not answer. Eight
// slots go on a line, so 20 slots give lines of 8, 8 and 4. The loop expects card() to return a
// card for every slot up to slotCount.
Lines rollCall(const Frame& f, Category cat) {
    const int n = f.slotCount(cat);
    if (n == 0) {
        return {"No cards"};
    }
    Lines lines;
    std::string line;
    for (int s = 1; s <= n; ++s) {
        const Card* c = f.card(cat, s);
        const unsigned code = c->answers() ? static_cast<unsigned>(c->subtype) : 0xFF;
        line += (line.empty() ? "" : " ") + hex(code, 2, true);
        if (s % 8 == 0 || s == n) {
            lines.push_back(line);
            line.clear();
        }
    }
    return lines;
}

// "SYNC" must head a good reply so the console takes its first line.
std::string syncLine(const Frame& f, int n) {
    // The caller has already checked that n is 1 or 2. The format is appended only when the state
    // is "OK".
    const std::string& state = f.sync[static_cast<std::size_t>(n - 1)];
    std::string line = "SYNC " + std::to_string(n) + " " + state;
    if (state == "OK") {
        line += " " + f.syncFormat;
    }
    return line;
}

std::string padded(const std::string& s, std::size_t width) {
    // Pads short text with spaces and never truncates longer text.
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Values start 14 characters after each label, the label padded to 12 and followed by "= ".
Lines ethernet(const Frame& f) {
    return {
        padded("DHCP", 12) + "= " + (f.dhcp ? "ON " : "OFF"),
        padded("IP address", 12) + "= " + padded(f.ip, 15),
        padded("Subnet mask", 12) + "= " + padded(f.mask, 15),
        padded("Gateway", 12) + "= " + padded(f.gateway, 15),
        padded("MAC address", 12) + "= " + f.mac,
    };
}

// The frame is split into a 4 x 4 grid of 128-port blocks. Input 129 with output 257 gives (128 /
// 128) * 4 + 256 / 128 + 1 = block 7. Any port that is not a block start gives 0.
int blockOf(int input, int output) {
    auto isStart = [](int n) { return n == 1 || n == 129 || n == 257 || n == 385; };
    if (!isStart(input) || !isStart(output)) {
        return 0;
    }
    return (input - 1) / 128 * 4 + (output - 1) / 128 + 1;
}

// blockInputStart and blockOutputStart invert blockOf: block 7 gives input 128 * (6 / 4) + 1 = 129
// and output 128 * (6 % 4) + 1 = 257.
int blockInputStart(int block) {
    return 128 * ((block - 1) / 4) + 1;
}
int blockOutputStart(int block) {
    return 128 * ((block - 1) % 4) + 1;
}

std::string blockRange(int start) {
    return std::to_string(start) + "-" + std::to_string(start + 127);
}

// Blocks are indexed 1..16, so element 0 of the watchdog arrays is never read. A watchdog that is
// present but not "Capable" is reported with the "Watchdog blocks" heading.
Lines redundancy(const Frame& f) {
    if (f.watchdog == WatchdogMode::No) {
        return {"Watchdog NOT INSTALLED"};
    }
    std::string line = f.watchdog == WatchdogMode::Capable ? "Watchdog CAPABLE" : "Watchdog blocks";
    for (int b = 1; b <= 16; ++b) {
        if (f.watchdogCapable[static_cast<std::size_t>(b)]) {
            line += " " + blockRange(blockInputStart(b)) + "," + blockRange(blockOutputStart(b));
        }
    }
    return {line};
}

// Returns "0" when no block is switched, and "4095" when the switched count equals the capable
// count. Otherwise it lists each switched block's input and output start, such as "129,257" for
// block 7.
Lines switchedBlocks(const Frame& f) {
    int capable = 0;
    int switched = 0;
    std::string list;
    for (int b = 1; b <= 16; ++b) {
        const auto i = static_cast<std::size_t>(b);
        capable += f.watchdogCapable[i] ? 1 : 0;
        if (f.watchdogSwitched[i]) {
            ++switched;
            list += (list.empty() ? "" : " ") + std::to_string(blockInputStart(b)) + "," +
                    std::to_string(blockOutputStart(b));
        }
    }
    if (switched == 0) {
        return {"0"};
    }
    if (switched == capable) {
        return {"4095"};
    }
    return {list};
}

std::string autoSwitchLine(const Frame& f) {
    return std::string("Auto switchover ") + (f.autoSwitch ? "Enabled" : "Disabled");
}

// An optional third argument sets the power. The reply always reports the state after any change,
// and a missing or absent card is rejected before the arguments are looked at.
Lines powerState(Frame& f, Category cat, int slot, const std::vector<std::string>& args) {
    Card* c = f.card(cat, slot);
    if (c == nullptr || !c->present) {
        return {error("slot empty")};
    }
    if (args.size() > 2) {
        const std::string want = upper(args[2]);
        if (want != "ON" && want != "OFF") {
            return {error("expected ON or OFF")};
        }
        c->powered = want == "ON";
    }
    return {std::string("Power ") + (c->powered ? "ON" : "OFF")};
}

void clearErrors(Card& c) {
    c.crcErrors = c.wcErrors = c.lenErrors = c.otherErrors = 0;
}

// Takes one letter and an optional card number. Giving a card number that matches nothing is an
// error for category letters.
Lines clear(Frame& f, const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) {
        return {error("expected CL letter[,card]")};
    }
    const std::string letter = upper(args[0]);
    std::optional<int> slot;
    if (args.size() == 2) {
        slot = decimal(args[1]);
        if (!slot) {
            return {error("bad card number")};
        }
    }
    std::vector<Card*> targets;
    // With "S", a card number is compared against the fan controllers' slot numbers. A number
    // matching neither still replies "Errors cleared" and clears nothing.
    if (letter == "S") {
        // The system: the fan controllers.
        for (int s = kFirstFanSlot; s <= kFirstFanSlot + 1; ++s) {
            if (Card* c = f.card(Category::Power, s); c != nullptr && (!slot || *slot == s)) {
                targets.push_back(c);
            }
        }
    } else {
        const auto cat = parseCategory(letter);
        // "POWER" is rejected even when parseCategory accepts it.
        if (!cat || letter == "POWER") {
            return {error("unknown card letter")};
        }
        for (int s = 1; s <= f.slotCount(*cat); ++s) {
            if (!slot || *slot == s) {
                targets.push_back(f.card(*cat, s));
            }
        }
        if (slot && targets.empty()) {
            return {error("no such card")};
        }
    }
    for (Card* c : targets) {
        clearErrors(*c);
    }
    return {"Errors cleared"};
}

// An output without a converter gets a plain reply rather than an error.
Lines converter(Frame& f, const std::vector<std::string>& args) {
    const auto out = args.empty() ? std::nullopt : decimal(args[0]);
    if (!out || *out < 1 || *out > f.outputCount()) {
        return {error("bad output number")};
    }
    if (!f.hasConverter(*out)) {
        return {"no converter on output " + std::to_string(*out)};
    }
    // The first query of an output stores the default options. A later failed set keeps whatever
    // was stored before.
    std::string& opts = f.converters.emplace(*out, "S-,C-,4+,F-").first->second;
    // All four fields must be valid before anything is stored, and they must come in S, C, 4, F
    // order. "AS 5,s+,c-,4-,f+" stores and replies "5,S+,C-,4-,F+".
    if (args.size() == 5) {
        static const char letters[4] = {'S', 'C', '4', 'F'};
        std::string next;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string field = upper(args[i + 1]);
            if (field.size() != 2 || field[0] != letters[i] ||
                (field[1] != '+' && field[1] != '-')) {
                return {error("expected S+/-,C+/-,4+/-,F+/-")};
            }
            next += (i == 0 ? "" : ",") + field;
        }
        opts = next;
    } else if (args.size() != 1) {
        return {error("expected AS output[,S+/-,C+/-,4+/-,F+/-]")};
    }
    return {std::to_string(*out) + "," + opts};
}

// Takes an output, an input, an optional "M", then an optional sync reference. The sync reference
// must be 1 or 2 and must come last, but it is only checked, never stored.
Lines doSwitch(Frame& f, const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 4) {
        return {error("expected SW output,input[,M][,sync]")};
    }
    const auto out = decimal(args[0]);
    const auto in = decimal(args[1]);
    bool monitor = false;
    std::size_t next = 2;
    if (args.size() > 2 && upper(args[2]) == "M") {
        monitor = true;
        ++next;
    }
    if (next < args.size()) {
        const auto sync = decimal(args[next]);
        if (!sync || *sync < 1 || *sync > 2 || next + 1 != args.size()) {
            return {error("bad sync reference")};
        }
    }
    if (!out || !in) {
        return {error("bad number")};
    }
    // In monitor form the first number is the monitor (1 or 2) and the second is an output number,
    // not an input.
    if (monitor) {
        if (*out < 1 || *out > 2 || *in < 1 || *in > f.outputCount()) {
            return {error("bad monitor or output number")};
        }
        f.monitorRoutes[static_cast<std::size_t>(*out - 1)] = *in;
        return {"Monitor " + std::to_string(*out) + " Output: " + std::to_string(*in)};
    }
    if (*out < 1 || *out > f.outputCount() || *in < 1 || *in > f.inputCount()) {
        return {error("bad output or input number")};
    }
    f.routes[static_cast<std::size_t>(*out - 1)] = *in;
    return {"Output " + std::to_string(*out) + " switched to " + std::to_string(*in)};
}

// "SS n" reports output n's input and "SS n,M" reports monitor n's output. Two arguments without
// "M" fall through to the bad output error.
Lines routeStatus(const Frame& f, const std::vector<std::string>& args) {
    const auto n = args.empty() ? std::nullopt : decimal(args[0]);
    if (!n) {
        return {error("expected SS output[,M]")};
    }
    if (args.size() == 2 && upper(args[1]) == "M") {
        if (*n < 1 || *n > 2) {
            return {error("bad monitor number")};
        }
        return {"Monitor " + std::to_string(*n) +
                " Input: " + std::to_string(f.monitorRoutes[static_cast<std::size_t>(*n - 1)])};
    }
    if (args.size() != 1 || *n < 1 || *n > f.outputCount()) {
        return {error("bad output number")};
    }
    return {"Output " + std::to_string(*n) +
            " Input: " + std::to_string(f.routes[static_cast<std::size_t>(*n - 1)])};
}

// The first number is the output card and the second the output on that card (1..kPerCard). A
// silent card replies "comm error" without the "Error:" prefix. A new rate is stored upper-cased.
Lines reclock(Frame& f, const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) {
        return {error("expected LR card,output[,rate]")};
    }
    const auto cardNo = decimal(args[0]);
    const auto out = decimal(args[1]);
    Card* c = cardNo ? f.card(Category::Output, *cardNo) : nullptr;
    if (c == nullptr || !out || *out < 1 || *out > kPerCard) {
        return {error("bad card or output number")};
    }
    if (!c->answers()) {
        return {"comm error"};
    }
    std::string& rate = c->reclock[static_cast<std::size_t>(*out - 1)];
    if (args.size() == 3) {
        const std::string want = upper(args[2]);
        if (!isReclockRate(want)) {
            return {error("unknown reclock rate")};
        }
        rate = want;
    }
    return {"Reclock " + std::to_string(*cardNo) + "," + std::to_string(*out) + " " + rate};
}

// matrix 1 means the primary matrix and 2 the watchdog matrix.
Lines moveBlock(Frame& f, const std::vector<std::string>& args, bool single) {
    if (args.size() != 3) {
        return {
            error(single ? "expected SM output,input,matrix" : "expected SR output,input,matrix")};
    }
    const auto out = decimal(args[0]);
    const auto in = decimal(args[1]);
    const auto matrix = decimal(args[2]);
    if (!out || !in || !matrix || (*matrix != 1 && *matrix != 2)) {
        return {error("bad number")};
    }
    const std::string where = *matrix == 2 ? "watchdog matrix" : "primary matrix";
    // SM moves a single output: it sets the route and records which matrix carries it.
    if (single) {
        if (*out < 1 || *out > f.outputCount() || *in < 1 || *in > f.inputCount()) {
            return {error("bad output or input number")};
        }
        f.routes[static_cast<std::size_t>(*out - 1)] = *in;
        f.outputOnWatchdog[static_cast<std::size_t>(*out - 1)] = *matrix == 2;
        return {"Output " + std::to_string(*out) + " on " + where};
    }
    // SR needs both numbers to be block starts, an installed watchdog and a capable block. It
    // records only which matrix the block is on and leaves the routes as they are.
    const int block = blockOf(*in, *out);
    if (block == 0) {
        return {error("not a block start")};
    }
    if (f.watchdog == WatchdogMode::No || !f.watchdogCapable[static_cast<std::size_t>(block)]) {
        return {error("block " + std::to_string(block) + " has no watchdog card")};
    }
    f.watchdogSwitched[static_cast<std::size_t>(block)] = *matrix == 2;
    return {"Block " + std::to_string(block) + " on " + where};
}

// Controllers 1 and 2 are mapped onto their power slots, and those slot numbers are also accepted
// directly. Numbers below kFirstFanSlot are refused, and so are any numbers without a card.
Lines fanController(const Frame& f, const std::vector<std::string>& args) {
    auto n = args.size() == 1 ? decimal(args[0]) : std::nullopt;
    if (n && (*n == 1 || *n == 2)) {
        *n += kFirstFanSlot - 1;
    }
    const Card* c = n ? f.card(Category::Power, *n) : nullptr;
    if (c == nullptr || *n < kFirstFanSlot) {
        return {error("expected FC 1, 2, 18 or 19")};
    }
    // A silent controller is reported as 1 or 2, whichever form the command used.
    if (!c->answers()) {
        return {"Fan controller " + std::to_string(*n - kFirstFanSlot + 1) + " comm error"};
    }
    return {std::string("Active: ") + (c->fanActive ? "YES" : "NO"),
            std::string("Error: ") + (c->fanError ? "YES" : "NO")};
}

// Maps each status command word to the category it reads; any other word gives nullopt.
std::optional<Category> statusCategory(const std::string& word) {
    if (word == "IB") {
        return Category::Input;
    }
    if (word == "OB") {
        return Category::Output;
    }
    if (word == "MB") {
        return Category::Matrix;
    }
    if (word == "SB") {
        return Category::Power;
    }
    if (word == "OOB") {
        return Category::OutputOption;
    }
    return std::nullopt;
}

// Every line ends in CRLF, the last one included.
std::string join(const Lines& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l + "\r\n";
    }
    return out;
}

// A blank command gives one empty line, so respond returns "\r\n>". The status words are tried
// before any other command.
Lines body(Frame& f, const std::string& command) {
    const std::string line = trim(command);
    if (line.empty()) {
        return {""};
    }
    const auto space = line.find(' ');
    const std::string word = upper(line.substr(0, space));
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    const auto args = splitArgs(rest);

    if (const auto cat = statusCategory(word)) {
        const auto slot = args.size() == 1 ? decimal(args[0]) : std::nullopt;
        if (!slot) {
            return {error("expected " + word + " card")};
        }
        return {statusReply(f, *cat, *slot)};
    }
    // The half must be A or B, but both get the same list.
    if (word == "RC") {
        const auto cat = args.size() == 2 ? parseCategory(args[0]) : std::nullopt;
        const std::string half = args.size() == 2 ? upper(args[1]) : "";
        if (!cat || (half != "A" && half != "B")) {
            return {error("expected RC letter,A or RC letter,B")};
        }
        return rollCall(f, *cat);
    }
    if (word == "AC" && args.empty()) {
        return {f.state};
    }
    // DT moves STANDBY to ACTIVE and reports every other state unchanged.
    if (word == "DT" && args.empty()) {
        if (f.state == "STANDBY") {
            f.state = "ACTIVE";
        }
        return {f.state};
    }
    if (word == "SY") {
        const auto n = args.size() == 1 ? decimal(args[0]) : std::nullopt;
        if (!n || *n < 1 || *n > 2) {
            return {error("expected SY 1 or SY 2")};
        }
        return {syncLine(f, *n)};
    }
    // alarmText ends in CRLF, so its last two characters are dropped. The list's own CRLFs stay
    // inside this single line.
    if (word == "AL" && args.empty()) {
        const std::string a = alarmText(f);
        return {a.empty() ? "Alarms: none" : "Alarms: " + a.substr(0, a.size() - 2)};
    }
    if (word == "SS") {
        return routeStatus(f, args);
    }
    if (word == "SW") {
        return doSwitch(f, args);
    }
    // The controller's temperature is always shown; the monitor's shows "n/a" when that card is
    // missing or silent.
    if (word == "ST" && args.empty()) {
        const Card* mon = f.card(Category::Power, kMonitorSlot);
        return {"Frame Controller: " + hex(static_cast<unsigned>(f.controllerTemp), 2, true),
                "Output Monitor: " + (mon != nullptr && mon->answers()
                                          ? hex(static_cast<unsigned>(mon->temperature), 2, true)
                                          : std::string("n/a"))};
    }
    if (word == "VE" && args.empty()) {
        return {"Firmware Version " + f.firmware, "FPGA Version " + f.fpga};
    }
    if (word == "ET" && args.empty()) {
        return ethernet(f);
    }
    if (word == "RD" && args.empty()) {
        return redundancy(f);
    }
    if (word == "GR" && args.empty()) {
        return switchedBlocks(f);
    }
    // "AT" with no argument only queries. The reply reflects the value just set.
    if (word == "AT") {
        if (args.size() == 1) {
            const auto v = decimal(args[0]);
            if (!v || *v > 1) {
                return {error("expected AT 0 or AT 1")};
            }
            f.autoSwitch = *v == 1;
        } else if (!args.empty()) {
            return {error("expected AT [0|1]")};
        }
        return {autoSwitchLine(f)};
    }
    if (word == "SR" || word == "SM") {
        return moveBlock(f, args, word == "SM");
    }
    if (word == "NF" && args.empty()) {
        return {"Fan Controllers: " + std::to_string(f.fanControllerCount())};
    }
    if (word == "FC") {
        return fanController(f, args);
    }
    if (word == "FT" && args.empty()) {
        // The console drops the last five characters (the blank line and the prompt).
        return {"Frame Type: " + f.frameTypeCode + " " + f.frameTypeText, ""};
    }
    if (word == "AS") {
        return converter(f, args);
    }
    // The letter may be at most two characters long, even where parseCategory accepts longer
    // words.
    if (word == "PM") {
        const auto cat = !args.empty() ? parseCategory(args[0]) : std::nullopt;
        const auto slot = args.size() >= 2 ? decimal(args[1]) : std::nullopt;
        if (!cat || !slot || args.size() > 3 || upper(args[0]).size() > 2) {
            return {error("expected PM letter,card[,ON|OFF]")};
        }
        return powerState(f, *cat, *slot, args);
    }
    if (word == "CL") {
        return clear(f, args);
    }
    // Switching the port also changes bit 15 of every card's first status word.
    if (word == "VT") {
        if (args.size() == 1 && (upper(args[0]) == "A" || upper(args[0]) == "B")) {
            f.portB = upper(args[0]) == "B";
        } else if (!args.empty()) {
            return {error("expected VT A or VT B")};
        }
        return {std::string("Port ") + (f.portB ? "B" : "A")};
    }
    if (word == "LR") {
        return reclock(f, args);
    }
    // Replies "Reset" and changes no frame state.
    if (word == "RE" && args.empty()) {
        return {"Reset"};
    }
    // Known words with the wrong argument count, such as "AC 1", also end here.
    return {error("unknown command")};
}

} // namespace

// A missing or silent card gives "comm error". WC counts the words plus two, so an input card's
// three words report 0x0005.
std::string statusReply(const Frame& f, Category category, int slot) {
    const Card* c = f.card(category, slot);
    if (c == nullptr || !c->answers()) {
        return "comm error";
    }
    // The CRC covers only the OD words.
    const auto words = statusWords(f, *c, cardKind(category, slot));
    Lines lines{"CRC = " + hex(crc16(words), 4, true),
                "WC = " + hex(static_cast<unsigned>(words.size() + 2), 4, true)};
    for (std::size_t i = 0; i < words.size(); ++i) {
        lines.push_back("OD" + std::to_string(i + 1) + " = " + hex(words[i], 4, true));
    }
    // Counts are hexadecimal without a prefix: the console's detail log keeps their first digit.
    lines.push_back("Total Errors = " + hex(c->totalErrors(), 1, false));
    lines.push_back("CRC Error = " + hex(c->crcErrors, 1, false));
    lines.push_back("WC Error = " + hex(c->wcErrors, 1, false));
    lines.push_back("LEN Error = " + hex(c->lenErrors, 1, false));
    // A card with its comm error flag set still reports its words and adds the line after them.
    if (c->commError) {
        lines.push_back("comm error");
    }
    std::string out = join(lines);
    // The trailing CRLF is dropped because join adds one again when body's single line is sent.
    return out.substr(0, out.size() - 2);
}

std::string alarmText(const Frame& f) {
    // Keyword order the console's alarm window walks the over-temperature lines in.
    static const char* order[] = {"IN ", "OUT ", "MAT ", "POW ", "MFC", "MON"};
    // Alarms that match no keyword get rank 6 and sort last. stable_sort keeps the given order
    // within a rank.
    auto rank = [](const std::string& a) {
        for (int i = 0; i < 6; ++i) {
            if (a.rfind(order[i], 0) == 0) {
                return i;
            }
        }
        return 6;
    };
    std::vector<std::string> over = f.overtempAlarms;
    std::stable_sort(over.begin(), over.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    // The first heading follows "Alarms: "; later headings and every alarm are indented by two
    // spaces so that the console's fixed cuts land on the next keyword.
    std::string out;
    // Empty sections are left out. With only power alarms the text is "POWER:\r\n  item\r\n".
    auto section = [&](const char* heading, const std::vector<std::string>& items) {
        if (items.empty()) {
            return;
        }
        out += (out.empty() ? "" : "  ") + std::string(heading) + "\r\n";
        for (const auto& item : items) {
            out += "  " + item + "\r\n";
        }
    };
    section("OVERTEMP:", over);
    section("POWER:", f.powerAlarms);
    section("FAN:", f.fanAlarms);
    return out;
}

// A muted command gets only the echo, a blank line and the prompt. Its handler never runs, so the
// frame is not changed. Muting is looked up by the upper-cased first word.
std::string respond(Frame& frame, const std::string& command) {
    std::string out = frame.echo ? command + "\r\n" : std::string();
    const std::string line = trim(command);
    if (frame.muted.count(upper(line.substr(0, line.find(' ')))) != 0) {
        return out + "\r\n>";
    }
    // For example "SS 5" with output 5 on input 12 gives "Output 5 Input: 12\r\n>" after any echo.
    out += join(body(frame, command));
    return out + ">";
}

} // namespace tessivar::sim
