/*
 * Turns the poll cycle's events and the console's own notes into timestamped history entries in a
 * bounded deque. Each event kind is mapped by pollEvent to a category and tree node, then goes
 * through add, which stamps the clock's time, and keep, which numbers it, drops the oldest past
 * capacity and calls every listener. Alarm events also keep the last power and fan alarm lines, so
 * only lines new since the previous alarm text get their own per-supply entry. Entries from
 * another frame's history enter through adopt and are renumbered in arrival order.
 */
#include "monitor/clsEventRecorder.h"

#include "link/modUtilities.h"
#include "model/AlarmText.h"
#include "monitor/CardNames.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

namespace tessivar {

namespace {

// An alarm line names its supply "PWR n": that supply's tree node, or nothing.
std::pair<std::string, std::string> supplyOf(const std::string& line) {
    const std::size_t at = line.find("PWR");
    if (at == std::string::npos)
        return {};
    // The number is read after the first "PWR" only; the range check keeps the cast to int16 from
    // overflowing, and a line with no usable number gives an empty pair, so its entry has no card.
    const std::optional<double> n = leadingNumber(trimSpaces(line.substr(at + 3)));
    if (!n || *n < 1 || *n > 32767)
        return {};
    const auto number = static_cast<std::int16_t>(std::nearbyint(*n));
    // 4 is the power supply category, the same one the poll cycle uses for supplies.
    return {*redrawNodeKey(4, number), *redrawNodeText(4, number)};
}

// No heading keeps the previous lines, a heading that is not red clears them, and a red heading
// with lines replaces them.
std::vector<std::string> shownRows(const AlarmGroupWrite& group, std::vector<std::string> kept) {
    // A heading with no line under it names no supply: the lines listed before stay listed.
    if (!group.led || (*group.led == kRed && group.rows.empty()))
        return kept;
    if (*group.led != kRed)
        return {};
    return group.rows;
}

} // namespace

std::string eventCategoryText(EventCategory category) {
    switch (category) {
    case EventCategory::Card:
        return "Card";
    case EventCategory::Errors:
        return "Errors";
    case EventCategory::Controller:
        return "Controller";
    case EventCategory::Alarm:
        return "Alarm";
    case EventCategory::PowerAlarm:
        return "Power alarm";
    case EventCategory::FanAlarm:
        return "Fan alarm";
    case EventCategory::Link:
        return "Link";
    case EventCategory::Fault:
        return "Fault";
    case EventCategory::Frame:
        return "Frame";
    case EventCategory::Acknowledged:
        return "Acknowledged";
    case EventCategory::Switch:
        return "Switch";
    }
    return {};
}

// Runs of blanks without a line break are copied as they are. A run holding a line break becomes
// one space, or nothing at the start or end of the text. For example, "A \r\n B\n" becomes "A B".
std::string oneLine(const std::string& text) {
    static constexpr const char* kBlank = " \t\r\n";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::string_view(kBlank).find(text[i]) == std::string_view::npos) {
            out += text[i++];
            continue;
        }
        std::size_t end = text.find_first_not_of(kBlank, i);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view run(text.data() + i, end - i);
        if (run.find_first_of("\r\n") == std::string_view::npos)
            out += run;
        else if (!out.empty() && end < text.size())
            out += ' ';
        i = end;
    }
    return out;
}

clsEventRecorder::clsEventRecorder(IClock& clock, std::size_t capacity)
    : clock_(clock), capacity_(std::max<std::size_t>(capacity, 1)) {}

void clsEventRecorder::pollEvent(const PollEvent& event) {
    switch (event.kind) {
    case PollEvent::Kind::CardOffline:
    case PollEvent::Kind::CardOnline:
    case PollEvent::Kind::NewErrors: {
        const auto key = redrawNodeKey(event.treeCategory, event.card);
        const auto text = redrawNodeText(event.treeCategory, event.card);
        // Only CardOffline sets the offline flag; CardOnline and NewErrors entries never ask for a
        // desktop notification.
        add(event.kind == PollEvent::Kind::NewErrors ? EventCategory::Errors : EventCategory::Card,
            key.value_or(std::string()), text.value_or(std::string()), event.text,
            event.kind == PollEvent::Kind::CardOffline);
        break;
    }
    case PollEvent::Kind::ControllerState:
        add(EventCategory::Controller, {}, {}, oneLine(event.text));
        break;
    case PollEvent::Kind::Alarm:
        addAlarm(event);
        break;
    case PollEvent::Kind::LinkLost:
    case PollEvent::Kind::LinkBack:
        // The reason is a box's text and may hold its line breaks.
        add(EventCategory::Link, {}, {}, oneLine(event.text),
            event.kind == PollEvent::Kind::LinkLost);
        break;
    case PollEvent::Kind::Fault:
        add(EventCategory::Fault, event.cardKey, event.cardText, oneLine(event.text));
        break;
    case PollEvent::Kind::Frame:
        add(EventCategory::Frame, {}, {}, oneLine(event.text));
        break;
    case PollEvent::Kind::Switch:
        add(EventCategory::Switch, {}, {}, oneLine(event.text), false, event.switched);
        break;
    }
}

