#pragma once
// The event history: every event the poll cycle reports, kept in memory whether or not file
// logging is on, newest 100 000 at most. It listens to the cycle as an observer, so the
// cycle's boxes, log lines and tree colours are untouched by it.

#include "common/Clock.h"
#include "monitor/MonitorPorts.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

enum class EventCategory {
    Card,
    Errors,
    Controller,
    Alarm,
    PowerAlarm,
    FanAlarm,
    Link,
    Fault,
    Frame,
    Acknowledged, // the operator took an alert off the panel
    Switch,       // a switch or a write the console sent to the frame
};

inline constexpr EventCategory kEventCategories[] = {
    EventCategory::Card,         EventCategory::Errors,     EventCategory::Controller,
    EventCategory::Alarm,        EventCategory::PowerAlarm, EventCategory::FanAlarm,
    EventCategory::Link,         EventCategory::Fault,      EventCategory::Frame,
    EventCategory::Acknowledged, EventCategory::Switch,
};

// "Card", "Errors", "Controller", "Alarm", "Power alarm", "Fan alarm", "Link", "Fault",
// "Frame", "Acknowledged", "Switch".
std::string eventCategoryText(EventCategory category);

struct EventEntry {
    // Counts from 1 over the whole run; entries dropped at the cap leave a gap at the front.
    std::uint64_t sequence = 0;
    LocalDateTime at;
    EventCategory category = EventCategory::Card;
    // The tree node of the card ("OC3", "Output 3"); both empty for frame-wide events.
    std::string cardKey;
    std::string card;
    std::string text;
    // A card or fan controller that stopped answering: worth a desktop notification.
    bool offline = false;
    // Switch: the switch as the window noted it.
    std::optional<SwitchRecord> switched{};
    // The frame's label in a console that watches several; empty in a frame's own history.
    std::string frame;
};

class clsEventRecorder : public IPollObserver {
public:
    static constexpr std::size_t kDefaultCapacity = 100000;
    using Listener = std::function<void(const EventEntry&)>;

    explicit clsEventRecorder(IClock& clock, std::size_t capacity = kDefaultCapacity);

    void pollEvent(const PollEvent& event) override;
    void cardPolled(const clsQuorvelBoard&, std::int16_t, std::int16_t) override {}
    // What the console found itself rather than the poll cycle: a fault starting or ending,
    // a connection that could not be made. cardKey and card as the tree names the card.
    void note(EventCategory category, std::string cardKey, std::string card, std::string text);
    // An entry of a frame's own history, kept here with the frame's label: the console's
    // history of several frames, numbered in the order they arrived.
    void adopt(const EventEntry& entry, std::string frame);

    std::size_t size() const { return entries_.size(); }
    std::size_t capacity() const { return capacity_; }
    // Kept entries, oldest first; their sequence numbers run without gaps.
    const std::deque<EventEntry>& entries() const { return entries_; }
    // nullptr when the entry was dropped at the cap or never existed.
    const EventEntry* bySequence(std::uint64_t sequence) const;
    // The sequence number of the oldest kept entry (the next one's when none is kept).
    std::uint64_t firstSequence() const;

    // Called after each new entry (and after the oldest was dropped, if it was).
    int subscribe(Listener listener);
    void unsubscribe(int id);

private:
    void add(EventCategory category, std::string cardKey, std::string card, std::string text,
             bool offline = false, std::optional<SwitchRecord> switched = std::nullopt);
    void addAlarm(const PollEvent& event);
    void keep(EventEntry entry);

    IClock& clock_;
    std::size_t capacity_;
    std::deque<EventEntry> entries_;
    std::uint64_t nextSequence_ = 1;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
    // The power and fan alarm lines of the last alarm text, to tell which ones are new.
    std::vector<std::string> powerAlarms_;
    std::vector<std::string> fanAlarms_;
};

// A text as one line: each run of white space that holds a line break becomes one space.
std::string oneLine(const std::string& text);

} // namespace tessivar
