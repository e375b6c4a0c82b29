#pragma once
// How the two threads hand each other work: a queue under a lock, drained by the receiving
// thread's event loop. Only a wake-up travels through Qt's event queue; the work itself
// goes through the lock, so each handover is an ordering that a thread checker sees too.
// Work runs in the order it was posted, ahead of the receiving thread's next timer.

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace tessivar::engine {

class Mailbox : public QObject {
    Q_OBJECT
public:
    explicit Mailbox(QObject* parent = nullptr) : QObject(parent) {}

    // Any thread.
    void post(std::function<void()> work);
    // Work posted from now on is dropped; what is queued is thrown away unrun, also what is
    // queued behind the work that shuts it in the batch being drained.
    void shut();

public slots:
    // The receiving thread: runs everything queued, oldest first.
    void drain();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool shut_ = false;
};

} // namespace tessivar::engine
