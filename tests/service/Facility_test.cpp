// Several frames watched by one monitor, against simulated frames on loopback: what one frame
// does stays that frame's, a frame that is silent or cannot be reached holds none of the
// others' polling, a reload starts and ends frames without touching the others, the service
// manager hears one voice for them all, and every engine must be alive for a keep-alive.

#include "link/ComSelect.h"
#include "service/RunningFacility.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using testing::RunningFacility;

std::size_t countOf(const std::vector<sim::LoggedCommand>& log, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(
        log.begin(), log.end(), [&](const auto& c) { return c.command.rfind(prefix, 0) == 0; }));
}

bool hasNote(const std::vector<std::string>& notes, const std::string& prefix) {
    return std::any_of(notes.begin(), notes.end(),
                       [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
}

// A port that takes connections and never says a word: a connection attempt to it waits for
// the controller's prompt as long as it is let.
class MuteListener {
public:
    MuteListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no listener");
        port_ = ntohs(address.sin_port);
    }
    ~MuteListener() { ::close(fd_); }
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// An offline card in frame b is frame b's series and event; frames a and c export what they
// exported before and tell nothing.
TEST(Facility, AnOfflineCardInOneFrameChangesOnlyThatFrame) {
    RunningFacility run({"demo.json", "demo.json", "demo.json"}, RunningFacility::stepped());
    ASSERT_TRUE(run.start(run.frames({0, 1, 2})));
    const std::vector<std::string> all{"a", "b", "c"};
    ASSERT_TRUE(run.tickUntil(all, [&] {
        return std::all_of(all.begin(), all.end(), [&](const std::string& f) {
            return run.cardSeries("tessivar_card_online", f, "output", 3) == "1";
        });
    }));
    // The demo frame's own faults come in their time in every frame; the cards' events are
    // what a card going offline tells.
    const auto before = [&](const std::string& f) {
        const auto events = run.events(f);
        return std::make_pair(run.samplesOf(f, "tessivar_card_online"),
                              std::count_if(events.begin(), events.end(),
                                            [](const auto& e) { return e.category == "Card"; }));
    };
    const auto a = before("a");
    const auto c = before("c");

    ASSERT_EQ(run.sims().control(1, "offline output 3"), "OK");
    ASSERT_TRUE(run.tickUntil(
        all, [&] { return run.cardSeries("tessivar_card_online", "b", "output", 3) == "0"; }));
    // Every card of the other frames has been polled since.
    for (int round = 0; round < 60; ++round)
        for (const auto& f : all)
            run.tick(f);
    EXPECT_EQ(before("a"), a);
    EXPECT_EQ(before("c"), c);
    const auto events = run.events("b");
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const service::MonitorEvent& e) {
        return e.text == "OUTPUT 3 has gone OFFLINE." && e.frame == "b" && e.card == "Output 3";
    }));
    const auto everyEvent = run.published.eventsAfter(0, 100000).events;
    EXPECT_EQ(std::count_if(everyEvent.begin(), everyEvent.end(),
                            [](const auto& e) { return e.text == "OUTPUT 3 has gone OFFLINE."; }),
              1);
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "a", "output", 3), "1");
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "c", "output", 3), "1");
}

