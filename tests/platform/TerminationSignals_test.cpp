#include "platform/TerminationSignals.h"

#include "platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tessivar {
namespace {

struct Taken {
    int signalNumber;
    QThread* thread;
};

class TerminationSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureQtApplication(); }

    // Runs the event loop until `count` signals were handed over, or the time passed.
    static void runUntil(const std::vector<Taken>& taken, std::size_t count, int limitMs = 2000) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (taken.size() >= count)
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }

    static void watch(TerminationSignals& watcher, std::vector<Taken>& taken) {
        QObject::connect(&watcher, &TerminationSignals::received, &watcher, [&taken](int n) {
            taken.push_back({n, QThread::currentThread()});
        });
    }
};

// The handler does nothing but note the signal: the receiver runs later, from the event loop of
// the thread that made the object, whichever thread the kernel chose for the handler.
TEST_F(TerminationSignalsTest, SignalsReachTheEventLoopNotTheHandler) {
    TerminationSignals watcher;
    std::vector<Taken> taken;
    watch(watcher, taken);

    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(taken.empty()) << "the receiver ran inside the signal handler";
    runUntil(taken, 1);
    ASSERT_EQ(taken.size(), 1U);
    EXPECT_EQ(taken[0].signalNumber, SIGTERM);
    EXPECT_EQ(taken[0].thread, QThread::currentThread());

    // Ctrl+C, taken by another thread (raise() signals the calling thread).
    std::thread other([] { std::raise(SIGINT); });
    other.join();
    EXPECT_EQ(taken.size(), 1U);
    runUntil(taken, 2);
    ASSERT_EQ(taken.size(), 2U);
    EXPECT_EQ(taken[1].signalNumber, SIGINT);
    EXPECT_EQ(taken[1].thread, QThread::currentThread());
}

// The program is not ended by the default action while the object lives, and whatever was
// in place before it is back once it has gone: a later signal must not write to a closed pipe
// (or worse, to a descriptor that reuses its number).
TEST_F(TerminationSignalsTest, EarlierDispositionsReturnWhenItGoes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction savedTerm {
    }, savedInt{};
    ASSERT_EQ(::sigaction(SIGTERM, &ignore, &savedTerm), 0);
    ASSERT_EQ(::sigaction(SIGINT, &ignore, &savedInt), 0);
    {
        TerminationSignals watcher;
        struct sigaction now {};
        ::sigaction(SIGTERM, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_IGN);
        EXPECT_NE(now.sa_handler, SIG_DFL);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    // Ignored again: nothing happens, and nothing may crash.
    EXPECT_EQ(std::raise(SIGTERM), 0);
    ::sigaction(SIGTERM, &savedTerm, nullptr);
    ::sigaction(SIGINT, &savedInt, nullptr);
}

// A service's reload comes as SIGHUP, only to a watcher that asked for it: the console keeps
// the default (a closed terminal ends it).
TEST_F(TerminationSignalsTest, HangupIsTakenOnlyWhenAskedFor) {
    struct sigaction before {};
    ::sigaction(SIGHUP, nullptr, &before);
    {
        TerminationSignals console;
        struct sigaction now {};
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, before.sa_handler);
    }
    {
        TerminationSignals service(nullptr, true);
        std::vector<Taken> taken;
        watch(service, taken);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        runUntil(taken, 1);
        ASSERT_EQ(taken.size(), 1U);
        EXPECT_EQ(taken[0].signalNumber, SIGHUP);
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// One handler per process: a second object would take the first one's signals away.
TEST_F(TerminationSignalsTest, OneWatcherAtATime) {
    auto first = std::make_unique<TerminationSignals>();
    EXPECT_THROW(TerminationSignals second, std::runtime_error);
    first.reset();
    // Once the first has gone, a new one works.
    TerminationSignals again;
    std::vector<Taken> taken;
    watch(again, taken);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    runUntil(taken, 1);
    ASSERT_EQ(taken.size(), 1U);
    EXPECT_EQ(taken[0].signalNumber, SIGTERM);
}

// Signals that arrive together are each handed over, and a receiver that destroys the
// watcher stops the rest from being delivered to a dead object.
TEST_F(TerminationSignalsTest, SeveralSignalsAndAReceiverThatEndsTheWatcher) {
    auto watcher = std::make_unique<TerminationSignals>();
    std::vector<Taken> taken;
    QObject::connect(watcher.get(), &TerminationSignals::received, watcher.get(), [&](int n) {
        taken.push_back({n, QThread::currentThread()});
        if (taken.size() == 2)
            watcher.reset();
    });
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(std::raise(SIGTERM), 0);
    // A third would come at once with the other two: a short wait is enough to see it does not.
    runUntil(taken, 3, 300);
    EXPECT_EQ(taken.size(), 2U);
    EXPECT_EQ(watcher, nullptr);
}

} // namespace
} // namespace tessivar
