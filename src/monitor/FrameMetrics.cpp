/*
 * Gathers one frame's polled state (link status and counters, controller readings, events, card
 * records) and writes it in the Prometheus text exposition format. Cards and their error counters
 * live in vectors kept sorted by Key, which is a kind index into kKinds and a card number. Lookups
 * are therefore binary searches, and eachCard reaches a range of kinds as one run.
 * ExpositionWriter grows a raw buffer and writes each sample in one piece, into room reserved for
 * the longest form it can take. The static exposition writes each family's HELP and TYPE once,
 * then every frame's samples for that family. Because of this, several frames share one header.
 */
#include "monitor/FrameMetrics.h"

#include "commands/CardCategories.h"
#include "model/AlarmText.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/CardHealth.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tessivar {

namespace {

// Each name gets its own series, and the value is 1 for the name that linkStateText gives for the
// current state.
constexpr const char* kStates[] = {"connecting", "connected", "lost", "closed"};
// Searched in this order as substrings of the raw answer, so if a reply contains two of these
// names, the earlier one wins.
constexpr const char* kControllerStates[] = {"ACTIVE", "STANDBY", "SINGLE"};
// Every state the series tells, one series each: the ones the controller names and one for an
// answer that names none.
constexpr const char* kControllerSeries[] = {"ACTIVE", "STANDBY", "SINGLE", "unknown"};

// Wall-clock seconds since the epoch, keeping the fraction. This is the clock used when the
// constructor is given none.
double systemUnixNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "Frame Type: 7 128x128 HD/SD multirate frame" (the reply as the frame record keeps it): the
// code and the words after it.
std::pair<std::string, std::string> frameTypeWords(const std::string& code,
                                                   const std::string& info) {
    std::string words;
    // The offset skips ": ", the code and one space. For info "Frame Type: 7 128x128 ..." with
    // code "7", the match is at 10 and the words begin at 14. If nothing matches, the words stay
    // empty and the code is still returned.
    if (const std::size_t at = info.find(": " + code + " "); at != std::string::npos)
        words = info.substr(at + code.size() + 3);
    while (!words.empty() && std::isspace(static_cast<unsigned char>(words.back())))
        words.pop_back();
    return {code, words};
}

std::string controllerStateOf(const std::string& raw) {
    for (const char* state : kControllerStates)
        if (raw.find(state) != std::string::npos)
            return state;
    return "unknown";
}

// A sync reference's state as the controller words it, in any letter case and with or without
// the format after it: "OK", "BAD" or "NO SYNC"; empty for anything else.
std::string syncStateOf(const std::string& said) {
    std::string upper = said;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The first of these found in the upper-cased text is returned, in this order.
    for (const char* state : {"NO SYNC", "BAD", "OK"})
        if (upper.find(state) != std::string::npos)
            return state;
    return {};
}

// Power supplies and fan controllers report no rails in their status words, and the output
// monitor only two (its window's two lamps); the other cards those their subtype carries.
unsigned railsReported(std::string_view kind, const clsQuorvelBoard& record) {
    // Returns a bit mask of rails: none for these two kinds, and the R3_3 and R28 bits for the
    // output monitor.
    if (kind == "power_supply" || kind == "fan_controller")
        return 0;
    if (kind == "output_monitor")
        return R3_3 | R28;
    return railsCarried(record.boardType(), record.boardSubType());
}

// The kinds' labels in their order, which is the order of their cards' series.
constexpr std::string_view kKinds[] = {"fan_controller", "input",         "matrix",       "output",
                                       "output_monitor", "output_option", "power_supply", ""};
// Indices into kKinds. kLastKind is the trailing empty label, so a range from kFirstKind to
// kLastKind covers every kind, including unlabelled cards.
constexpr std::uint8_t kFirstKind = 0;
constexpr std::uint8_t kLastKind = std::size(kKinds) - 1;
constexpr std::uint8_t kFanController = 0;
// These positions must match kKinds: 5 is "output_option" and 6 is "power_supply".
constexpr std::uint8_t kOutputOption = 5;
constexpr std::uint8_t kPowerSupply = 6;

std::uint8_t kindOf(const std::string& label) {
    // The search leaves out the trailing empty entry, so an unknown label yields its index, 7, and
    // so does an empty one.
    const auto at = std::find(std::begin(kKinds), std::end(kKinds) - 1, label);
    return static_cast<std::uint8_t>(at - std::begin(kKinds));
}

int alarmCount(const AlarmGroupWrite& group) {
    // Rows count only while the group's lamp is red; any other lamp gives 0.
    return group.led == kRed ? static_cast<int>(group.rows.size()) : 0;
}

} // namespace