// Frame c falls silent, frame d never answers its connection at all and frame e answers every
// command 300 ms late, while frames a and b poll at their tick: no command of theirs comes
// later than a tick and 75 ms after the one before, though c's engine waits out its silent
// commands, d's its connection attempt and e's its long inventory.
TEST(Facility, ASilentOrUnreachableFrameHoldsNoOtherFramesPolling) {
    RunningFacility run({"small.json", "small.json", "small.json", "small.json"},
                        RunningFacility::retrying(true, [](int, bool) { return 50ms; }));
    // Closed first: d's attempt then fails, and its engine can end with the others.
    MuteListener mute;
    ASSERT_EQ(run.sims().control(3, "delay 300"), "OK");
    auto watched = run.frames({0, 1, 2});
    watched.push_back(RunningFacility::telnetFrame("d", mute.port()));
    watched.push_back(RunningFacility::telnetFrame("e", run.sims().telnetPort(3)));
    run.facility->start(watched);
    for (const char* f : {"a", "b", "c"})
        ASSERT_TRUE(run.waitRead(f)) << f;
    // Polling has settled into its tick.
    QTest::qWait(500);
    ASSERT_EQ(run.sims().control(2, "silent on"), "OK");
    const double from = run.commandLog(0).back().seconds;
    QTest::qWait(3000);
    // c's engine spent the time waiting on commands the controller did not answer, d's on a
    // controller that never prompted, e's on its inventory, a command every 300 ms.
    const auto silent = run.commandLog(2);
    EXPECT_LE(std::count_if(silent.begin(), silent.end(),
                            [from](const auto& c) { return c.seconds >= from; }),
              2);
    EXPECT_FALSE(run.facility->frame("d")->isConnected());
    EXPECT_FALSE(run.facility->frame("e")->isConnected()) << "e's inventory was still under way";
    const auto slow = run.commandLog(3);
    EXPECT_GT(std::count_if(slow.begin(), slow.end(),
                            [from](const auto& c) { return c.seconds >= from; }),
              3);

    const double tick = kTelnetPollInterval / 1000.0;
    for (std::size_t index : {0, 1}) {
        const auto log = run.commandLog(index);
        std::vector<double> times;
        for (const auto& c : log)
            if (c.seconds >= from)
                times.push_back(c.seconds);
        ASSERT_GT(times.size(), 10U) << RunningFacility::nameOf(index) << " polled";
        // Each command comes a whole number of ticks after the one before (two at most: a
        // step may have nothing to send; the reads of a round's end come at once), within
        // 75 ms: a busy machine's timers slip that much, while a wait on e's 300 ms replies
        // would put a command 100 ms off its tick.
        for (std::size_t i = 1; i < times.size(); ++i) {
            const double gap = times[i] - times[i - 1];
            const double ticks = std::round(gap / tick);
            EXPECT_LE(ticks, 2) << RunningFacility::nameOf(index) << ": " << gap * 1000
                                << " ms without a command";
            EXPECT_LE(std::abs(gap - ticks * tick), 0.075)
                << RunningFacility::nameOf(index) << ": a command " << gap * 1000
                << " ms after the one before";
        }
    }
}

// A reload with frame c gone, frame d new and frame b's settings changed: c ends with its
// close sequence and its series go at once, d starts, b is watched anew, and a keeps its
// engine, its link and its counters and reads its cards again.
TEST(Facility, AReloadStartsNewFramesEndsGoneOnesAndLeavesTheOthers) {
    RunningFacility run({"small.json", "small.json", "small.json", "small.json"},
                        RunningFacility::stepped());
    ASSERT_TRUE(run.start(run.frames({0, 1, 2})));
    const std::vector<std::string> all{"a", "b", "c"};
    for (int step = 0; step < 5; ++step)
        for (const auto& f : all)
            run.tick(f);
    service::FrameMonitor* a = run.facility->frame("a");
    const std::string commandsOfA = run.series("tessivar_commands_total{frame=\"a\"}");
    const auto rollCallsOfA = countOf(run.commandLog(0), "RC I");

    auto next = run.frames({0, 1, 3});
    // b's settings changed: it keeps a status log now.
    next[1].settings->write("Monitor", "DetailLog", "status.log");
    next[1].values[{"Monitor", "DetailLog"}] = "status.log";
    run.facility->reload(next);

    // c is gone from the endpoint at once, and its engine ends by itself.
    EXPECT_EQ(run.series("tessivar_link_up{frame=\"c\"}"), "absent");
    EXPECT_FALSE(run.published.link("c"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.facility->endingFrames() == 0; }, 10000));
    ASSERT_FALSE(run.commandLog(2).empty());
    EXPECT_EQ(run.commandLog(2).back().command, std::string(1, '\x16')) << "c's close sequence";
    EXPECT_EQ(run.facility->frameNames(), (std::vector<std::string>{"a", "b", "d"}));

    ASSERT_TRUE(run.waitRead("d"));
    ASSERT_TRUE(run.waitRead("b"));
    EXPECT_EQ(run.logsSoFar().end() !=
                  std::find(run.logsSoFar().begin(), run.logsSoFar().end(),
                            "frame \"b\": its settings changed; it is watched anew"),
              true);
    // a: the same engine, never reconnected, its counters going on from where they were,
    // and its cards read again.
    EXPECT_EQ(run.facility->frame("a"), a);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return countOf(run.commandLog(0), "RC I") > rollCallsOfA; }, 30000));
    run.tick("a");
    EXPECT_EQ(run.series("tessivar_reconnects_total{frame=\"a\"}"), "0");
    EXPECT_GT(std::stod(run.series("tessivar_commands_total{frame=\"a\"}")),
              std::stod(commandsOfA));
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "a", "output", 2), "1");
    // The reload is over once the frames that stayed have read their cards.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto notes = run.notesSoFar();
            const auto reloading = std::find(notes.begin(), notes.end(), "RELOADING=1");
            return reloading != notes.end() &&
                   std::find(reloading, notes.end(), "READY=1") != notes.end();
        },
        30000));
}

