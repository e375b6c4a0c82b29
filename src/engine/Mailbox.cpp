#include "engine/Mailbox.h"

namespace tessivar::engine {

void Mailbox::post(std::function<void()> work) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (shut_)
            return;
        wake = queue_.empty();
        queue_.push_back(std::move(work));
    }
    // One wake-up per batch: a drain takes everything queued by then.
    if (wake)
        QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

void Mailbox::shut() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    shut_ = true;
    dropped.swap(queue_);
}

void Mailbox::drain() {
    // Work posted while this runs finds the queue empty and wakes another drain, so timers
    // get their turn between batches.
    std::deque<std::function<void()>> now;
    {
        std::lock_guard lock(mutex_);
        now.swap(queue_);
    }
    for (auto& work : now)
        work();
}

} // namespace tessivar::engine