// Backslash, double quote and newline are escaped as label values need. For example, a"b becomes
// a\"b, and every other character passes through unchanged.
std::string escapeLabelValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string formatSampleValue(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // Whole values below 1e15 in magnitude are written as integers, so 3.0 becomes "3". Anything
    // else gets the shortest round-trip form.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    // The shortest text that reads back as the same number, in the C locale whatever the
    // user's is.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : "NaN";
}

namespace {

// A scrape of a facility is a hundred thousand samples, each a few copies of tens of bytes:
// they are plain moves here, not calls to the C library's copy. Its widest (512-bit) copy made
// the writing four times slower on a virtual machine than these.
inline char* put(char* at, std::string_view text) {
    const char* from = text.data();
    std::size_t n = text.size();
    // Copies eight bytes per step, then finishes with the bits of what remains: 13 bytes are one
    // 8, then 4, then 1. There is no bounds check, so the caller must already have made room.
    for (; n >= 8; n -= 8, from += 8, at += 8)
        std::memcpy(at, from, 8);
    if (n & 4U) {
        std::memcpy(at, from, 4);
        at += 4;
        from += 4;
    }
    if (n & 2U) {
        std::memcpy(at, from, 2);
        at += 2;
        from += 2;
    }
    if (n & 1U)
        *at++ = *from;
    return at;
}

// A label value as the format writes it; at most twice its length.
char* putEscaped(char* at, std::string_view value) {
    for (char c : value) {
        if (c == '\\' || c == '"') {
            *at++ = '\\';
            *at++ = c;
        } else if (c == '\n') {
            *at++ = '\\';
            *at++ = 'n';
        } else {
            *at++ = c;
        }
    }
    return at;
}

// A sample value; at most 32 characters.
char* putValue(char* at, double value) {
    if (std::isnan(value))
        return put(at, "NaN");
    if (std::isinf(value))
        return put(at, value > 0 ? "+Inf" : "-Inf");
    const bool whole = value == std::floor(value) && std::fabs(value) < 1e15;
    // Uses the same whole-number rule as formatSampleValue. The 32 bytes given to to_chars are the
    // 32 that sample reserves for the value.
    const auto [end, error] = whole ? std::to_chars(at, at + 32, static_cast<long long>(value))
                                    : std::to_chars(at, at + 32, value);
    // If to_chars fails, "NaN" is written from the same starting point instead.
    return error == std::errc() ? end : put(at, "NaN");
}

} // namespace

char* ExpositionWriter::room(std::size_t n) {
    // Grows to the largest of double the capacity, the exact need, and 4096. For example, an empty
    // writer asking for 100 bytes gets 4096.
    if (capacity_ - size_ < n) {
        const std::size_t capacity = std::max({capacity_ * 2, size_ + n, std::size_t{4096}});
        // The new buffer is left uninitialised, and only the size_ bytes already written are
        // copied into it. The returned pointer stays valid until the next call to room. size_ is
        // not advanced here, because callers set it after writing.
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0)
            std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

std::string ExpositionWriter::take() {
    // The text is copied out before clear() runs, so the returned string does not depend on the
    // writer's buffer.
    std::string out(text());
    clear();
    return out;
}

void ExpositionWriter::family(std::string_view name, std::string_view type, std::string_view help) {
    // The fixed words are 18 characters; help is at most doubled by its escapes.
    char* at = room(2 * name.size() + type.size() + 2 * help.size() + 18);
    at = put(at, "# HELP ");
    at = put(at, name);
    *at++ = ' ';
    // HELP text escapes only backslash and newline, as the format asks; double quotes stay as they
    // are.
    for (char c : help) {
        if (c == '\\') {
            *at++ = '\\';
            *at++ = '\\';
        } else if (c == '\n') {
            *at++ = '\\';
            *at++ = 'n';
        } else {
            *at++ = c;
        }
    }
    at = put(at, "\n# TYPE ");
    at = put(at, name);
    *at++ = ' ';
    at = put(at, type);
    *at++ = '\n';
    // Commits the write by moving size_ to where writing stopped.
    size_ = static_cast<std::size_t>(at - data_.get());
}

WrittenLabels writeLabels(const MetricLabels& labels) {
    WrittenLabels out;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0)
            out.text += ',';
        // Produces name="value" pairs separated by commas, with only the values escaped:
        // {{"frame","A"}} gives frame="A".
        out.text += labels[i].first + "=\"" + escapeLabelValue(labels[i].second) + '"';
    }
    return out;
}

