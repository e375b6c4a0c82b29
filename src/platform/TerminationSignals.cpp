#include "platform/TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace tessivar {

namespace {

// The pipe's write end as the handler sees it; -1 while no object is alive. A lock-free
// atomic is safe to read inside a handler.
std::atomic<int> handlerFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onTerminationSignal(int signalNumber) {
    const int saved = errno;
    const int fd = handlerFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a wake-up for the event loop: nothing is lost.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void install(int signalNumber, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Other threads' reads and waits go on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, previous);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent, bool hangup)
    : QObject(parent), hangup_(hangup) {
    int fds[2];
    // Non-blocking on both ends: the handler must never wait on a full pipe, and the drain
    // must stop when it is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for the termination signals");
    int expected = -1;
    if (!handlerFd.compare_exchange_strong(expected, fds[1])) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::runtime_error("the termination signals are watched already");
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    install(SIGTERM, &previousTerm_);
    install(SIGINT, &previousInt_);
    if (hangup_)
        install(SIGHUP, &previousHup_);
}

TerminationSignals::~TerminationSignals() {
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
    if (hangup_)
        ::sigaction(SIGHUP, &previousHup_, nullptr);
    // With the old dispositions back only a handler already under way on another thread can
    // still hold the descriptor; this object lives as long as the program, so that is the
    // program's own end.
    handlerFd.store(-1);
    delete notifier_;
    ::close(readFd_);
    ::close(writeFd_);
}

void TerminationSignals::drain() {
    std::vector<int> taken;
    unsigned char bytes[16];
    for (ssize_t n; (n = ::read(readFd_, bytes, sizeof bytes)) > 0;)
        taken.insert(taken.end(), bytes, bytes + n);
    // A receiver may end the program or destroy this object.
    const QPointer<TerminationSignals> alive(this);
    for (int signalNumber : taken) {
        if (!alive)
            return;
        emit received(signalNumber);
    }
}

} // namespace tessivar