// The alarm text as a whole, then one entry per power or fan alarm line that was not there
// before, against its supply, so the history can be filtered by supply.
void clsEventRecorder::addAlarm(const PollEvent& event) {
    // The whole alarm text is recorded first, and its per-supply lines follow it in the history.
    add(EventCategory::Alarm, {}, {}, oneLine(event.text));
    const AlarmWrites now = parseAlarms(event.raw);
    std::vector<std::string> power = shownRows(now.power, powerAlarms_);
    std::vector<std::string> fan = shownRows(now.fan, fanAlarms_);
    for (const auto& [lines, before, category] :
         {std::tuple{&power, &powerAlarms_, EventCategory::PowerAlarm},
          std::tuple{&fan, &fanAlarms_, EventCategory::FanAlarm}}) {
        for (const std::string& line : *lines) {
            // A line that was in the previous alarm text is not news. Because the stored lists are
            // replaced afterwards, a line that vanishes and later returns is recorded again.
            if (std::find(before->begin(), before->end(), line) != before->end())
                continue;
            auto [key, card] = supplyOf(line);
            add(category, std::move(key), std::move(card), oneLine(line));
        }
    }
    powerAlarms_ = std::move(power);
    fanAlarms_ = std::move(fan);
}

void clsEventRecorder::note(EventCategory category, std::string cardKey, std::string card,
                            std::string text) {
    add(category, std::move(cardKey), std::move(card), oneLine(text));
}

void clsEventRecorder::add(EventCategory category, std::string cardKey, std::string card,
                           std::string text, bool offline, std::optional<SwitchRecord> switched) {
    EventEntry entry;
    entry.at = clock_.localNow();
    entry.category = category;
    entry.cardKey = std::move(cardKey);
    entry.card = std::move(card);
    entry.text = std::move(text);
    entry.offline = offline;
    entry.switched = std::move(switched);
    keep(std::move(entry));
}

void clsEventRecorder::adopt(const EventEntry& entry, std::string frame) {
    // The copy keeps the caller's entry unchanged; keep then replaces its sequence with this
    // recorder's own number.
    EventEntry copy = entry;
    copy.frame = std::move(frame);
    keep(std::move(copy));
}

void clsEventRecorder::keep(EventEntry entry) {
    // Numbers rise by exactly 1 per kept entry and only the front is ever dropped, so the kept
    // sequences are contiguous, which bySequence relies on.
    entry.sequence = nextSequence_++;
    entries_.push_back(std::move(entry));
    if (entries_.size() > capacity_)
        entries_.pop_front();
    // A listener may unsubscribe itself; walk a copy of the ids.
    std::vector<int> ids;
    for (const auto& [id, listener] : listeners_)
        ids.push_back(id);
    for (int id : ids)
        if (auto it = listeners_.find(id); it != listeners_.end())
            it->second(entries_.back());
}

const EventEntry* clsEventRecorder::bySequence(std::uint64_t sequence) const {
    if (entries_.empty() || sequence < entries_.front().sequence ||
        sequence > entries_.back().sequence)
        return nullptr;
    // Contiguity turns the lookup into an index: if the front holds 5, sequence 7 is at index 2.
    return &entries_[static_cast<std::size_t>(sequence - entries_.front().sequence)];
}

std::uint64_t clsEventRecorder::firstSequence() const {
    // With nothing kept, the next number to be assigned is returned, so a reader that asks for
    // entries from here on misses nothing.
    return entries_.empty() ? nextSequence_ : entries_.front().sequence;
}

int clsEventRecorder::subscribe(Listener listener) {
    // Ids start at 1 and are never reused, so an id from an earlier subscribe can't remove a later
    // listener.
    const int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void clsEventRecorder::unsubscribe(int id) {
    // Erasing an unknown id, or the same id twice, changes nothing.
    listeners_.erase(id);
}

} // namespace tessivar