void ExpositionWriter::sample(std::string_view name, const MetricLabels& labels, double value) {
    sample(name, writeLabels(labels), value);
}

void ExpositionWriter::sample(std::string_view name, const WrittenLabels& labels, double value) {
    sample(name, labels, {}, value);
}

void ExpositionWriter::sample(
    std::string_view name, const WrittenLabels& labels,
    std::initializer_list<std::pair<std::string_view, std::string_view>> more, double value) {
    sample(name, std::string_view(labels.text), {}, more, value);
}

// Each sample is written in one piece, into room made for the longest it can be.
void ExpositionWriter::sample(
    std::string_view name, std::string_view written, std::string_view writtenTail,
    std::initializer_list<std::pair<std::string_view, std::string_view>> more, double value) {
    // The 3 covers '{', '}' and the space before the value, 32 is putValue's limit, and 1 is the
    // newline. Each extra label adds a comma, '=' and two quotes, which is 4, and its value may
    // double when escaped.
    std::size_t longest = name.size() + written.size() + writtenTail.size() + 3 + 32 + 1;
    for (const auto& [label, text] : more)
        longest += label.size() + 2 * text.size() + 4;
    char* at = put(room(longest), name);
    if (!written.empty() || !writtenTail.empty() || more.size() != 0) {
        *at++ = '{';
        at = put(at, written);
        at = put(at, writtenTail);
        // Tells whether a comma is needed before the first extra label: none is needed only when
        // no label text comes before it.
        bool first = written.empty() && writtenTail.empty();
        for (const auto& [label, text] : more) {
            if (!first)
                *at++ = ',';
            first = false;
            at = put(at, label);
            at = put(at, "=\"");
            at = putEscaped(at, text);
            *at++ = '"';
        }
        *at++ = '}';
    }
    *at++ = ' ';
    at = putValue(at, value);
    *at++ = '\n';
    size_ = static_cast<std::size_t>(at - data_.get());
}

// The power category is split by slot: the output monitor slot, fan controllers from
// kFirstFanControllerSlot upward, and supplies below that. An unknown category gives an empty
// label, which kindOf maps to the last kind.
std::string cardKindLabel(const clsQuorvelBoard& record) {
    const std::string& category = record.boardType();
    if (category == kCategoryInput)
        return "input";
    if (category == kCategoryOutput)
        return "output";
    if (category == kCategoryMatrix)
        return "matrix";
    if (category == kCategoryOutputOption)
        return "output_option";
    if (category == kCategoryPower) {
        if (record.boardIndex() == kOutputMonitorSlot)
            return "output_monitor";
        if (record.boardIndex() >= kFirstFanControllerSlot)
            return "fan_controller";
        return "power_supply";
    }
    return {};
}

// The frame's label text is written once here, and so is a prefix for each kind ending in ,card="
// that eachCard completes with a number and a quote.
FrameMetrics::FrameMetrics(std::string frame, UnixClock unixNow)
    : frame_(std::move(frame)), frameLabels_(writeLabels({{"frame", frame_}})),
      unixNow_(unixNow ? std::move(unixNow) : UnixClock(systemUnixNow)) {
    auto labels = std::make_shared<std::vector<std::string>>();
    for (std::string_view kind : kKinds)
        labels->push_back(writeLabels({{"frame", frame_}, {"kind", std::string(kind)}}).text +
                          ",card=\"");
    // Held by shared pointer, so copies made by snapshot share the prefixes instead of copying
    // them.
    cardLabels_ = std::move(labels);
}

std::shared_ptr<const FrameMetrics> FrameMetrics::snapshot() const {
    // A copy of the whole state as it stands now. Later changes to this object do not reach the
    // copy.
    return std::make_shared<const FrameMetrics>(*this);
}

