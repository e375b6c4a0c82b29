/*
 * Holds one card's record in the frame and fills it from the controller. updateStatus picks the
 * status command for the card's category (IB, OB, MB, SB or OOB plus the slot), sends it through
 * the command channel and checks the reply's WC against that category's count. It then decodes the
 * OD words into subtype, temperature, rail flags, signal types and fan and supply readings.
 * detectStatusChange compares the raw words with the previous ones to raise boardStatChange_.
 * Frame-wide calls read the frame type, fan controller state and watchdog blocks with FT, FC, RD,
 * GR and AT, and set them with SR, SM and AT. detached gives a copy whose commands get empty
 * replies.
 */
#include "model/clsQuorvelBoard.h"

#include "commands/CardCategories.h"
#include "link/modUtilities.h"
#include "model/CardDirectory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace tessivar {

namespace {

const std::string kEmpty;

// Hands a copy of one of the record's arrays to the caller, only when the record is of the
// category the array belongs to.
template <typename T, std::size_t N>
bool handOutIf(bool matches, const std::array<T, N>& source, std::vector<T>& out) {
    // A mismatch leaves out untouched, so the caller's earlier contents stay. True means out now
    // holds all N entries of the array, index 0 included.
    if (!matches)
        return false;
    out.assign(source.begin(), source.end());
    return true;
}

// The WC field of a status reply must equal these counts for each kind of card; any other count
// marks the record invalid.
constexpr std::int32_t kExpectedInputWords = 5;
constexpr std::int32_t kExpectedOutputWords = 0xC;
constexpr std::int32_t kExpectedMatrixWords = 4;
constexpr std::int32_t kExpectedSupplyWords = 0xA;
constexpr std::int32_t kExpectedMonitorWords = 5;
constexpr std::int32_t kExpectedFanControllerWords = 6;
constexpr std::int32_t kExpectedOutputOptionWords = 4;

// A change in supply output voltage or current is reported only when it moves more than these
// amounts from the last reported value.
constexpr float kVoltageChangeThreshold = 2.0F;
constexpr float kCurrentChangeThreshold = 1.8F;

bool contains(const std::string& text, std::string_view what) {
    return text.find(what) != std::string::npos;
}

std::string from(const std::string& text, std::size_t index) {
    return index < text.size() ? text.substr(index) : std::string{};
}

std::string withoutLastCharacter(const std::string& text) {
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

// Every single space splits, so "a  b" gives "a", "", "b" and an empty text gives one empty word;
// callers skip the empty words.
std::vector<std::string> splitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        std::size_t space = text.find(' ', start);
        if (space == std::string::npos) {
            words.push_back(text.substr(start));
            return words;
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
}

// A plain decimal number of a watchdog list; anything else is not one.
std::optional<int> listNumber(const std::string& text) {
    std::string digits = trimSpaces(trimNonPrintable(text));
    // More than six digits is refused, so atoi cannot overflow an int. For example " 129" gives
    // 129, while "12a" gives nothing.
    if (!isAllDigits(digits) || digits.size() > 6)
        return std::nullopt;
    return std::atoi(digits.c_str());
}

bool isRangeStart(int n) {
    // The first numbers of the four 128-wide ranges starting at 1.
    return n == 1 || n == 129 || n == 257 || n == 385;
}

// Block of a pair of 128-wide range starts, 1..16.
int watchdogBlock(int firstInput, int firstOutput) {
    // The input range picks a row of four and the output range a column. Inputs from 129 and
    // outputs from 257 give 1*4 + 2 + 1 = 7.
    return ((firstInput - 1) / 128) * 4 + (firstOutput - 1) / 128 + 1;
}
bool bit(std::int32_t word, int n) {
    return (word >> n & 1) != 0;
}

// Something besides blanks, line ends and the prompt: the controller said something.
bool saysSomething(const std::string& reply) {
    // Only printable ASCII other than space and the prompt character counts, so a reply of "
    // \r\n>" says nothing.
    return std::any_of(reply.begin(), reply.end(),
                       [](char c) { return c > ' ' && c <= '~' && c != '>'; });
}

} // namespace

// --- Pure decoding rules ---

std::int16_t clsQuorvelBoard::decodeSignalByte(std::int32_t byte) {
    // Bits 5 and 4 take precedence over the locked code in bits 0..2. 0x28 gives 8, 0x0B gives the
    // table's entry 3, which is 4, and a byte without bits 3..5 gives 0. The results index
    // outputSigDescText.
    if (byte & 0x20)
        return 8;
    if (byte & 0x10)
        return 7;
    if (byte & 0x08) {
        static constexpr std::int16_t kLocked[8] = {1, 2, 3, 4, 5, 6, 6, 6};
        return kLocked[byte & 7];
    }
    return 0;
}

float clsQuorvelBoard::supplyCurrentFromRaw(std::int32_t raw) {
    // Only the low ten bits count. Raw 0 gives -0.16834 and is clamped to 0; raw 100 gives 1 +
    // 6.954 - 0.16834, about 7.79.
    const double x = raw & 0x3FF;
    const double amps = 0.0001 * x * x + (0.06954 * x - 0.16834);
    return amps < 0 ? 0.0F : static_cast<float>(amps);
}

float clsQuorvelBoard::fanCurrentFromRaw(std::int32_t word) {
    // The low ten bits are scaled, so 1023 gives about 0.945.
    return static_cast<float>((word & 0x3FF) / 1082.0);
}

float clsQuorvelBoard::voltageFromRaw(std::int32_t word) {
    // The low ten bits are scaled, so 1023 gives about 29.6.
    return static_cast<float>((word & 0x3FF) / 34.5561);
}

const char* clsQuorvelBoard::inputSubtype(std::int32_t od1) {
    static constexpr const char* kTable[16] = {
        "HD",      "SD",      "FIBER",   "unknown", "ANALOGHI", "ANALOG",  "MULTIRATE", "FIBER/EXP",
        "unknown", "unknown", "unknown", "unknown", "unknown",  "unknown", "unknown",   "unknown"};
    // The low four bits index a 16-entry table, so any od1 stays within it.
    return kTable[od1 & 15];
}

const char* clsQuorvelBoard::outputSubtype(std::int32_t od1) {
    static constexpr const char* kTable[16] = {
        "HD",     "SD",       "unknown", "unknown",  "ANALOGHI", "ANALOG",  "MR/RECLK", "MR/NOCLK",
        "MR/BNC", "MR/FIBER", "SD/BNC",  "HD/FIBER", "unknown",  "unknown", "unknown",  "unknown"};
    return kTable[od1 & 15];
}

const char* clsQuorvelBoard::matrixSubtype(std::int32_t od1) {
    static constexpr const char* kTable[16] = {
        "HD64x64", "ANALOG",  "HD128x128", "HD144x144", "HD72x72", "unknown", "unknown", "unknown",
        "unknown", "unknown", "unknown",   "unknown",   "unknown", "unknown", "unknown", "unknown"};
    return kTable[od1 & 15];
}

const char* clsQuorvelBoard::optionBoardType(const std::string& subtype, std::int32_t od1) {
    static constexpr const char* kAnalog[8] = {
        "Dual BNC High Level", "Dual BNC", "None", "None", "None", "None", "None", "None"};
    static constexpr const char* kOther[8] = {
        "Dual BNC",    "Dual Fiber",   "DAC Output", "HD to SD Converter",
        "Fiber 8 Mux", "Fiber 16 Mux", "None",       "None"};
    // Bits 12..14 give 0..7. For example od1 0x2000 gives 2, which is "DAC Output" for a subtype
    // that is not analog.
    const int code = (od1 & 0x7000) / 4096;
    const bool analog = subtype == "ANALOG" || subtype == "ANALOGHI";
    return analog ? kAnalog[code] : kOther[code];
}

const char* clsQuorvelBoard::outputSigDescText(std::int16_t code) {
    static constexpr const char* kTexts[9] = {"NA",  "143", "177", "270", "360",
                                              "540", "SD?", "HD",  "BYP"};
    // Codes outside 0..8 give an empty text.
    return code >= 0 && code <= 8 ? kTexts[code] : "";
}

const char* clsQuorvelBoard::monitorSigDescText(std::int16_t code) {
    return code == 0 ? "UNDEF" : outputSigDescText(code);
}

// --- Category and slot ---

void clsQuorvelBoard::boardType(const std::string& name) {
    // An unknown name clears the category, after which boardIndex stores 0 for any slot.
    const CardCategoryInfo* info = findCardCategory(name);
    boardType_ = info ? std::string(info->word) : std::string{};
}

void clsQuorvelBoard::boardIndex(std::int16_t index) {
    // Set the category first: the slot is checked against that category's highest slot, and a slot
    // outside 1..highestSlot, or any slot without a category, stores 0.
    const CardCategoryInfo* info = boardType_.empty() ? nullptr : findCardCategory(boardType_);
    boardIndex_ =
        info != nullptr && index >= 1 && index <= info->highestSlot ? index : std::int16_t{0};
}

std::int16_t clsQuorvelBoard::deltaErrorCount() const {
    // errorDelta_ is 32-bit, and this 16-bit accessor saturates: a delta of 40000 reads 32767.
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(errorDelta_, -32768, 32767));
}

