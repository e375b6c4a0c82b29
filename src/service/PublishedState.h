#pragma once
// What the headless monitor shows the outside: the frame's metrics, the link's state and the
// event history. The monitor's own thread writes it as the frame engine tells what changed;
// the HTTP threads read it. A read takes what it needs under the lock and never waits for the
// frame: a scrape costs the same whether the controller answers or not.
//
// The metrics are handed over as a copy and written out as text by the first reader after
// each publication: a poll step changes a card or two several times a second, while a scrape
// comes every few seconds, so the text of a whole frame is made only when someone reads it.

#include "common/Clock.h"
#include "link/LinkSupervisor.h"
#include "monitor/FrameMetrics.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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
    // Counts from 1 over the run; entries dropped at the cap leave a gap at the front.
    std::uint64_t sequence = 0;
    WallTime at;
    // "Card", "Errors", "Controller", "Alarm", "Power alarm", "Fan alarm", "Link", "Notice".
    std::string category;
    // The card as the tree names it ("Output 3"); empty for frame-wide events.
    std::string card;
    std::string text;
};

class PublishedState {
public:
    static constexpr std::size_t kDefaultEventCapacity = 10000;

    explicit PublishedState(std::size_t eventCapacity = kDefaultEventCapacity,
                            MonitorIdentity identity = MonitorIdentity::thisRun());

    const MonitorIdentity& identity() const { return identity_; }

    // A copy that the monitor's thread no longer touches.
    void publishMetrics(std::shared_ptr<const FrameMetrics> metrics);
    void publishLink(const LinkStatus& status);
    // Numbers the event and keeps it; returns its sequence number.
    std::uint64_t publishEvent(WallTime at, std::string category, std::string card,
                               std::string text);

    // The exposition of the metrics last published (empty before the first).
    std::shared_ptr<const std::string> metrics() const;
    LinkStatus link() const;

    struct EventPage {
        // Oldest first.
        std::vector<MonitorEvent> events;
        // More events follow the last one given.
        bool more = false;
    };
    // The events numbered after since, at most limit of them.
    EventPage eventsAfter(std::uint64_t since, std::size_t limit) const;

private:
    const MonitorIdentity identity_;
    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::shared_ptr<const FrameMetrics> metrics_;
    std::uint64_t metricsVersion_ = 0;
    // The exposition written for a version of the metrics, for the readers that follow.
    mutable std::shared_ptr<const std::string> written_ = std::make_shared<const std::string>();
    mutable std::uint64_t writtenVersion_ = 0;
    LinkStatus link_;
    std::deque<MonitorEvent> events_;
    std::uint64_t nextSequence_ = 1;
};

} // namespace tessivar::service