FrameMetrics::CardState& FrameMetrics::change(const Key& key) {
    // Keeps cards_ sorted by key. A key not seen before is inserted in place with a default state.
    auto it = std::lower_bound(cards_.begin(), cards_.end(), key,
                               [](const Card& c, const Key& k) { return c.key < k; });
    if (it == cards_.end() || it->key != key)
        it = cards_.insert(it, {key, {}});
    return it->state;
}

FrameMetrics::ErrorCount& FrameMetrics::errors(const Key& key) {
    auto it = std::lower_bound(errors_.begin(), errors_.end(), key,
                               [](const Errors& e, const Key& k) { return e.key < k; });
    if (it == errors_.end() || it->key != key)
        it = errors_.insert(it, {key, {}});
    return it->count;
}

// A read-only lookup: it gives null for a key that has never been counted and inserts nothing.
const FrameMetrics::ErrorCount* FrameMetrics::errorsOf(const Key& key) const {
    const auto it = std::lower_bound(errors_.begin(), errors_.end(), key,
                                     [](const Errors& e, const Key& k) { return e.key < k; });
    return it == errors_.end() || it->key != key ? nullptr : &it->count;
}

void FrameMetrics::take(const Key& key, const clsQuorvelBoard& record) {
    CardState& c = change(key);
    // Online is updated on every call. Everything below is reached only while the card answers,
    // and that includes its error count.
    c.online = record.isBoardValid();
    // A card that stopped answering keeps its last readings: it is its online series that
    // tells.
    if (!c.online)
        return;
    c.answered = true;
    c.lastSeen = unixNow_();
    c.temperature = record.temperature();
    c.subType = record.boardSubType();
    c.firmware = std::to_string(record.SWrevision());
    // key.first indexes kKinds, so the rail choice follows the card's kind.
    c.railsCarried = static_cast<std::uint8_t>(railsReported(kKinds[key.first], record));
    const RailFlags flags = railFlags(record);
    c.railsOk = 0;
    for (Rail rail : kRails)
        if (railOk(flags, rail))
            c.railsOk = static_cast<std::uint8_t>(c.railsOk | rail);
    if (key.first == kPowerSupply) {
        c.supply = {record.outputPowerVoltage(), record.outputPowerCurrent(), record.fanVoltage(1),
                    record.fanVoltage(2)};
        c.supplyRead = true;
    }
    if (key.first == kFanController) {
        std::vector<bool> fans;
        if (record.getFanStatus(fans) && fans.size() > 1) {
            // Entry 0 of fans is skipped, and at most 16 fans are kept so that each one fits a bit
            // of fansOk. With five entries, fanCount is 4, and bit i is set when fans[i+1] is
            // true.
            c.fanCount = static_cast<std::uint8_t>(std::min<std::size_t>(fans.size() - 1, 16));
            c.fansOk = 0;
            for (std::size_t fan = 0; fan < c.fanCount; ++fan)
                if (fans[fan + 1])
                    c.fansOk = static_cast<std::uint16_t>(c.fansOk | (1U << fan));
        }
        c.active = record.fanControllerActive();
        c.activeRead = true;
    }
    ErrorCount& e = errors(key);
    const std::int64_t total = record.errorCount();
    // Worked example: a first total of 5 counts 5, and a later 8 adds 3 to make 8. A later 2,
    // lower than 8, is read as a cleared counter, so it adds 2 to make 10. A negative total adds
    // nothing.
    if (!e.seen)
        e.counted = static_cast<std::uint64_t>(std::max<std::int64_t>(total, 0));
    else if (total >= e.lastTotal)
        e.counted += static_cast<std::uint64_t>(total - e.lastTotal);
    else // the frame's counter was cleared: what it counts now is new
        e.counted += static_cast<std::uint64_t>(std::max<std::int64_t>(total, 0));
    e.lastTotal = total;
    e.seen = true;
}