// A reload whose frames could not be read changes no frame: each reads its cards again.
TEST(Facility, AReloadThatCouldNotReadTheFramesLeavesThemAndReadsTheirCards) {
    RunningFacility run({"small.json", "small.json"}, RunningFacility::stepped());
    ASSERT_TRUE(run.start(run.frames({0, 1})));
    const auto before = run.facility->frameNames();
    const auto rollCalls = countOf(run.commandLog(1), "RC I");
    run.facility->reload(std::nullopt);
    EXPECT_EQ(run.facility->frameNames(), before);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return countOf(run.commandLog(1), "RC I") > rollCalls; }, 30000));
}

// The service manager hears the monitor, not each frame: READY once every frame is reached or
// being tried again, the frames' states counted in one STATUS line, and the end.
TEST(Facility, TheServiceManagerHearsOneVoiceForEveryFrame) {
    RunningFacility run({"small.json", "small.json"},
                        RunningFacility::retrying(false, [](int, bool) { return 1h; }));
    auto watched = run.frames({0, 1});
    // A port nothing listens on: the attempt fails at once and is tried again in an hour.
    const std::uint16_t closed = [] {
        MuteListener gone;
        return gone.port();
    }();
    watched.push_back(RunningFacility::telnetFrame("x", closed));
    run.facility->start(watched);
    ASSERT_TRUE(run.waitRead("a"));
    ASSERT_TRUE(run.waitRead("b"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return run.facility->frame("x")->failedConnects() == 1; }, 30000));
    auto notes = run.notesSoFar();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "READY=1"), 1)
        << ::testing::PrintToString(notes);
    const auto lastStatus = [&notes] {
        return *std::find_if(notes.rbegin(), notes.rend(),
                             [](const std::string& n) { return n.rfind("STATUS=", 0) == 0; });
    };
    EXPECT_EQ(lastStatus(), "STATUS=3 frames: 2 connected, 1 not reached (x: frame not reached; "
                            "trying again in 3600 s (attempt 2))")
        << ::testing::PrintToString(notes);
    EXPECT_FALSE(hasNote(notes, "STATUS=link connected")) << "no frame speaks for the monitor";

    ASSERT_EQ(run.sims().control(1, "silent on"), "OK");
    ASSERT_TRUE(run.tickUntil({"b"}, [&] {
        return run.published.link("b").value_or(LinkStatus{}).state == LinkState::Lost;
    }));
    notes = run.notesSoFar();
    EXPECT_EQ(lastStatus().rfind("STATUS=3 frames: 1 connected, 1 not reached, 1 lost (b: link "
                                 "lost",
                                 0),
              0U)
        << lastStatus();

    EXPECT_TRUE(run.facility->shutdown(2000ms));
    EXPECT_EQ(run.notesSoFar().back(), "STOPPING=1");
}

// The keep-alive proves every engine alive: while one frame's engine is held, none goes out.
TEST(Facility, AKeepAliveNeedsEveryFramesEngine) {
    // Before the facility: its engines keep answering keep-alives until it has gone.
    std::atomic<int> beats{0};
    RunningFacility run({"small.json", "small.json"}, RunningFacility::stepped());
    ASSERT_TRUE(run.start(run.frames({0, 1})));
    run.facility->keepEnginesAlive(10ms, [&beats] { ++beats; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return beats.load() >= 3; }, 10000));

    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    std::atomic<bool> holding{false};
    run.monitor("b").engine().toEngine([held, &holding](engine::FrameWorker&) {
        holding = true;
        held.wait();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding.load(); }, 10000));
    QTest::qWait(50); // one already under way may still land
    const int whileHeld = beats.load();
    QTest::qWait(300);
    EXPECT_EQ(beats.load(), whileHeld) << "a keep-alive went out while b's engine was held";
    release.set_value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return beats.load() > whileHeld; }, 10000));
}

// Each frame remembers the slots that have held a card in a file of its own, keyed by its
// link: two frames on one host at two ports are two files.
TEST(Facility, EachFrameRemembersItsCardsInAFileOfItsOwn) {
    testing::TempDir state;
    {
        RunningFacility run({"small.json", "demo.json"},
                            RunningFacility::stepped(state.path().string()));
        ASSERT_TRUE(run.start(run.frames({0, 1})));
        const auto expected = [&](std::size_t index) {
            return "telnet-127.0.0.1-" + std::to_string(run.sims().telnetPort(index)) + ".cards";
        };
        std::vector<std::string> want{expected(0), expected(1)};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(state.names(), want);
        std::ifstream small(state.file(expected(0)));
        std::ifstream demo(state.file(expected(1)));
        const std::string smallText{std::istreambuf_iterator<char>(small), {}};
        const std::string demoText{std::istreambuf_iterator<char>(demo), {}};
        EXPECT_FALSE(smallText.empty());
        EXPECT_NE(smallText, demoText) << "each file holds its own frame's cards";
    }
}

} // namespace
} // namespace tessivar
