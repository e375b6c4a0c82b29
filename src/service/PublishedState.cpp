#include "service/PublishedState.h"

#include <algorithm>

namespace tessivar::service {

PublishedState::PublishedState(std::size_t eventCapacity, MonitorIdentity identity)
    : identity_(std::move(identity)), capacity_(std::max<std::size_t>(eventCapacity, 1)) {}

void PublishedState::publishMetrics(std::shared_ptr<const FrameMetrics> metrics) {
    std::lock_guard lock(mutex_);
    metrics_ = std::move(metrics);
    ++metricsVersion_;
}

void PublishedState::publishLink(const LinkStatus& status) {
    std::lock_guard lock(mutex_);
    link_ = status;
}

std::uint64_t PublishedState::publishEvent(WallTime at, std::string category, std::string card,
                                           std::string text) {
    std::lock_guard lock(mutex_);
    MonitorEvent event;
    event.sequence = nextSequence_++;
    event.at = at;
    event.category = std::move(category);
    event.card = std::move(card);
    event.text = std::move(text);
    events_.push_back(std::move(event));
    if (events_.size() > capacity_)
        events_.pop_front();
    return events_.back().sequence;
}

std::shared_ptr<const std::string> PublishedState::metrics() const {
    std::shared_ptr<const FrameMetrics> source;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(mutex_);
        if (!metrics_ || writtenVersion_ == metricsVersion_)
            return written_;
        source = metrics_;
        version = metricsVersion_;
    }
    // Written outside the lock: the monitor's thread may publish meanwhile, and another
    // reader may write the same version too, which costs time but nothing else.
    auto text = std::make_shared<const std::string>(source->exposition());
    std::lock_guard lock(mutex_);
    if (version > writtenVersion_) {
        written_ = text;
        writtenVersion_ = version;
    }
    return text;
}

LinkStatus PublishedState::link() const {
    std::lock_guard lock(mutex_);
    return link_;
}

PublishedState::EventPage PublishedState::eventsAfter(std::uint64_t since,
                                                      std::size_t limit) const {
    EventPage page;
    std::lock_guard lock(mutex_);
    if (events_.empty() || since >= events_.back().sequence)
        return page;
    // Sequence numbers run without gaps in what is kept, so the first one wanted is found by
    // its distance from the front.
    const std::uint64_t front = events_.front().sequence;
    const std::size_t first = since < front ? 0 : static_cast<std::size_t>(since - front + 1);
    const std::size_t end = std::min(events_.size(), first + limit);
    page.events.assign(events_.begin() + static_cast<std::ptrdiff_t>(first),
                       events_.begin() + static_cast<std::ptrdiff_t>(end));
    page.more = end < events_.size();
    return page;
}

} // namespace tessivar::service
