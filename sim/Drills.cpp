/*
 * Parses one typed drill command and applies it to a simulated Frame, returning the reply text
 * "OK" or an "ERROR: ..." line. runDrill splits the line into words, lowercases the verb and walks
 * an if-chain of verbs. Each branch checks its arguments with the small parsers in the anonymous
 * namespace before it changes cards, routes, alarms, sync, state, muted words or link faults.
 * Effects the caller must carry out itself, such as notices, dropping sessions now and garbage
 * bytes, are handed back through DrillActions. drillHelp returns the usage text the help verb
 * prints.
 */
#include "sim/Drills.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <random>
#include <sstream>

namespace tessivar::sim {

namespace {

// Takes its argument by value and returns the lowered copy. The cast to unsigned char keeps bytes
// above 127 from reaching tolower as negative values, which is undefined.
std::string lower(std::string s) {
    for (char& ch : s) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return s;
}

// Splits on any whitespace with stream extraction, so runs of spaces or tabs collapse, and a blank
// line gives an empty vector.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

// Accepts bare digits only: no sign, spaces or hex. "007" gives 7, while "-1" and "1e3" give
// nullopt. At most 9 digits keeps stol below 1,000,000,000, inside even a 32-bit long, so it
// cannot throw here.
std::optional<long> whole(const std::string& s, long lo, long hi) {
    if (s.empty() || s.size() > 9 ||
        !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    const long n = std::stol(s);
    if (n < lo || n > hi) {
        return std::nullopt;
    }
    return n;
}

// A decimal number with a point (never the desktop's comma), within lo..hi.
std::optional<double> decimal(const std::string& s, double lo, double hi) {
    double v = 0;
    // from_chars ignores the locale and rejects leading whitespace and '+'. The end check rejects
    // trailing text, so "12.5V" fails. "29.6" parses to the same double as the literal bound, so
    // it passes a hi of 29.6.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (error != std::errc() || end != s.data() + s.size() || v < lo || v > hi) {
        return std::nullopt;
    }
    return v;
}

// Case-insensitive, so "ON" and "True" pass. Anything else gives nullopt, and callers answer that
// with their usage line.
std::optional<bool> onOff(const std::string& s) {
    const std::string w = lower(s);
    if (w == "on" || w == "1" || w == "true") {
        return true;
    }
    if (w == "off" || w == "0" || w == "false") {
        return false;
    }
    return std::nullopt;
}

// The text after the first n words of the line, as typed.
std::string tail(const std::string& line, std::size_t n) {
    // Words here are separated by spaces only, unlike words(), which also splits on tabs. Tracing
    // "sync 1 NO SYNC" with n = 2: pos goes 0→4, then 5→6, and the text starts at 7, giving "NO
    // SYNC". Inner spacing and case are kept as typed.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        pos = line.find_first_not_of(' ', pos);
        pos = line.find(' ', pos);
        // There are n or fewer words, or the line ends in spaces, so there is no tail.
        if (pos == std::string::npos) {
            return {};
        }
    }
    const auto b = line.find_first_not_of(' ', pos);
    return b == std::string::npos ? std::string() : line.substr(b);
}

// Any new verb in runDrill needs a line here too, because this text is the only list users see.
const char* kHelp = R"(help                              this list
offline CAT N | online CAT N      card stops answering / answers again (CAT: input, output,
                                  matrix, power, option; power 17 is the output monitor,
                                  18 and 19 the fan controllers)
present CAT N on|off              insert or remove a card
slots CAT N                       the category now has N slots (a smaller or larger frame);
                                  new slots hold default cards
power CAT N on|off                switch a card's power (as PM does)
commerror CAT N on|off            the card's status replies carry "comm error"
errors CAT N COUNT [crc|wc|len]   add communication errors (crc by default)
temp CAT N DEGREES                set a card's temperature (temp controller DEGREES for the
                                  frame controller)
signal OUTPUT CODE                signal code 0..8 of a frame output
monitor 1|2 OUTPUT                route a frame output to a monitor, as another panel would
route OUTPUT INPUT                switch a frame output to an input, as another panel would
inputs CARD MASK                  input presence of an input card (16-bit, e.g. 0xFF00)
fan SLOT FAN good|bad             one fan of fan controller 18 or 19
rail CAT N RAIL good|bad          supply rail V1..V4 (RAIL 1..4) of a card
volts N VOLTS                     output voltage of power supply N (0..29.6)
fanvolts N FAN VOLTS              voltage of fan 1 or 2 of power supply N (0: stopped)
alarm raise overtemp|power|fan TEXT
alarm clear [overtemp|power|fan [TEXT]]
sync 1|2 OK|BAD|NO SYNC           state of a sync reference
state ACTIVE|STANDBY|SINGLE       the controller's redundancy state
echo on|off                       echo commands at the start of each reply
mute WORD on|off                  the controller does nothing about the command WORD (e.g.
                                  GR, AT) and answers it with an empty line
