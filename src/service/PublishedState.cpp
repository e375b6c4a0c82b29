#include "service/PublishedState.h"

#include <algorithm>

namespace tessivar::service {

PublishedState::PublishedState(std::size_t eventCapacity, MonitorIdentity identity)
    : identity_(std::move(identity)), capacity_(std::max<std::size_t>(eventCapacity, 1)) {}

PublishedState::FrameId PublishedState::addFrame(const std::string& name) {
    std::lock_guard lock(mutex_);
    const FrameId id = nextFrame_++;
    frames_[id].name = name;
    ++generation_;
    return id;
}

void PublishedState::removeFrame(FrameId frame) {
    std::lock_guard lock(mutex_);
    if (frames_.erase(frame) != 0)
        ++generation_;
}

void PublishedState::publishMetrics(FrameId frame, std::shared_ptr<const FrameMetrics> metrics) {
    std::lock_guard lock(mutex_);
    const auto it = frames_.find(frame);
    if (it == frames_.end())
        return;
    it->second.metrics = std::move(metrics);
    ++it->second.version;
    ++generation_;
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
    event.sequence = nextSequence_++;
    event.at = at;
    event.frame = it->second.name;
    event.category = std::move(category);
    event.card = std::move(card);
    event.text = std::move(text);
    events_.push_back(std::move(event));
    if (events_.size() > capacity_)
        events_.pop_front();
    return events_.back().sequence;
}

std::shared_ptr<const std::string> PublishedState::metrics() const {
    struct Part {
        FrameId id;
        std::string name;
        std::shared_ptr<const FrameMetrics> source;
        std::uint64_t version;
        std::shared_ptr<const ExpositionWriter> written;
    };
    std::vector<Part> parts;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (mergedGeneration_ == generation_)
            return merged_;
        generation = generation_;
        for (const auto& [id, f] : frames_)
            if (f.metrics)
                parts.push_back({id, f.name, f.metrics, f.version,
                                 f.writtenVersion == f.version ? f.written : nullptr});
    }
    // Written outside the lock: the monitor's thread may publish meanwhile, and another
    // reader may write the same versions too, which costs time but nothing else. Only the
    // frames that changed since their text was last written are written again.
    for (Part& part : parts)
        if (!part.written)
            part.written = std::make_shared<const ExpositionWriter>(part.source->write());
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return a.name != b.name ? a.name < b.name : a.id < b.id;
    });
    std::vector<const ExpositionWriter*> writers;
    writers.reserve(parts.size());
    for (const Part& part : parts)
        writers.push_back(part.written.get());
    auto text = std::make_shared<const std::string>(mergeExpositions(writers));

    std::lock_guard lock(mutex_);
    for (const Part& part : parts) {
        const auto it = frames_.find(part.id);
        if (it != frames_.end() && part.version > it->second.writtenVersion) {
            it->second.written = part.written;
            it->second.writtenVersion = part.version;
        }
    }
    if (generation > mergedGeneration_) {
        merged_ = text;
        mergedGeneration_ = generation;
    }
    return text;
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
    const std::size_t first = since < front ? 0 : static_cast<std::size_t>(since - front + 1);
    auto it = events_.begin() + static_cast<std::ptrdiff_t>(first);
    for (; it != events_.end(); ++it) {
        if (frame && it->frame != *frame)
            continue;
        if (page.events.size() == limit) {
            page.more = true;
            break;
        }
        page.events.push_back(*it);
    }
    return page;
}

} // namespace tessivar::service
