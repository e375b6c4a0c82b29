#pragma once
// Wakes a port that is sleeping on its device for a reply, from any thread: the program is
// ending and the command waiting now is abandoned. Once fired it stays fired, so every later
// wait returns at once as well.

#include <atomic>

namespace tessivar {

class LinkWake {
public:
    LinkWake();
    ~LinkWake();
    LinkWake(const LinkWake&) = delete;
    LinkWake& operator=(const LinkWake&) = delete;

    // Thread-safe.
    void fire();
    // The descriptor a port polls beside its own; readable once fired. -1 when the system
    // gave none (the waits then simply run their time).
    int descriptor() const { return fd_; }
    bool fired() const { return fired_.load(std::memory_order_acquire); }

private:
    int fd_ = -1;
    std::atomic<bool> fired_{false};
};

// Polls the device's descriptor and, when given, the wake: true when the device is readable,
// false when the time ran out or the wake fired.
bool pollReadable(int deviceFd, const LinkWake* wake, int timeoutMs);

} // namespace tessivar