delay MS                          wait before each reply (0: off)
trickle MS                        send replies one character at a time (0: off)
splitprompt MS                    send the final ">" MS later in a write of its own (0: off)
silent on|off                     read commands but answer nothing
noprompt on|off                   answer without the final ">"
drop [next]                       close the Telnet sessions now, or the next session that
                                  sends a command (serial: that command goes unanswered)
drop after N                      answer N more commands, then the link dies: the Telnet
                                  sessions close, new ones are closed as they come and
                                  serial commands go unanswered, until faults clear
garbage [N]                       send N (16) random bytes (never ">") to every session now
faults clear                      switch every link fault off
log | clearlog                    show or clear the command log)";

} // namespace

// The help verb in runDrill appends "\nOK" to this text.
std::string drillHelp() {
    return kHelp;
}

// Only the offline/online, alarm raise and state verbs add notices. Only a bare drop sets dropNow,
// and only garbage fills the garbage bytes. Other branches leave actions untouched.
std::string runDrill(Frame& f, const std::string& line, DrillActions& actions) {
    const auto w = words(line);
    if (w.empty()) {
        return "ERROR: empty command";
    }
    const std::string verb = lower(w[0]);
    auto bad = [&](const std::string& usage) { return "ERROR: usage: " + usage; };

    if (verb == "help") {
        return drillHelp() + "\nOK";
    }
    // Only the four-word temp is the card form. "temp controller DEGREES" has three words and
    // falls through to its own branch further down.
    if (verb == "offline" || verb == "online" || verb == "present" || verb == "power" ||
        verb == "commerror" || verb == "errors" || (verb == "temp" && w.size() == 4)) {
        const char* usage = verb == "offline" || verb == "online" ? "offline|online CAT N"
                            : verb == "errors" ? "errors CAT N COUNT [crc|wc|len]"
                            : verb == "temp"   ? "temp CAT N DEGREES"
                                               : "present|power|commerror CAT N on|off";
        const bool flagVerb = verb == "present" || verb == "power" || verb == "commerror";
        // Guards the reads of w[1] and w[2] below.
        if (w.size() < 3) {
            return bad(usage);
        }
        const auto cat = parseCategory(w[1]);
        const auto slot = whole(w[2], 1, 64);
        // A bad category, a slot outside 1..64, or a null from f.card all end in the same no-slot
        // error.
        Card* c = cat && slot ? f.card(*cat, static_cast<int>(*slot)) : nullptr;
        if (c == nullptr) {
            return "ERROR: no slot " + w[2] + " in category " + w[1];
        }
        const std::string name = std::string(categoryName(*cat)) + " " + w[2];
        if (verb == "offline" || verb == "online") {
            if (w.size() != 3) {
                return bad(usage);
            }
            // Offline and online take exactly three words; a fourth word is a usage error.
            c->offline = verb == "offline";
            actions.notices.push_back(name + (c->offline ? " OFFLINE" : " ONLINE"));
            return "OK";
        }
        if (flagVerb) {
            const auto v = w.size() == 4 ? onOff(w[3]) : std::nullopt;
            if (!v) {
                return bad(usage);
            }
            (verb == "present" ? c->present : verb == "power" ? c->powered : c->commError) = *v;
            return "OK";
        }
        if (verb == "errors") {
            // The count is 0..0xFFFFFF (16,777,215), and kind defaults to crc when there is no
            // fifth word. For example, "errors input 3 5 wc" adds 5 to wcErrors.
            const auto n = w.size() >= 4 ? whole(w[3], 0, 0xFFFFFF) : std::nullopt;
            const std::string kind = w.size() == 5 ? lower(w[4]) : "crc";
            if (!n || w.size() > 5 || (kind != "crc" && kind != "wc" && kind != "len")) {
                return bad(usage);
            }
            auto& counter = kind == "crc"  ? c->crcErrors
                            : kind == "wc" ? c->wcErrors
                                           : c->lenErrors;
            counter += static_cast<std::uint32_t>(*n);
            return "OK";
        }
        // Only the four-word temp reaches this point, so w[3] exists.
        const auto t = whole(w[3], 0, 255);
        if (!t) {
            return bad(usage);
        }
        c->temperature = static_cast<int>(*t);
        return "OK";
    }
    if (verb == "slots") {
        const auto cat = w.size() == 3 ? parseCategory(w[1]) : std::nullopt;
        // Power stops at kFirstFanSlot + 1, the second of the two fan controller slots the fan
        // verb accepts.
        const long most = cat == Category::Power ? kFirstFanSlot + 1 : 64;
        const auto n = cat ? whole(w[2], 0, most) : std::nullopt;
        if (!n) {
            return bad("slots CAT N (N 0..64, power 0..19)");
        }
        // Shrinking drops the cards past N. Growing appends default cards.
        f.slots[static_cast<int>(*cat)].resize(static_cast<std::size_t>(*n));
        // Every frame output keeps a route and a watchdog flag; a new output starts on the
        // input of its own number, as a new frame does.
        const auto outputs = static_cast<std::size_t>(f.outputCount());
        const std::size_t before = f.routes.size();
        f.routes.resize(outputs);
        f.outputOnWatchdog.resize(outputs, false);
        for (std::size_t o = before; o < outputs; ++o) {
            // For example, with 4 inputs, new zero-based outputs 4 and 5 get routes 4%4+1 = 1 and
            // 2. With no inputs, the route is 0.
            f.routes[o] = f.inputCount() > 0 ? static_cast<int>(o) % f.inputCount() + 1 : 0;
        }
        return "OK";
    }
    if (verb == "temp") {
        const auto t =
            w.size() == 3 && lower(w[1]) == "controller" ? whole(w[2], 0, 255) : std::nullopt;
        if (!t) {
            return bad("temp CAT N DEGREES | temp controller DEGREES");
        }
        f.controllerTemp = static_cast<int>(*t);
        return "OK";
    }
    if (verb == "signal") {
        const auto out = w.size() == 3 ? whole(w[1], 1, f.outputCount()) : std::nullopt;
        const auto code = w.size() == 3 ? whole(w[2], 0, 8) : std::nullopt;
        if (!out || !code) {
            return bad("signal OUTPUT CODE (output 1.." + std::to_string(f.outputCount()) +
                       ", code 0..8)");
        }
        // Outputs are numbered across output cards: card (out-1)/kPerCard+1, channel
        // (out-1)%kPerCard. So output kPerCard+1 is channel 0 of card 2.
        Card* c = f.card(Category::Output, static_cast<int>((*out - 1) / kPerCard + 1));
        c->signals[static_cast<std::size_t>((*out - 1) % kPerCard)] = static_cast<int>(*code);
        return "OK";
    }
    if (verb == "monitor") {
        const auto m = w.size() == 3 ? whole(w[1], 1, 2) : std::nullopt;
        const auto out = w.size() == 3 ? whole(w[2], 1, f.outputCount()) : std::nullopt;
        if (!m || !out) {
            return bad("monitor 1|2 OUTPUT (output 1.." + std::to_string(f.outputCount()) + ")");
        }
        // Monitor m is stored at index m-1, and the value is the 1-based output.
        f.monitorRoutes[static_cast<std::size_t>(*m - 1)] = static_cast<int>(*out);
        return "OK";
    }
    if (verb == "route") {
        const auto out = w.size() == 3 ? whole(w[1], 1, f.outputCount()) : std::nullopt;
        const auto in = w.size() == 3 ? whole(w[2], 1, f.inputCount()) : std::nullopt;
        if (!out || !in) {
            return bad("route OUTPUT INPUT (output 1.." + std::to_string(f.outputCount()) +
                       ", input 1.." + std::to_string(f.inputCount()) + ")");
        }
        f.routes[static_cast<std::size_t>(*out - 1)] = static_cast<int>(*in);
        return "OK";
    }
    if (verb == "inputs") {
        const auto cardNo = w.size() == 3 ? whole(w[1], 1, 64) : std::nullopt;
        Card* c = cardNo ? f.card(Category::Input, static_cast<int>(*cardNo)) : nullptr;
        if (c == nullptr) {
            return bad("inputs CARD MASK");
        }
        try {
            std::size_t used = 0;
            // Base 0 takes 0x hex, leading-0 octal or decimal, so "0xFF00" gives 65280. The used
            // check rejects trailing text. "-1" wraps to a huge value and fails the 0xFFFF bound.
            // invalid_argument and out_of_range both derive from logic_error, so the catch below
            // covers them.
            const unsigned long mask = std::stoul(w[2], &used, 0);
            if (used != w[2].size() || mask > 0xFFFF) {
                return bad("inputs CARD MASK");
            }
            c->presence = static_cast<std::uint16_t>(mask);
        } catch (const std::logic_error&) {
            return bad("inputs CARD MASK");
        }
        return "OK";
    }
    if (verb == "fan") {
        const auto slot =
            w.size() == 4 ? whole(w[1], kFirstFanSlot, kFirstFanSlot + 1) : std::nullopt;
        const auto fan = w.size() == 4 ? whole(w[2], 1, 8) : std::nullopt;
        const std::string state = w.size() == 4 ? lower(w[3]) : "";
        Card* c = slot ? f.card(Category::Power, static_cast<int>(*slot)) : nullptr;
        if (c == nullptr || !fan || (state != "good" && state != "bad")) {
            return bad("fan 18|19 FAN(1..8) good|bad");
        }
        // true means good. The same holds for the rails below.
        c->fans[static_cast<std::size_t>(*fan - 1)] = state == "good";
        return "OK";
    }
    if (verb == "rail") {
        const auto cat = w.size() == 5 ? parseCategory(w[1]) : std::nullopt;
        const auto slot = w.size() == 5 ? whole(w[2], 1, 64) : std::nullopt;
        const auto rail = w.size() == 5 ? whole(w[3], 1, 4) : std::nullopt;
        const std::string state = w.size() == 5 ? lower(w[4]) : "";
        Card* c = cat && slot ? f.card(*cat, static_cast<int>(*slot)) : nullptr;
        if (c == nullptr || !rail || (state != "good" && state != "bad")) {
            return bad("rail CAT N RAIL(1..4) good|bad");
        }
        c->rails[static_cast<std::size_t>(*rail - 1)] = state == "good";
        return "OK";
    }
    if (verb == "volts" || verb == "fanvolts") {
        const bool fanVerb = verb == "fanvolts";
        const std::size_t args = fanVerb ? 4 : 3;
        // The voltage is always the last word: w[2] for volts and w[3] for fanvolts.
        const auto slot = w.size() == args ? whole(w[1], 1, kMonitorSlot - 1) : std::nullopt;
        const auto fan = fanVerb && w.size() == args ? whole(w[2], 1, 2) : std::nullopt;
        const auto v = w.size() == args ? decimal(w[args - 1], 0, 29.6) : std::nullopt;
        Card* c = slot ? f.card(Category::Power, static_cast<int>(*slot)) : nullptr;
        if (c == nullptr || !v || (fanVerb && !fan)) {
            return bad(fanVerb ? "fanvolts N(1..16) FAN(1|2) VOLTS(0..29.6)"
                               : "volts N(1..16) VOLTS(0..29.6)");
        }
        (fanVerb ? c->fanVolts[static_cast<std::size_t>(*fan - 1)] : c->volts) = *v;
        return "OK";
    }
    if (verb == "alarm") {
        const std::string op = w.size() > 1 ? lower(w[1]) : "";
        const std::string group = w.size() > 2 ? lower(w[2]) : "";
        std::vector<std::string>* list = group == "overtemp" ? &f.overtempAlarms
                                         : group == "power"  ? &f.powerAlarms
                                         : group == "fan"    ? &f.fanAlarms
                                                             : nullptr;
        // The alarm text is the raw rest of the line after three words, so its case and inner
        // spacing survive. "alarm raise fan Fan 2 slow" stores "Fan 2 slow" and notices "ALARM Fan
        // 2 slow".
        const std::string text = tail(line, 3);
        if (op == "raise" && list != nullptr && !text.empty()) {
            list->push_back(text);
            actions.notices.push_back("ALARM " + text);
            return "OK";
        }
        // A bare "alarm clear" empties all three lists. It must be tested before the group form,
        // where list is null.
        if (op == "clear" && w.size() == 2) {
            f.overtempAlarms.clear();
            f.powerAlarms.clear();
            f.fanAlarms.clear();
            return "OK";
        }
        if (op == "clear" && list != nullptr) {
            if (text.empty()) {
                list->clear();
                return "OK";
            }
            // Raise allows duplicates. Clear removes only the first exact match, so each duplicate
            // needs its own clear.
            const auto it = std::find(list->begin(), list->end(), text);
            if (it == list->end()) {
                return "ERROR: no such alarm: " + text;
            }
            list->erase(it);
            return "OK";
        }
        return bad("alarm raise overtemp|power|fan TEXT | alarm clear [GROUP [TEXT]]");
    }
    if (verb == "sync") {
        const auto n = w.size() >= 3 ? whole(w[1], 1, 2) : std::nullopt;
        // The state comes from the tail because "NO SYNC" is two words. Inner spacing is kept, so
        // "no  sync" with two spaces fails the comparison.
        std::string state = tail(line, 2);
        for (char& ch : state) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        if (!n || (state != "OK" && state != "BAD" && state != "NO SYNC")) {
            return bad("sync 1|2 OK|BAD|NO SYNC");
        }
        f.sync[static_cast<std::size_t>(*n - 1)] = state;
        return "OK";
    }
    if (verb == "state") {
        // The state takes exactly one argument and is stored and announced in upper case.
        std::string s = w.size() == 2 ? w[1] : "";
        for (char& ch : s) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        if (s != "ACTIVE" && s != "STANDBY" && s != "SINGLE") {
            return bad("state ACTIVE|STANDBY|SINGLE");
        }
        f.state = s;
        actions.notices.push_back("CONTROLLER " + s);
        return "OK";
    }
    if (verb == "echo" || verb == "silent" || verb == "noprompt") {
        const auto v = w.size() == 2 ? onOff(w[1]) : std::nullopt;
        if (!v) {
            return bad(verb + " on|off");
        }
        (verb == "echo" ? f.echo : verb == "silent" ? f.faults.silent : f.faults.noPrompt) = *v;
        return "OK";
    }
    if (verb == "mute") {
        const auto v = w.size() == 3 ? onOff(w[2]) : std::nullopt;
        if (!v) {
            return bad("mute WORD on|off");
        }
        // The word is stored in upper case, so "mute gr on" and "mute GR on" are the same entry.
        std::string word = w[1];
        for (char& ch : word) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        if (*v) {
            f.muted.insert(word);
        } else {
            f.muted.erase(word);
        }
        return "OK";
    }
    if (verb == "delay" || verb == "trickle" || verb == "splitprompt") {
        // The bound is 0..600000 ms (ten minutes), and 0 switches the fault off.
        const auto ms = w.size() == 2 ? whole(w[1], 0, 600000) : std::nullopt;
        if (!ms) {
            return bad(verb + " MS");
        }
        (verb == "delay"     ? f.faults.delayMs
         : verb == "trickle" ? f.faults.trickleMs
                             : f.faults.splitPromptMs) = static_cast<int>(*ms);
        return "OK";
    }
    if (verb == "drop") {
        // A bare drop is a one-shot request to the caller. "next" and "after" are stored in faults
        // and stay there until they fire or faults are cleared.
        if (w.size() == 1) {
            actions.dropNow = true;
            return "OK";
        }
        if (w.size() == 2 && lower(w[1]) == "next") {
            f.faults.dropNext = true;
            return "OK";
        }
        const auto n =
            w.size() == 3 && lower(w[1]) == "after" ? whole(w[2], 0, 1000000) : std::nullopt;
        if (!n) {
            return bad("drop [next] | drop after N");
        }
        f.faults.dropAfter = static_cast<int>(*n);
        return "OK";
    }
    if (verb == "garbage") {
        // One word means the default of 16 bytes. Otherwise N must be 1..65536.
        const auto n = w.size() == 2 ? whole(w[1], 1, 65536)
                                     : (w.size() == 1 ? std::optional<long>(16) : std::nullopt);
        if (!n) {
            return bad("garbage [N]");
        }
        std::uniform_int_distribution<int> byte(0, 255);
        // Never a prompt character: garbage must not complete a reply by accident.
        while (static_cast<long>(actions.garbage.size()) < *n) {
            const int b = byte(f.noise);
            if (b != '>') {
                actions.garbage.push_back(static_cast<char>(b));
            }
        }
        return "OK";
    }
    if (verb == "faults" && w.size() == 2 && lower(w[1]) == "clear") {
        // Resets every LinkFaults field to its default. Routes, alarms, echo and muted words are
        // untouched.
        f.faults = LinkFaults{};
        return "OK";
    }
    // The verb is quoted as typed, before lowering.
    return "ERROR: unknown drill \"" + w[0] + "\" (help lists them)";
}

} // namespace tessivar::sim
