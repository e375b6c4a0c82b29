/*
 * Lets another thread cut short a wait on a device: fire sets a flag and adds to an eventfd
 * counter, making its descriptor readable, and pollReadable sleeps on the device and that
 * descriptor together.
 */
#include "platform/LinkWake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tessivar {

LinkWake::LinkWake() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

LinkWake::~LinkWake() {
    if (fd_ >= 0)
        ::close(fd_);
}

void LinkWake::fire() {
    fired_.store(true, std::memory_order_release);
    if (fd_ < 0)
        return;
    const std::uint64_t one = 1;
    // A full counter is already readable: nothing is lost when the write fails.
    [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

bool pollReadable(int deviceFd, const LinkWake* wake, int timeoutMs) {
    pollfd fds[2] = {{deviceFd, POLLIN, 0}, {wake ? wake->descriptor() : -1, POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    if (::poll(fds, count, timeoutMs) <= 0)
        return false;
    // A wake alone returns false; a device hangup or error counts as readable, so the caller's
    // read meets it.
    return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

} // namespace tessivar
