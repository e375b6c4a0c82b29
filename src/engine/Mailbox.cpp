#include "engine/Mailbox.h"

namespace tessivar::engine {

void Mailbox::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (shut_)
        return;
    const bool wake = queue_.empty();
    queue_.push_back(std::move(work));
    // One wake-up per batch: a drain takes everything queued by then. It is posted under the
    // lock: the wake-up reads this mailbox, and the drain that takes this work, and whatever
    // follows it (the engine's mailbox is deleted on its own thread once the thread ends),
    // then comes after that read through the lock, where Qt's own event queue orders it with
    // a mutex no thread checker sees. Posting an event calls nothing that takes this lock.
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
    for (auto& work : now) {
        // The work that shuts the box may be the last that is allowed to touch what posted
        // it: the engine's teardown is, and its owner may be gone the moment it has run.
        {
            std::lock_guard lock(mutex_);
            if (shut_)
                return;
        }
        work();
    }
}

} // namespace tessivar::engine