void FrameMetrics::inventory(const clsCardInventory::Image& image, bool anew) {
    // The frame type is replaced only when the controller reported one, so an empty reply keeps
    // the last.
    if (image.frame && !image.frame->getFrameType().empty())
        frameType_ = frameTypeWords(image.frame->getFrameType(), image.frame->getFrameInfo());
    // cards_ is rebuilt from the image's records alone, and each known card carries its earlier
    // state over. Cards missing from the image drop out, while errors_ is left untouched.
    std::vector<Card> before;
    before.swap(cards_);
    for (const auto* list :
         {&image.inputs, &image.outputs, &image.matrices, &image.power, &image.outputOptions})
        for (const auto& record : *list) {
            if (!record)
                continue;
            const Key key{kindOf(cardKindLabel(*record)), record->boardIndex()};
            const auto known =
                std::lower_bound(before.begin(), before.end(), key,
                                 [](const Card& c, const Key& k) { return c.key < k; });
            if (known != before.end() && known->key == key) {
                const auto at =
                    std::lower_bound(cards_.begin(), cards_.end(), key,
                                     [](const Card& c, const Key& k) { return c.key < k; });
                // Guards against a second record with the same key in one image, so that key is
                // inserted only once.
                if (at == cards_.end() || at->key != key)
                    cards_.insert(at, *known);
            }
            take(key, *record);
            // A remembered card is marked answered, so its series are written even while it is
            // silent. In a fresh read, a silent card that is not remembered is unmarked, and
            // eachCard then skips it.
            const bool remembered =
                image.remembered.count({record->boardType(), record->boardIndex()}) != 0;
            if (remembered)
                change(key).answered = true;
            else if (anew && !record->isBoardValid())
                change(key).answered = false;
        }
}

void FrameMetrics::controller(const ControllerReading& reading) {
    // Each reading overwrites only when present, so missing values keep the last ones reported.
    if (reading.temperature)
        controllerTemperature_ = reading.temperature;
    for (std::size_t s = 0; s < sync_.size(); ++s)
        if (reading.sync[s])
            sync_[s] = reading.sync[s];
}

// The card is keyed by the number passed in, not by the record's own index, and the middle
// argument is not used.
void FrameMetrics::card(const clsQuorvelBoard& record, std::int16_t, std::int16_t number) {
    take({kindOf(cardKindLabel(record)), number}, record);
}

void FrameMetrics::event(const PollEvent& event) {
    // The alarm text is kept raw and parsed only when written.
    if (event.kind == PollEvent::Kind::ControllerState)
        controllerState_ = controllerStateOf(event.raw);
    else if (event.kind == PollEvent::Kind::Alarm)
        alarmText_ = event.raw;
}

void FrameMetrics::link(const LinkStatus& status) {
    link_ = status;
}

void FrameMetrics::linkStats(const LinkStats& stats) {
    stats_ = stats;
}

void FrameMetrics::roundCompleted(double seconds) {
    roundSeconds_ = seconds;
    // The end time is taken when this call is made.
    roundEndedAt_ = unixNow_();
}

// A card's labels are its frame's and kind's, written once for the frame, and its number.
struct FrameMetrics::CardLabels {
    std::string_view kind;
    std::string_view number;
};

template <typename F>
void FrameMetrics::eachCard(std::uint8_t first, std::uint8_t last, F f) const {
    // The cards sort by kind first: the kinds asked for are one run of them.
    auto it = std::lower_bound(cards_.begin(), cards_.end(), Key{first, INT16_MIN},
                               [](const Card& c, const Key& k) { return c.key < k; });
    for (; it != cards_.end() && it->key.first <= last; ++it) {
        // Only cards marked answered produce samples.
        if (!it->state.answered)
            continue;
        char number[8];
        // Seven bytes hold any int16, such as "-32768", and leave the eighth for the closing
        // quote.
        char* end = std::to_chars(number, number + sizeof number - 1, it->key.second).ptr;
        *end++ = '"';
        f(it->key, it->state,
          CardLabels{(*cardLabels_)[it->key.first],
                     std::string_view(number, static_cast<std::size_t>(end - number))});
    }
}

void FrameMetrics::sample(ExpositionWriter& w, std::string_view name, double value) const {
    w.sample(name, frameLabels_, value);
}

void FrameMetrics::sample(ExpositionWriter& w, std::string_view name,
                          std::initializer_list<std::pair<std::string_view, std::string_view>> more,
                          double value) const {
    w.sample(name, frameLabels_, more, value);
}

// Every family of a frame, in the order they are written: one table, so that several
// frames' samples of a family can be written together under its one HELP and TYPE.
enum class FrameMetrics::Family : int {
    LinkUp,
    LinkState,
    Commands,
    Timeouts,
    Reconnects,
    RoundTrip,
    PollRound,
    LastPollRound,
    FrameInfo,
    ControllerState,
    ControllerTemperature,
    SyncReference,
    Alarms,
    CardOnline,
    CardInfo,
    CardLastSeen,
    CardTemperature,
    CardRail,
    CardErrors,
    SupplyVolts,
    SupplyAmperes,
    SupplyWatts,
    FramePower,
    FanOk,
    SupplyFanVolts,
    FanControllerActive,
};