// --- Read side ---

std::int16_t clsQuorvelBoard::InputsPerBoard() const {
    if (boardType_ == kCategoryInput)
        return kPerCard;
    if (boardType_ == kCategoryMatrix)
        return 64;
    return 0;
}

std::int16_t clsQuorvelBoard::OutputsPerBoard() const {
    if (boardType_ == kCategoryOutput)
        return kPerCard;
    if (boardType_ != kCategoryMatrix)
        return 0;
    static constexpr std::string_view k64[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static constexpr std::string_view k128[] = {"10", "11", "12", "A", "B", "C", "D", "E", "F"};
    // A matrix's output count depends on the frame type that getFrameTypeInfo reads; before that
    // read, or for a type in neither list, it is 0.
    if (std::find(std::begin(k64), std::end(k64), frameType_) != std::end(k64))
        return 64;
    if (std::find(std::begin(k128), std::end(k128), frameType_) != std::end(k128))
        return 128;
    return 0;
}

float clsQuorvelBoard::fanVoltage(std::int16_t fan) const {
    // Fans are numbered 1 and 2 and index the arrays directly.
    return boardType_ == kCategoryPower && fan >= 1 && fan <= 2 ? fanVoltages_[fan] : 0.0F;
}

float clsQuorvelBoard::fanCurrent(std::int16_t fan) const {
    return boardType_ == kCategoryPower && fan >= 1 && fan <= 2 ? fanCurrents_[fan] : 0.0F;
}

float clsQuorvelBoard::outputPowerVoltage() const {
    return boardType_ == kCategoryPower ? outputPowerVoltage_ : 0.0F;
}

float clsQuorvelBoard::outputPowerCurrent() const {
    return boardType_ == kCategoryPower ? outputPowerCurrent_ : 0.0F;
}

bool clsQuorvelBoard::getFanStatus(std::vector<bool>& status) const {
    return handOutIf(boardType_ == kCategoryPower, fanStatus_, status);
}

bool clsQuorvelBoard::getInputPresence(std::vector<bool>& presence) const {
    return handOutIf(boardType_ == kCategoryInput, inputPresence_, presence);
}

bool clsQuorvelBoard::getOutputSigtype(std::vector<std::int16_t>& sigtype) const {
    return handOutIf(boardType_ == kCategoryOutput, outputSigtype_, sigtype);
}

bool clsQuorvelBoard::getReclockMode(std::vector<std::int16_t>& reclock) const {
    return handOutIf(boardType_ == kCategoryOutput, reclockMode_, reclock);
}

bool clsQuorvelBoard::getReclockStatus(std::vector<std::int16_t>& reclock) const {
    return handOutIf(boardType_ == kCategoryOutput, reclockStatus_, reclock);
}

std::string clsQuorvelBoard::getOutputSigDesc(std::int16_t output) const {
    if (boardType_ != kCategoryOutput || output < 1 || output > kPerCard)
        return {};
    // Outputs index the signal type array from 1; updateOutputStatus fills entries 1..16 from
    // OD2..OD9.
    return outputSigDescText(outputSigtype_[output]);
}

std::string clsQuorvelBoard::getMonitorOutputSigDesc(std::int16_t output) const {
    if (boardType_ != kCategoryPower || output < 1 || output > kPerCard)
        return {};
    // This reads the same signal type array, which updatePowerStatus fills at 1 and 2 for the
    // output monitor slot. Code 0 reads "UNDEF" here instead of "NA".
    return monitorSigDescText(outputSigtype_[output]);
}

const std::string& clsQuorvelBoard::rawWord(int slot) const {
    // Raw words are kept at slots 1..5. Any other slot reads a static empty string, so the
    // returned reference stays valid.
    return slot >= 1 && slot <= 5 ? rawWords_[slot] : kEmpty;
}

const std::string& clsQuorvelBoard::lastRawWord(int slot) const {
    return slot >= 1 && slot <= 5 ? lastRawWords_[slot] : kEmpty;
}

const std::string& clsQuorvelBoard::rawOutputWord(int index) const {
    return index >= 0 && index < 8 ? rawOutputWords_[index] : kEmpty;
}

// --- Polling ---

namespace {

class NoLinkChannel : public ICommandChannel {
public:
    void turnOffVerbose() override {}
    void turnOnVerbose() override {}
    Outcome lastOutcome() const override { return Outcome::NotSent; }

protected:
    std::string sendCommand(const std::string&, float& timeout) override {
        // A non-positive timeout becomes 5, and every command gets an empty reply.
        if (!(timeout > 0))
            timeout = 5.0F;
        return {};
    }
};

} // namespace

clsQuorvelBoard clsQuorvelBoard::detached() const {
    // One static channel serves every detached copy. The copy keeps all decoded values, but its
    // commands get empty replies and, without a directory, it looks up no other card: its option
    // card reports no subtype and GR counts no matrix cards.
    static NoLinkChannel noLink;
    clsQuorvelBoard copy(*this);
    copy.channel_ = &noLink;
    copy.directory_ = nullptr;
    return copy;
}

const std::string* clsQuorvelBoard::sendStatusCommand(const std::string& command) {
    float timeout = 0;
    std::string reply = channel_->SendDEBUGCmd(command, timeout);
    // A controller that said nothing at all has said nothing about a card it used to
    // answer for: the link is at fault, and the record stays as it was.
    if (heard_ && !channel_->lastAnswered())
        return nullptr;
    // Once any reply has been answered, heard_ stays true, so a later unanswered reply is dropped
    // without touching the record. Before the first answer, even an empty reply is stored and
    // decoded.
    heard_ = heard_ || channel_->lastAnswered();
    // Command and reply are kept together for the detail log, which reads them back through
    // boardCommand and boardResponse.
    boardCommand_ = command;
    boardResponse_ = std::move(reply);
    // Decoded where it is kept: a copy per status command costs more than some decodes.
    return &boardResponse_;
}

void clsQuorvelBoard::updateStatus() {
    // The old validity is saved before any branch so callers can compare the two after the poll. A
    // skipped poll, because there is no category or the link went silent, leaves them equal.
    prevBoardInvalid_ = boardInvalid_;
    if (boardType_ == kCategoryOutput)
        updateOutputStatus();
    else if (boardType_ == kCategoryInput)
        updateInputStatus();
    else if (boardType_ == kCategoryMatrix)
        updateMatrixStatus();
    else if (boardType_ == kCategoryPower)
        updatePowerStatus();
    else if (boardType_ == kCategoryOutputOption)
        updateOutputOptionStatus();
}

void clsQuorvelBoard::clearPollValues() {
    // Only these values are reset. Signal types, presence, reclock values and supply readings keep
    // their last values when a reply lacks their word.
    errorDelta_ = 0;
    portListen_.clear();
    volt28OK_ = volt5OK_ = volt4_8OK_ = volt3_3OK_ = volt4_5OK_ = false;
    swRevision_ = 0;
    temperature_ = 0;
}

void clsQuorvelBoard::applyTemperatureWord(std::int32_t word) {
    // The low byte is the temperature and the rest the revision, so 0x0329 gives temperature 41
    // and revision 3.
    temperature_ = static_cast<std::int16_t>(word & 0xFF);
    // Status words are 16-bit; a wider value from a garbled reply saturates.
    swRevision_ = static_cast<std::int16_t>(std::min<std::int32_t>(word >> 8, 32767));
}

void clsQuorvelBoard::applyPortWord(std::int32_t word) {
    // A word above 32767 selects port B: 0x8000 reads "B" and 0x7FFF reads "A".
    portListen_ = word > 32767 ? "B" : "A";
}

void clsQuorvelBoard::readErrorTotal(const std::string& reply) {
    // Without a Total Errors field, the count keeps its value and the delta stays at the 0 that
    // clearPollValues set.
    const std::string total = findKeyValue("Total Errors", reply);
    if (!total.empty()) {
        // The delta is this total minus the last one, so 0x10 after 0x0C gives 4.
        const std::int32_t t = parseHexValue(total);
        // Both totals are 0..7FFFFFFF, so the difference cannot overflow.
        errorDelta_ = t - errorCount_;
        errorCount_ = t;
    }
}

void clsQuorvelBoard::parseCommonStatus(const std::string& reply) {
    readErrorTotal(reply);
    rawWords_[1] = findKeyValue("OD1", reply);
    if (!rawWords_[1].empty()) {
        const std::int32_t w = parseHexValue(rawWords_[1]);
        applyPortWord(w);
        // Rail flags come from bits 4..7 of OD1, and volt5OK_ and volt4_8OK_ share bit 5.
        volt28OK_ = bit(w, 6);
        volt3_3OK_ = bit(w, 4);
        volt4_5OK_ = bit(w, 7);
        volt5OK_ = volt4_8OK_ = bit(w, 5);
    }
    // A comm error in the reply marks the card invalid even when the word count matched.
    if (contains(reply, "comm error"))
        boardInvalid_ = true;
}

void clsQuorvelBoard::updateInputStatus() {
    const auto sent = sendStatusCommand("IB " + std::to_string(boardIndex_));
    if (!sent)
        return;
    const std::string& reply = *sent;
    // A WC other than 5 keeps every earlier decoded value and only marks the card invalid; change
    // detection still runs afterwards.
    if (parseHexValue(findKeyValue("WC", reply)) != kExpectedInputWords) {
        boardInvalid_ = true;
    } else {
        clearPollValues();
        boardInvalid_ = false;
        parseCommonStatus(reply);
        rawWords_[1] = findKeyValue("OD1", reply);
        if (!rawWords_[1].empty()) {
            // An input card's OD1 carries live bits; only its disappearance is a change.
            lastRawWords_[1] = rawWords_[1];
            boardSubType_ = inputSubtype(parseHexValue(rawWords_[1]));
        }
        rawWords_[3] = findKeyValue("OD3", reply);
        if (!rawWords_[3].empty())
            applyTemperatureWord(parseHexValue(rawWords_[3]));
        rawWords_[2] = findKeyValue("OD2", reply);
        if (!rawWords_[2].empty()) {
            const std::int32_t w = parseHexValue(rawWords_[2]);
            // Bit i-1 of OD2 gives input i, so 0x0005 marks inputs 1 and 3 present.
            for (int i = 1; i <= kPerCard; ++i)
                inputPresence_[i] = bit(w, i - 1);
        }
    }
    detectStatusChange();
}

void clsQuorvelBoard::updateOutputStatus() {
    const auto sent = sendStatusCommand("OB " + std::to_string(boardIndex_));
    if (!sent)
        return;
    const std::string& reply = *sent;
    if (parseHexValue(findKeyValue("WC", reply)) != kExpectedOutputWords) {
        boardInvalid_ = true;
        detectStatusChange();
        return;
    }
    clearPollValues();
    boardInvalid_ = false;
    parseCommonStatus(reply);

    // Reclock values come from bits 7 and 6 of the word read last before each OD2..OD9.
    std::optional<std::int32_t> lastWord;
    rawWords_[1] = findKeyValue("OD1", reply);
    if (!rawWords_[1].empty()) {
        const std::int32_t w = parseHexValue(rawWords_[1]);
        lastWord = w;
        boardSubType_ = outputSubtype(w);
        optionBoardType_ = "None";
        optionBoardType_ = optionBoardType(boardSubType_, w);
    }
    // OD10 is read before OD2..OD9, so when it is present its word, not OD1's, gives the first
    // reclock entry.
    rawWords_[5] = findKeyValue("OD10", reply);
    if (!rawWords_[5].empty()) {
        const std::int32_t w = parseHexValue(rawWords_[5]);
        lastWord = w;
        applyTemperatureWord(w);
    }
    for (int k = 2; k <= 9; ++k) {
        // Entries hold the masked bits, 0x80 or 0x40, not 1. A missing OD word leaves lastWord as
        // it was, so the next entry repeats the earlier word's bits.
        reclockMode_[k - 2] = static_cast<std::int16_t>(lastWord ? (*lastWord & 0x80) : 0);
        reclockStatus_[k - 2] = static_cast<std::int16_t>(lastWord ? (*lastWord & 0x40) : 0);
        std::string& text = rawOutputWords_[k - 2];
        text = findKeyValue("OD" + std::to_string(k), reply);
        if (text.empty())
            continue;
        const std::int32_t w = parseHexValue(text);
        lastWord = w;
        // Each word carries two outputs, low byte first: OD2 gives outputs 1 and 2, and OD9 gives
        // outputs 15 and 16.
        outputSigtype_[2 * k - 3] = decodeSignalByte(w & 0xFF);
        outputSigtype_[2 * k - 2] = decodeSignalByte((w >> 8) & 0xFF);
    }
    detectStatusChange();
}

void clsQuorvelBoard::updateMatrixStatus() {
    const auto sent = sendStatusCommand("MB " + std::to_string(boardIndex_));
    if (!sent)
        return;
    const std::string& reply = *sent;
    if (parseHexValue(findKeyValue("WC", reply)) != kExpectedMatrixWords) {
        boardInvalid_ = true;
    } else {
        clearPollValues();
        boardInvalid_ = false;
        parseCommonStatus(reply);
        rawWords_[1] = findKeyValue("OD1", reply);
        if (!rawWords_[1].empty())
            boardSubType_ = matrixSubtype(parseHexValue(rawWords_[1]));
        rawWords_[2] = findKeyValue("OD2", reply);
        if (!rawWords_[2].empty())
            applyTemperatureWord(parseHexValue(rawWords_[2]));
    }
    detectStatusChange();
}

void clsQuorvelBoard::updatePowerStatus() {
    const auto sent = sendStatusCommand("SB " + std::to_string(boardIndex_));
    if (!sent)
        return;
    const std::string& reply = *sent;
    // The word count chooses the decoding: 0xA for a supply, 5 in the output monitor slot and 6 in
    // either fan controller slot. Any other count only marks the card invalid.
    const std::int32_t wc = parseHexValue(findKeyValue("WC", reply));
    const bool commError = contains(reply, "comm error");
    // word stores the field's text into the given raw slot, or into scratch, which is never
    // compared, and returns its value, or nothing when the field is absent.
    auto word = [&reply](const char* key, std::string& text) {
        text = findKeyValue(key, reply);
        return text.empty() ? std::optional<std::int32_t>{} : parseHexValue(text);
    };
    std::string scratch;

    if (wc == kExpectedSupplyWords) {
        if (commError) {
            // A supply that answered with a link error keeps everything it showed before.
            boardInvalid_ = true;
        } else {
            clearPollValues();
            boardInvalid_ = false;
            // A supply reports its error total like every card: without it a supply with
            // errors would never show red. Its first word carries no rail flags.
            readErrorTotal(reply);
            if (auto w = word("OD1", rawWords_[1]))
                applyPortWord(*w);
            // A supply's temperature word is OD8, kept in raw slot 4, which detectStatusChange
            // compares only for power records.
            if (auto w = word("OD8", rawWords_[4]))
                applyTemperatureWord(*w);
            if (auto w = word("OD2", scratch))
                fanCurrents_[1] = fanCurrentFromRaw(*w);
            if (auto w = word("OD3", scratch))
                fanVoltages_[1] = voltageFromRaw(*w);
            if (auto w = word("OD4", scratch))
                fanCurrents_[2] = fanCurrentFromRaw(*w);
            if (auto w = word("OD5", scratch))
                fanVoltages_[2] = voltageFromRaw(*w);
            if (auto w = word("OD6", scratch))
                outputPowerVoltage_ = voltageFromRaw(*w);
            // An absent reading keeps its last value, since clearPollValues does not reset supply
            // or fan readings.
            if (auto w = word("OD7", scratch))
                outputPowerCurrent_ = supplyCurrentFromRaw(*w & 0x3FF);
        }
    } else if ((wc == kExpectedMonitorWords && boardIndex_ == kOutputMonitorSlot) ||
               (wc == kExpectedFanControllerWords && (boardIndex_ == kFirstFanControllerSlot ||
                                                      boardIndex_ == kLastFanControllerSlot))) {
        // The output monitor and the fan controllers share the port and temperature words.
        clearPollValues();
        parseCommonStatus(reply);
        // For these cards a comm error is the only cause of invalidity, and the common fields are
        // read from the reply either way.
        boardInvalid_ = commError;
        if (!commError) {
            if (auto w = word("OD1", rawWords_[1]))
                applyPortWord(*w);
            if (auto w = word("OD3", rawWords_[3]))
                applyTemperatureWord(*w);
            if (boardIndex_ == kOutputMonitorSlot) {
                if (auto w = word("OD2", rawWords_[2])) {
                    outputSigtype_[1] = decodeSignalByte(*w & 0xFF);
                    outputSigtype_[2] = decodeSignalByte((*w >> 8) & 0xFF);
                }
            } else if (auto w = word("OD4", scratch)) {
                for (int i = 1; i <= kFansPerController; ++i)
                    fanStatus_[i] = !bit(*w, i - 1); // a set bit reports a failed fan
            }
        }
    } else {
        boardInvalid_ = true;
    }
    detectStatusChange();
}

void clsQuorvelBoard::updateOutputOptionStatus() {
    const auto sent = sendStatusCommand("OOB " + std::to_string(boardIndex_));
    if (!sent)
        return;
    const std::string& reply = *sent;
    if (parseHexValue(findKeyValue("WC", reply)) != kExpectedOutputOptionWords) {
        boardInvalid_ = true;
    } else {
        boardInvalid_ = false;
        parseCommonStatus(reply);
        // The option card's temperature word is OD2, but it is kept in raw slot 3, a slot that
        // change detection compares.
        rawWords_[3] = findKeyValue("OD2", reply);
        if (!rawWords_[3].empty())
            applyTemperatureWord(parseHexValue(rawWords_[3]));
        // The option card is the same kind as the output card it sits behind; without
        // that output card there is no kind to report.
        const clsQuorvelBoard* output =
            directory_ != nullptr ? directory_->outputCard(boardIndex_) : nullptr;
        boardSubType_ = output != nullptr ? output->boardSubType() : std::string{};
    }
    detectStatusChange();
}

void clsQuorvelBoard::compareSlot(const std::string& now, std::string& last, bool& changed) {
    // A differing word raises the flag and becomes the new reference, so each change is reported
    // once; nothing here clears the flag.
    if (now != last) {
        changed = true;
        last = now;
    }
}

void clsQuorvelBoard::detectStatusChange() {
    for (int slot = 1; slot <= 3; ++slot)
        compareSlot(rawWords_[slot], lastRawWords_[slot], boardStatChange_);
    // For output cards the eight OD2..OD9 texts are compared as one array.
    if (boardType_ == kCategoryOutput && rawOutputWords_ != lastRawOutputWords_) {
        boardStatChange_ = true;
        lastRawOutputWords_ = rawOutputWords_;
    }
    if (boardType_ == kCategoryPower) {
        compareSlot(rawWords_[4], lastRawWords_[4], boardStatChange_);
        // The reference moves only when the threshold is passed, so a drift of 0.5 per poll is
        // reported once it has added up to more than 2.0.
        if (std::fabs(outputPowerVoltage_ - lastOutputPowerVoltage_) > kVoltageChangeThreshold) {
            boardStatChange_ = true;
            lastOutputPowerVoltage_ = outputPowerVoltage_;
        }
        if (std::fabs(outputPowerCurrent_ - lastOutputPowerCurrent_) > kCurrentChangeThreshold) {
            boardStatChange_ = true;
            lastOutputPowerCurrent_ = outputPowerCurrent_;
        }
    }
    // Slot 5, OD10 on output cards, is compared for every category.
    compareSlot(rawWords_[5], lastRawWords_[5], boardStatChange_);
}

// --- Frame type, fan controllers and watchdog ---

std::string clsQuorvelBoard::getFrameTypeInfo() {
    float timeout = 0;
    // frameInfo_ is the echo-stripped reply without its last five characters. The frame type is
    // the word starting two characters after the first colon: "X: 12 rest" gives "12". Without a
    // colon or a following space, frameType_ keeps its value, and the return is always empty.
    const std::string reply = withoutEcho(channel_->SendDEBUGCmd("FT", timeout), "FT");
    frameInfo_ = reply.size() > 5 ? reply.substr(0, reply.size() - 5) : std::string{};
    if (std::size_t colon = reply.find(':'); colon != std::string::npos) {
        const std::string tail = from(reply, colon + 2);
        if (std::size_t space = tail.find(' '); space != std::string::npos)
            frameType_ = tail.substr(0, space);
    }
    return {};
}

void clsQuorvelBoard::getFanControllerInfo(std::int16_t card) {
    float timeout = 0;
    const std::string reply = channel_->SendDEBUGCmd("FC " + std::to_string(card), timeout);
    // Only the first three characters after each colon are checked for YES.
    auto saysYes = [](const std::string& text) { return contains(text.substr(0, 3), "YES"); };
    std::size_t colon = reply.find(':');
    if (colon == std::string::npos) {
        // No answer (a timeout, "comm error") does not say the controller is active: an
        // earlier "YES" must not stand for it. The error answer keeps its value.
        fanControllerActive_ = false;
        return;
    }
    const std::string first = from(reply, colon + 2);
    fanControllerActive_ = saysYes(first);
    colon = first.find(':');
    if (colon == std::string::npos)
        return;
    // The error flag is read only when a second colon follows; otherwise it keeps its last value.
    fanControllerError_ = saysYes(from(first, colon + 2));
}

void clsQuorvelBoard::getRedundantOutputs() {
    float timeout = 0;
    // Capability is rebuilt on every read; only blocks 1..kWatchdogBlocks are cleared.
    std::fill(redundantCapableCard_.begin() + 1, redundantCapableCard_.end(), false);

    // "RD": words after the first read first-input "-" last-input "," first-output "-" ...
    // A reply that was not this command's answer (an earlier command's late one) names no
    // block of this frame.
    std::string rd = withoutEcho(channel_->SendDEBUGCmd("RD", timeout), "RD");
    if (!channel_->lastAnswered())
        rd.clear();
    // Known means the reply held any printable content, even when no block could be parsed from
    // it.
    redundantCapabilityKnown_ = saysSomething(rd);
    const std::vector<std::string> capable =
        splitAtSpaces(trimNonPrintable(withoutLastCharacter(rd)));
    // The first word is skipped. Each later word such as "1-128,129-256" names a block by its two
    // range starts, here inputs 1 and outputs 129, which is block 2.
    for (std::size_t i = 1; i < capable.size(); ++i) {
        const std::string& word = capable[i];
        if (word.empty() || word[0] < '0' || word[0] > '9')
            continue;
        const std::size_t dash = word.find('-');
        const std::size_t comma = word.find(',');
        if (dash == std::string::npos || comma == std::string::npos)
            continue;
        const std::size_t dash2 = word.find('-', comma + 1);
        if (dash2 == std::string::npos)
            continue;
        const auto in = listNumber(word.substr(0, dash));
        const auto out = listNumber(word.substr(comma + 1, dash2 - comma - 1));
        if (in && out && isRangeStart(*in) && isRangeStart(*out))
            redundantCapableCard_[watchdogBlock(*in, *out)] = true;
    }

    // "GR": "4095" for all blocks, "0" for none, else first-input "," first-output pairs.
    std::string gr = withoutEcho(channel_->SendDEBUGCmd("GR", timeout), "GR");
    const bool grAnswered = channel_->lastAnswered();
    if (!grAnswered)
        gr.clear();
    const std::string switched = trimNonPrintable(withoutLastCharacter(gr));
    // A reply containing 4095 sets the block of every valid matrix up to the matrix count, and one
    // containing 0 clears them. Blocks of invalid matrices or beyond that count keep their values,
    // and the pair-list branch only sets flags.
    if (contains(switched, "4095") || contains(switched, "0")) {
        const bool all = contains(switched, "4095");
        const std::int16_t count = directory_ != nullptr
                                       ? std::min(directory_->matrixCount(), kWatchdogBlocks)
                                       : std::int16_t{0};
        for (std::int16_t i = 1; i <= count; ++i) {
            // The count is 0 without a directory, so directory_ is used here only when it is set.
            const clsQuorvelBoard* matrix = directory_->matrixCard(i);
            if (matrix != nullptr && matrix->isBoardValid())
                redundantCard_[i] = all;
        }
    } else {
        for (const std::string& word : splitAtSpaces(switched)) {
            const std::size_t comma = word.find(',');
            if (comma == std::string::npos)
                continue;
            const auto in = listNumber(word.substr(0, comma));
            const auto out = listNumber(word.substr(comma + 1));
            if (in && out && isRangeStart(*in) && isRangeStart(*out))
                redundantCard_[watchdogBlock(*in, *out)] = true;
        }
    }
    // Read strictly only a whole answer, up to its prompt: a cut one may have lost blocks.
    const std::size_t prompt = gr.find('>');
    // The strict read uses only the text before the prompt, and only when GR answered and a prompt
    // was seen.
    readSwitchedBlocks(grAnswered && prompt != std::string::npos,
                       trimSpaces(trimNonPrintable(
                           gr.substr(0, prompt == std::string::npos ? gr.size() : prompt))));

    // "AT": only an answer that says enabled or disabled tells the switchover state.
    const std::string at = withoutEcho(channel_->SendDEBUGCmd("AT", timeout), "AT");
    const bool atAnswered = channel_->lastAnswered();
    const std::string atUpper = toUpperAscii(at);
    // Auto switch is taken as on unless the reply says disabled or Error; it counts as known only
    // for a clear enabled or disabled answer.
    redundantAutoSwitch_ = !(contains(atUpper, "DISABLED") || contains(at, "Error"));
    redundantAutoSwitchKnown_ = atAnswered && !contains(atUpper, "ERROR") &&
                                (contains(atUpper, "ENABLED") || contains(atUpper, "DISABLED"));
    // Marks that a full read has been done, whatever the answers said.
    redundantOutputsRead_ = true;
}

// What "GR" said of each block, read strictly: the whole answer is "4095", "0" or a list of
// first-input "," first-output pairs and nothing else. Anything else tells nothing.
void clsQuorvelBoard::readSwitchedBlocks(bool answered, const std::string& answer) {
    // Cleared first, so any refusal below leaves nothing known rather than the previous answer.
    switchedRead_.reset();
    if (!answered || answer.empty())
        return;
    std::array<bool, kWatchdogBlocks + 1> blocks{};
    if (answer == "4095") {
        blocks.fill(true);
    } else if (answer != "0") {
        for (const std::string& word : splitAtSpaces(answer)) {
            if (word.empty())
                continue;
            const std::size_t comma = word.find(',');
            // One malformed word refuses the whole answer, so "1,129 x" leaves the read empty.
            if (comma == std::string::npos)
                return;
            const auto in = listNumber(word.substr(0, comma));
            const auto out = listNumber(word.substr(comma + 1));
            if (!in || !out || !isRangeStart(*in) || !isRangeStart(*out))
                return;
            blocks[static_cast<std::size_t>(watchdogBlock(*in, *out))] = true;
        }
    }
    switchedRead_ = blocks;
}

std::optional<bool> clsQuorvelBoard::redundantCardRead(std::int16_t card) const {
    if (card < 1 || card > kWatchdogBlocks || !switchedRead_)
        return std::nullopt;
    // A block whose matrix card does not answer may have been switched because of it: what
    // the frame says of it is not taken as its state.
    const clsQuorvelBoard* matrix = directory_ != nullptr ? directory_->matrixCard(card) : nullptr;
    if (matrix != nullptr && !matrix->isBoardValid())
        return std::nullopt;
    return (*switchedRead_)[static_cast<std::size_t>(card)];
}

std::int16_t clsQuorvelBoard::blockFirstInput(int block) {
    // These invert watchdogBlock: block 7 gives first input 129 and first output 257.
    return static_cast<std::int16_t>(128 * ((block - 1) / 4) + 1);
}

std::int16_t clsQuorvelBoard::blockFirstOutput(int block) {
    return static_cast<std::int16_t>(128 * ((block - 1) % 4) + 1);
}

bool clsQuorvelBoard::getRedundantCapableCard(std::int16_t card) const {
    return card >= 0 && card <= kWatchdogBlocks && redundantCapableCard_[card];
}

bool clsQuorvelBoard::getRedundantCard(std::int16_t card) const {
    return card >= 0 && card <= kWatchdogBlocks && redundantCard_[card];
}

bool clsQuorvelBoard::getRedundantOutput(std::int16_t output) const {
    return output >= 0 && output <= kFrameOutputs && redundantOutput_[output];
}

void clsQuorvelBoard::setRedundantCard(std::int16_t card, std::int16_t output, std::int16_t input,
                                       std::int16_t matrix,
                                       const std::function<void(int block)>& sent) {
    float timeout = 0;
    const std::string tail = "," + std::to_string(matrix);
    // For a single block, the flag is set at once from the matrix number, without a readback:
    // matrix 2 sets it, and any other matrix clears it.
    if (card != kAllWatchdogBlocks) {
        channel_->SendDEBUGCmd("SR " + std::to_string(output) + "," + std::to_string(input) + tail,
                               timeout);
        // The callback runs after each SR command with the block number, whatever the frame
        // answered.
        if (sent)
            sent(card);
        if (card >= 0 && card <= kWatchdogBlocks)
            redundantCard_[card] = matrix == 2;
        return;
    }
    // All blocks: the frame is asked block by block; the flags are read back later.
    for (int block = 1; block <= kWatchdogBlocks; ++block) {
        // Only blocks that the last RD read found capable are asked, using that block's range
        // starts as output and input.
        if (!redundantCapableCard_[block])
            continue;
        channel_->SendDEBUGCmd("SR " + std::to_string(blockFirstOutput(block)) + "," +
                                   std::to_string(blockFirstInput(block)) + tail,
                               timeout);
        if (sent)
            sent(block);
    }
}

void clsQuorvelBoard::setRedundantAutoSwitch(std::int16_t value) {
    float timeout = 0;
    channel_->SendDEBUGCmd("AT " + std::to_string(value), timeout);
    // The local state is set without checking the reply: 1 means on and any other value off, and
    // the state counts as known.
    redundantAutoSwitch_ = value == 1;
    redundantAutoSwitchKnown_ = true;
}

void clsQuorvelBoard::setRedundantOutput(std::int16_t output, std::int16_t input,
                                         std::int16_t matrix) {
    float timeout = 0;
    channel_->SendDEBUGCmd("SM " + std::to_string(output) + "," + std::to_string(input) + "," +
                               std::to_string(matrix),
                           timeout);
    // The same rule applies per output: matrix 2 sets the flag. Outputs outside 0..kFrameOutputs
    // are sent but not recorded.
    if (output >= 0 && output <= kFrameOutputs)
        redundantOutput_[output] = matrix == 2;
}

} // namespace tessivar
