/*
 * Keeps frames in a map keyed by the number each was added under, and events in one bounded deque,
 * all behind one mutex. Publications reach a frame only while its number is still in the map;
 * readers copy names, shared pointers or events under the lock and sort after releasing it.
 */
#include "service/PublishedState.h"

#include <algorithm>

namespace tessivar::service {

PublishedState::PublishedState(std::size_t eventCapacity, MonitorIdentity identity)
    : identity_(std::move(identity)), capacity_(std::max<std::size_t>(eventCapacity, 1)) {}

PublishedState::FrameId PublishedState::addFrame(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Numbers are never reused: a frame added again under an old name gets a new one, so the old
    // frame's late publications miss it.
    const FrameId id = nextFrame_++;
    // operator[] creates the entry with a default link and no metrics.
    frames_[id].name = name;
    return id;
}

void PublishedState::removeFrame(FrameId frame) {
    std::lock_guard lock(mutex_);
    frames_.erase(frame);
}

void PublishedState::publishMetrics(FrameId frame, std::shared_ptr<const FrameMetrics> metrics) {
    std::lock_guard lock(mutex_);
    const auto it = frames_.find(frame);
    if (it == frames_.end())
        return;
    it->second.metrics = std::move(metrics);
}

void PublishedState::publishLink(FrameId frame, const LinkStatus& status) {
    std::lock_guard lock(mutex_);
    if (const auto it = frames_.find(frame); it != frames_.end())
        it->second.link = status;
}

std::uint64_t PublishedState::publishEvent(FrameId frame, WallTime at, std::string category,
                                           std::string card, std::string text) {
    std::lock_guard lock(mutex_);
    const auto it = frames_.find(frame);
    if (it == frames_.end())
        return 0;
    MonitorEvent event;
    // Only kept events are numbered, starting at 1, so 0 is free to mean a dropped one.
    event.sequence = nextSequence_++;
    event.at = at;
    event.frame = it->second.name;
    event.category = std::move(category);
    event.card = std::move(card);
    event.text = std::move(text);
    events_.push_back(std::move(event));
    // With capacity 3 and sequences 1 to 3 kept, event 4 pushes out 1, leaving 2 to 4.
    if (events_.size() > capacity_)
        events_.pop_front();
    return events_.back().sequence;
}

std::vector<std::shared_ptr<const FrameMetrics>> PublishedState::metricsSnapshot() const {
    std::vector<std::pair<std::string, std::shared_ptr<const FrameMetrics>>> taken;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, f] : frames_)
            if (f.metrics)
                taken.emplace_back(f.name, f.metrics);
    }
    // Sorted after the lock is released; the stable sort keeps frames of one name in the order
    // they were added, since the map iterates by number.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<const FrameMetrics>> frames;
    frames.reserve(taken.size());
    for (auto& [name, metrics] : taken)
        frames.push_back(std::move(metrics));
    return frames;
}

std::string PublishedState::metrics() const {
    const auto frames = metricsSnapshot();
    std::vector<const FrameMetrics*> written;
    for (const auto& f : frames)
        written.push_back(f.get());
    return FrameMetrics::exposition(written);
}

std::vector<PublishedState::FrameLink> PublishedState::links() const {
    std::vector<FrameLink> out;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, f] : frames_)
            out.push_back({f.name, f.link});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const FrameLink& a, const FrameLink& b) { return a.frame < b.frame; });
    return out;
}

std::optional<LinkStatus> PublishedState::link(const std::string& frame) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, f] : frames_)
        if (f.name == frame)
            return f.link;
    return std::nullopt;
}

bool PublishedState::knowsFrame(const std::string& frame) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, f] : frames_)
        if (f.name == frame)
            return true;
    // A removed frame stays known while one of its events is still in the history.
    return std::any_of(events_.begin(), events_.end(),
                       [&frame](const MonitorEvent& e) { return e.frame == frame; });
}

PublishedState::EventPage
PublishedState::eventsAfter(std::uint64_t since, std::size_t limit,
                            const std::optional<std::string>& frame) const {
    EventPage page;
    std::lock_guard lock(mutex_);
    if (events_.empty() || since >= events_.back().sequence)
        return page;
    // Sequence numbers run without gaps in what is kept, so the first one wanted is found by
    // its distance from the front.
    const std::uint64_t front = events_.front().sequence;
    // Example: kept sequences 5 to 9 and since 7 give first = 3, the slot holding 8; since 2,
    // older than anything kept, starts at the front.
    const std::size_t first = since < front ? 0 : static_cast<std::size_t>(since - front + 1);
    auto it = events_.begin() + static_cast<std::ptrdiff_t>(first);
    for (; it != events_.end(); ++it) {
        if (frame && it->frame != *frame)
            continue;
        // limit counts only events that pass the frame filter, and more is set only on finding one
        // more match, so limit 0 returns no events, with more true when any match exists.
        if (page.events.size() == limit) {
            page.more = true;
            break;
        }
        page.events.push_back(*it);
    }
    return page;
}

} // namespace tessivar::service