namespace {

struct FamilyText {
    const char* name;
    const char* type;
    const char* help;
};

// Name, type and help for each Family, in its order.
constexpr FamilyText kFamilies[] = {
    {"tessivar_link_up", "gauge",
     "1 while the link to the frame controller is connected, 0 otherwise."},
    {"tessivar_link_state", "gauge", "The link's state: 1 for the state it is in."},
    {"tessivar_commands_total", "counter", "Command lines sent to the frame controller."},
    {"tessivar_command_timeouts_total", "counter",
     "Commands the frame controller answered nothing to."},
    {"tessivar_reconnects_total", "counter", "Times the link came back after it was lost."},
    {"tessivar_command_round_trip_seconds", "histogram",
     "Time from a command line going out to its reply, for answered commands."},
    {"tessivar_poll_round_seconds", "gauge",
     "How long the poll cycle's last completed round took, every card and frame-wide step "
     "once."},
    {"tessivar_last_poll_round_timestamp_seconds", "gauge",
     "When the poll cycle last completed a round, in seconds since 1970."},
    {"tessivar_frame_info", "gauge",
     "The frame's type as the controller names it: its code and its words."},
    {"tessivar_controller_state", "gauge",
     "The frame controller's state as it last answered: 1 for that state, 0 for the others."},
    {"tessivar_controller_temperature_celsius", "gauge",
     "The frame controller's own temperature as it last reported it."},
    {"tessivar_sync_reference_state", "gauge",
     "A sync reference's state as the frame controller last stated it: 1 for that state."},
    {"tessivar_alarms", "gauge", "Alarms the frame controller lists, by group."},
    {"tessivar_card_online", "gauge", "1 while the card answers its status command."},
    {"tessivar_card_info", "gauge",
     "The card's subtype and firmware revision, as labels, as it last answered."},
    {"tessivar_card_last_seen_timestamp_seconds", "gauge",
     "When the card last answered its status command, in seconds since 1970."},
    {"tessivar_card_temperature_celsius", "gauge", "The card's temperature, while it answers."},
    {"tessivar_card_rail_ok", "gauge",
     "1 while a supply rail the card carries is good, 0 when it is bad; only while the card "
     "answers."},
    {"tessivar_card_errors_total", "counter",
     "Communication errors the card counted, never going down when the frame clears them."},
    {"tessivar_supply_volts", "gauge", "A power supply's output voltage, while it answers."},
    {"tessivar_supply_amperes", "gauge", "A power supply's output current, while it answers."},
    {"tessivar_supply_watts", "gauge", "A power supply's output power, while it answers."},
    {"tessivar_frame_power_watts", "gauge",
     "The frame's overall power: the sum over the supplies that answer."},
    {"tessivar_fan_ok", "gauge",
     "1 while a fan of a fan controller runs, 0 when failed; only while the controller "
     "answers."},
    {"tessivar_supply_fan_volts", "gauge",
     "The voltage of a power supply's fan 1 or 2 (0 for a stopped fan); only while the supply "
     "answers."},
    {"tessivar_fan_controller_active", "gauge",
     "1 while the fan controller is active; only while it answers."},
};

// Fan labels are numbered from 1, so index 0 is written as "1".
const std::string kFanNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

// Fans past the table get their text in spare, and the returned view lasts only until spare is
// next used.
std::string_view fanNumber(std::size_t fan, std::string& spare) {
    if (fan < std::size(kFanNumbers))
        return kFanNumbers[fan];
    spare = std::to_string(fan + 1);
    return spare;
}

} // namespace

std::string FrameMetrics::exposition() const {
    return exposition({this});
}

// expected sets the writer's starting capacity. An empty frame list gives empty text, not even the
// headers.
std::string FrameMetrics::exposition(const std::vector<const FrameMetrics*>& frames,
                                     std::size_t expected) {
    if (frames.empty())
        return {};
    ExpositionWriter w(expected);
    for (std::size_t f = 0; f < familyCount(); ++f) {
        writeFamilyHead(f, w);
        for (const FrameMetrics* frame : frames)
            frame->writeFamily(f, w);
    }
    return w.take();
}

