#pragma once
// What the headless monitor shows the outside: each frame's metrics and link state, and one
// event history for them all. The monitor's own thread writes it as the frame engines tell
// what changed; the HTTP threads read it. A read takes what it needs under the lock and never
// waits for a frame: a scrape costs the same whether the controllers answer or not.
//
// A frame is added when the monitor starts watching it and removed when it stops: from then
// its series and its state are gone at once, while its events stay in the history. What a
// frame's view still publishes after its removal (its engine ending) is dropped, also when a
// frame of the same name has been added meanwhile, since each frame is known by the number
// it was added under.
//
// The metrics are handed over as a snapshot (which shares the cards that did not change with
// the monitor's own copy) and written out as text only when a scrape asks: a poll step changes
// a card or two several times a second, while a scrape comes every few seconds. No text is
// kept between scrapes: a facility's is megabytes, and every frame changes between two
// scrapes anyway.

#include "common/Clock.h"
#include "link/LinkSupervisor.h"
#include "monitor/FrameMetrics.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessivar::service {

using WallTime = std::chrono::system_clock::time_point;

// What this monitor is: its build, and a run chosen at random when it starts, so a client
// that reads the events by their numbers sees the numbers start again after a restart.
struct MonitorIdentity {
    std::string version;
    std::string revision;
    std::string run;
    // This build, with a new run.
    static MonitorIdentity thisRun();
};

struct MonitorEvent {
    // Counts from 1 over the run, across every frame; entries dropped at the cap leave a gap
    // at the front.
    std::uint64_t sequence = 0;
    WallTime at;
    // The frame the event is of.
    std::string frame;
    // "Card", "Errors", "Controller", "Alarm", "Power alarm", "Fan alarm", "Link", "Notice".
    std::string category;
    // The card as the tree names it ("Output 3"); empty for frame-wide events.
    std::string card;
    std::string text;
};

class PublishedState {
public:
    static constexpr std::size_t kDefaultEventCapacity = 10000;
    // A frame as the state knows it: the number it was added under.
    using FrameId = std::uint64_t;

    explicit PublishedState(std::size_t eventCapacity = kDefaultEventCapacity,
                            MonitorIdentity identity = MonitorIdentity::thisRun());

    const MonitorIdentity& identity() const { return identity_; }

    // A frame to tell of, named as its series and events are labelled; its link is
    // connecting and it has no series until its metrics are published.
    FrameId addFrame(const std::string& name);
    // Its series and state go; its events stay.
    void removeFrame(FrameId frame);

    // A copy that the monitor's thread no longer touches.
    void publishMetrics(FrameId frame, std::shared_ptr<const FrameMetrics> metrics);
    void publishLink(FrameId frame, const LinkStatus& status);
    // Numbers the event and keeps it; returns its sequence number (0 when the frame has been
    // removed and the event dropped).
    std::uint64_t publishEvent(FrameId frame, WallTime at, std::string category, std::string card,
                               std::string text);

    // The exposition of every frame's metrics as last published, each family once, the
    // frames in the order of their names (empty before the first).
    std::string metrics() const;
    // The frames' metrics as last published, in the order of their names: what a scrape
    // writes out, a piece at a time, while the monitor's thread goes on publishing.
    std::vector<std::shared_ptr<const FrameMetrics>> metricsSnapshot() const;

    struct FrameLink {
        std::string frame;
        LinkStatus link;
    };
    // Every frame's link, in the order of their names.
    std::vector<FrameLink> links() const;
    // One frame's link; nothing when no frame has that name.
    std::optional<LinkStatus> link(const std::string& frame) const;
    // Whether a frame has that name now, or had events that are still kept.
    bool knowsFrame(const std::string& frame) const;

    struct EventPage {
        // Oldest first.
        std::vector<MonitorEvent> events;
        // More events follow the last one given.
        bool more = false;
    };
    // The events numbered after since, at most limit of them; of one frame only when named.
    EventPage eventsAfter(std::uint64_t since, std::size_t limit,
                          const std::optional<std::string>& frame = std::nullopt) const;

private:
    struct Frame {
        std::string name;
        LinkStatus link;
        std::shared_ptr<const FrameMetrics> metrics;
    };

    const MonitorIdentity identity_;
    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::map<FrameId, Frame> frames_;
    FrameId nextFrame_ = 1;
    std::deque<MonitorEvent> events_;
    std::uint64_t nextSequence_ = 1;
};

} // namespace tessivar::service