std::size_t FrameMetrics::familyCount() {
    return std::size(kFamilies);
}

void FrameMetrics::writeFamilyHead(std::size_t family, ExpositionWriter& w) {
    w.family(kFamilies[family].name, kFamilies[family].type, kFamilies[family].help);
}

void FrameMetrics::writeFamily(std::size_t family, ExpositionWriter& w) const {
    // Family numbers out of range write nothing.
    if (family < familyCount())
        write(static_cast<Family>(family), w);
}

void FrameMetrics::write(Family family, ExpositionWriter& w) const {
    const char* const name = kFamilies[static_cast<int>(family)].name;
    // With no link status yet, the link reads as Opening.
    const LinkState state = link_ ? link_->state : LinkState::Opening;
    std::string spare;
    switch (family) {
    case Family::LinkUp:
        sample(w, name, state == LinkState::Connected ? 1 : 0);
        return;
    case Family::LinkState:
        for (const char* s : kStates)
            sample(w, name, {{"state", s}}, linkStateText(state) == std::string_view(s) ? 1 : 0);
        return;
    case Family::Commands:
        sample(w, name, static_cast<double>(stats_.commands));
        return;
    case Family::Timeouts:
        sample(w, name, static_cast<double>(stats_.unanswered));
        return;
    case Family::Reconnects:
        sample(w, name, static_cast<double>(stats_.reconnects));
        return;
    case Family::RoundTrip: {
        std::uint64_t cumulative = 0;
        const std::string bucket = std::string(name) + "_bucket";
        // Buckets are cumulative: counts {2,3} give le=bound0 2 and le=bound1 5. The last bucket,
        // added after the bounded ones, counts only toward +Inf, and _count equals the +Inf total.
        for (std::size_t i = 0; i < LinkStats::kBounds.size(); ++i) {
            cumulative += stats_.buckets[i];
            sample(w, bucket, {{"le", formatSampleValue(LinkStats::kBounds[i])}},
                   static_cast<double>(cumulative));
        }
        cumulative += stats_.buckets.back();
        sample(w, bucket, {{"le", "+Inf"}}, static_cast<double>(cumulative));
        sample(w, std::string(name) + "_sum", stats_.seconds);
        sample(w, std::string(name) + "_count", static_cast<double>(cumulative));
        return;
    }
    case Family::PollRound:
        // Nothing is written until a round has completed. The timestamp below follows the same
        // rule.
        if (roundSeconds_)
            sample(w, name, *roundSeconds_);
        return;
    case Family::LastPollRound:
        if (roundSeconds_)
            sample(w, name, roundEndedAt_);
        return;
    case Family::FrameInfo:
        if (frameType_)
            sample(w, name, {{"type", frameType_->first}, {"description", frameType_->second}}, 1);
        return;
    case Family::ControllerState:
        // Nothing is written until a controller state event has been seen. After that, all four
        // series appear, including "unknown".
        if (!controllerState_.empty())
            for (const char* named : kControllerSeries)
                sample(w, name, {{"state", named}}, controllerState_ == named ? 1 : 0);
        return;
    case Family::ControllerTemperature:
        if (controllerTemperature_)
            sample(w, name, *controllerTemperature_);
        return;
    case Family::SyncReference:
        // References are numbered from 1. Each reported reference gets three series, all 0 when
        // its words match none.
        for (std::size_t s = 0; s < sync_.size(); ++s) {
            if (!sync_[s])
                continue;
            const std::string said = syncStateOf(*sync_[s]);
            const std::string reference = std::to_string(s + 1);
            for (const char* stateName : {"OK", "BAD", "NO SYNC"})
                sample(w, name, {{"reference", reference}, {"state", stateName}},
                       said == stateName ? 1 : 0);
        }
        return;
    case Family::Alarms:
        if (alarmText_) {
            // The stored text is parsed again on every write.
            const AlarmWrites alarms = parseAlarms(*alarmText_);
            sample(w, name, {{"group", "overtemp"}}, alarmCount(alarms.overtemp));
            sample(w, name, {{"group", "power"}}, alarmCount(alarms.power));
            sample(w, name, {{"group", "fan"}}, alarmCount(alarms.fan));
        }
        return;
    case Family::CardOnline:
        eachCard(kFirstKind, kLastKind, [&](const Key&, const CardState& c, const CardLabels& l) {
            w.sample(name, l.kind, l.number, {}, c.online ? 1 : 0);
        });
        return;
    case Family::CardInfo:
        eachCard(kFirstKind, kLastKind, [&](const Key&, const CardState& c, const CardLabels& l) {
            w.sample(name, l.kind, l.number, {{"subtype", c.subType}, {"firmware", c.firmware}}, 1);
        });
        return;
    case Family::CardLastSeen:
        eachCard(kFirstKind, kLastKind, [&](const Key&, const CardState& c, const CardLabels& l) {
            w.sample(name, l.kind, l.number, {}, c.lastSeen);
        });
        return;
    case Family::CardTemperature:
        eachCard(kFirstKind, kLastKind,
                 [&](const Key& key, const CardState& c, const CardLabels& l) {
                     // Output option cards are never given a temperature series.
                     if (c.online && key.first != kOutputOption)
                         w.sample(name, l.kind, l.number, {}, c.temperature);
                 });
        return;
    case Family::CardRail:
        eachCard(kFirstKind, kLastKind, [&](const Key&, const CardState& c, const CardLabels& l) {
            // A rail is written only if the card carries it and answers now.
            for (Rail rail : kRails)
                if (c.online && (c.railsCarried & rail))
                    w.sample(name, l.kind, l.number, {{"rail", railName(rail)}},
                             (c.railsOk & rail) ? 1 : 0);
        });
        return;
    case Family::CardErrors:
        eachCard(kFirstKind, kLastKind, [&](const Key& key, const CardState&, const CardLabels& l) {
            // A card's error counter is written whenever it exists, even while the card is silent.
            if (const ErrorCount* e = errorsOf(key))
                w.sample(name, l.kind, l.number, {}, static_cast<double>(e->counted));
        });
        return;
    case Family::SupplyVolts:
    case Family::SupplyAmperes:
    case Family::SupplyWatts:
        eachCard(kPowerSupply, kPowerSupply,
                 [&](const Key&, const CardState& c, const CardLabels& l) {
                     if (!c.online || !c.supplyRead)
                         return;
                     const double volts = c.supply[0];
                     const double amperes = c.supply[1];
                     // Watts are volts times amperes, so 12 V at 20 A gives 240.
                     const double value = family == Family::SupplyVolts     ? volts
                                          : family == Family::SupplyAmperes ? amperes
                                                                            : volts * amperes;
                     w.sample(name, l.kind, l.number, {}, value);
                 });
        return;
    case Family::FramePower: {
        double watts = 0;
        // Walks every card, including unanswered ones. Only supply keys ever set supplyRead, and
        // only those that answer now are summed.
        for (const Card& card : cards_) {
            const CardState& c = card.state;
            if (c.online && c.supplyRead)
                watts += static_cast<double>(c.supply[0]) * static_cast<double>(c.supply[1]);
        }
        sample(w, name, watts);
        return;
    }
    case Family::FanOk:
        eachCard(kFanController, kFanController,
                 [&](const Key&, const CardState& c, const CardLabels& l) {
                     // Written only while the controller answers, one series per kept fan, with
                     // labels from 1.
                     for (std::size_t fan = 0; c.online && fan < c.fanCount; ++fan)
                         w.sample(name, l.kind, l.number, {{"fan", fanNumber(fan, spare)}},
                                  (c.fansOk >> fan) & 1U ? 1 : 0);
                 });
        return;
    // A supply's fan is judged by its voltage, as the console judges it: 0 V is a stopped fan.
    case Family::SupplyFanVolts:
        eachCard(kPowerSupply, kPowerSupply,
                 [&](const Key&, const CardState& c, const CardLabels& l) {
                     // supply[2] and supply[3] hold fan 1 and fan 2 voltages, as take stores them.
                     for (std::size_t fan = 0; c.online && c.supplyRead && fan < 2; ++fan)
                         w.sample(name, l.kind, l.number, {{"fan", fanNumber(fan, spare)}},
                                  static_cast<double>(c.supply[2 + fan]));
                 });
        return;
    case Family::FanControllerActive:
        eachCard(kFanController, kFanController,
                 [&](const Key&, const CardState& c, const CardLabels& l) {
                     // Written only once a reading of the active flag exists and the controller
                     // answers now.
                     if (c.online && c.activeRead)
                         w.sample(name, l.kind, l.number, {}, c.active ? 1 : 0);
                 });
        return;
    }
}

} // namespace tessivar
