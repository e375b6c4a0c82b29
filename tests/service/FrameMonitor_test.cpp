// The headless monitor against the simulated frame: what the poll cycle finds becomes the
// published series and events, boxes are answered without switching anything, a frame that
// is not there yet is tried again, and the end sends the close sequence.

#include "service/RunningMonitor.h"
#include "support/FaultDrills.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using service::LogLevel;
using testing::RunningMonitor;

const service::MonitorEvent* findEvent(const std::vector<service::MonitorEvent>& events,
                                       const std::string& text) {
    for (const auto& e : events)
        if (e.text == text)
            return &e;
    return nullptr;
}

TEST(FrameMonitor, ACardTakenOfflineIsItsSeriesAndAnEventUntilItAnswersAgain) {
    RunningMonitor run;
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.series("tessivar_link_up{frame=\"studio A\"}"), "1");
    EXPECT_EQ(run.link().state, LinkState::Connected);
    ASSERT_TRUE(run.tickUntil(
        [&] { return run.cardSeries("tessivar_card_errors_total", "output", 2) == "5"; }));
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "output", 2), "1");
    EXPECT_EQ(run.cardSeries("tessivar_card_temperature_celsius", "input", 2), "52");

    ASSERT_EQ(run.drill("offline output 2"), "OK");
    ASSERT_TRUE(
        run.tickUntil([&] { return run.cardSeries("tessivar_card_online", "output", 2) == "0"; }));
    // The last count stays: it is the online series that tells. A temperature it did not
    // read is none.
    EXPECT_EQ(run.cardSeries("tessivar_card_errors_total", "output", 2), "5");
    EXPECT_EQ(run.cardSeries("tessivar_card_temperature_celsius", "output", 2), "absent");
    const auto offline = run.events();
    const service::MonitorEvent* gone = findEvent(offline, "OUTPUT 2 has gone OFFLINE.");
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->category, "Card");
    EXPECT_EQ(gone->card, "Output 2");
    // The alert in "notify" mode adds a log line, not a second event.
    EXPECT_EQ(std::count_if(offline.begin(), offline.end(),
                            [](const auto& e) { return e.card == "Output 2"; }),
              1);
    EXPECT_TRUE(run.hasLog(LogLevel::Warning, "Output 2: OUTPUT 2 has gone OFFLINE."));
    EXPECT_TRUE(run.hasLog(LogLevel::Warning, "alert: Output 2"));

    ASSERT_EQ(run.drill("online output 2"), "OK");
    ASSERT_TRUE(
        run.tickUntil([&] { return run.cardSeries("tessivar_card_online", "output", 2) == "1"; }));
    const auto back = run.events();
    const service::MonitorEvent* online = findEvent(back, "OUTPUT 2 has gone ONLINE.");
    ASSERT_NE(online, nullptr);
    EXPECT_GT(online->sequence, findEvent(back, "OUTPUT 2 has gone OFFLINE.")->sequence);
}

// The poll cycle's rounds as the engine tells them: how long the last took and when it ended.
TEST(FrameMonitor, ThePollRoundsAreTimedAsTheyComplete) {
    RunningMonitor run;
    ASSERT_TRUE(run.start());
    const std::string seconds = "tessivar_poll_round_seconds{frame=\"studio A\"}";
    const std::string ended = "tessivar_last_poll_round_timestamp_seconds{frame=\"studio A\"}";
    EXPECT_EQ(run.series(seconds), "absent");
    ASSERT_TRUE(run.tickUntil([&] { return run.series(seconds) != "absent"; }));
    EXPECT_GE(std::stod(run.series(seconds)), 0.0);
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(std::stod(run.series(ended)), now, 60.0);
}

// The log files are the console's, turned on by the settings instead of a window.
TEST(FrameMonitor, TheLogFilesTheSettingsNameAreWritten) {
    RunningMonitor run;
    run.store.write("Monitor", "SimpleLog", "events.log");
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.drill("offline output 2"), "OK");
    ASSERT_TRUE(
        run.tickUntil([&] { return run.cardSeries("tessivar_card_online", "output", 2) == "0"; }));
    const auto log = run.files.readText(run.files.directory + "/events.log");
    ASSERT_TRUE(log.has_value());
    EXPECT_NE(log->find("OUTPUT 2 has gone OFFLINE."), std::string::npos) << *log;
}

// The connection's takeover question has nobody to answer it: "No" is taken, the event says
// so, and the controller never hears the takeover command.
TEST(FrameMonitor, AControllerThatIsNotActiveIsWatchedAndNeverMadeActive) {
    RunningMonitor run;
    const std::uint16_t port = run.startFrame();
    ASSERT_EQ(run.drill("state STANDBY"), "OK");
    run.connectTo(port);
    ASSERT_TRUE(run.waitConnected());

    const auto events = run.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().category, "Notice");
    EXPECT_EQ(events.front().text,
              "Box answered No (no operator): The connected controller is not active.  Do you "
              "want to make it active?");
    for (const auto& c : run.commandLog())
        EXPECT_NE(c.command.rfind("DT", 0), 0U) << "the takeover went out";
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "input", 2), "1");
}

// Nothing listens yet: each attempt fails, is logged and tried again; once the frame is up
// the next attempt connects.
TEST(FrameMonitor, AFrameThatIsNotThereYetIsTriedAgainUntilItAnswers) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const auto port = static_cast<std::uint16_t>(probe.serverPort());
    probe.close();

    std::vector<int> asked;
    RunningMonitor run("small.json", [&asked](int attempt, bool) {
        asked.push_back(attempt);
        return 20ms;
    });
    run.connectTo(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.monitor->failedConnects() >= 2; }, 30000));
    EXPECT_FALSE(run.monitor->isConnected());
    EXPECT_EQ(run.link().state, LinkState::Opening);
    EXPECT_TRUE(run.hasLog(LogLevel::Warning, "could not connect to the frame"));
    // The failure the console would show in a box is in the history.
    const auto events = run.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().category, "Notice");

    ASSERT_EQ(run.startFrame(port), port);
    ASSERT_TRUE(run.waitConnected());
    EXPECT_EQ(run.link().state, LinkState::Connected);
    EXPECT_EQ(asked.front(), 1);
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
}

// The controller asks for the code again at every attempt: that is one event for the outage,
// and the attempts are told as refused so they come ever less often.
TEST(FrameMonitor, ARefusedAccessCodeIsOneEventAndIsTriedLessAndLessOften) {
    std::vector<bool> refused;
    RunningMonitor run("small.json", [&refused](int, bool wasRefused) {
        refused.push_back(wasRefused);
        return 20ms;
    });
    run.connectTo(run.startFrame(0, "1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.monitor->failedConnects() >= 4; }, 30000));
    EXPECT_FALSE(run.monitor->isConnected());
    EXPECT_EQ(std::count(refused.begin(), refused.end(), true), static_cast<long>(refused.size()));
    const auto events = run.events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_NE(events.front().text.find("The access code was refused."), std::string::npos)
        << events.front().text;
    EXPECT_TRUE(run.hasLog(LogLevel::Warning, "the frame refused the access code"));
}

// What the service manager hears: ready once the frame is reached, the link's state, a reload
// that reads the frame again between RELOADING and READY, and the end.
TEST(FrameMonitor, TheServiceManagerIsToldReadyTheLinkAReloadAndTheEnd) {
    RunningMonitor run;
    ASSERT_TRUE(run.start());
    auto notes = run.notesSoFar();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "READY=1"), 1)
        << ::testing::PrintToString(notes);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "STATUS=link connected"), notes.end())
        << ::testing::PrintToString(notes);

    const auto rollCalls = [&run] {
        const auto log = run.commandLog();
        return std::count_if(log.begin(), log.end(),
                             [](const auto& c) { return c.command.rfind("RC I", 0) == 0; });
    };
    const auto before = rollCalls();
    run.monitor->reload();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto now = run.notesSoFar();
            return std::count(now.begin(), now.end(), "READY=1") == 2;
        },
        30000));
    notes = run.notesSoFar();
    const auto reloading = std::find(notes.begin(), notes.end(), "RELOADING=1");
    ASSERT_NE(reloading, notes.end());
    EXPECT_NE(std::find(reloading, notes.end(), "READY=1"), notes.end());
    EXPECT_GT(rollCalls(), before) << "the reload did not read the frame again";

    EXPECT_TRUE(run.monitor->shutdown(1000ms));
    EXPECT_EQ(run.notesSoFar().back(), "STOPPING=1");
}

TEST(FrameMonitor, AFrameNotThereYetIsReadyAsBeingTriedAndAReloadTriesItAtOnce) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const auto port = static_cast<std::uint16_t>(probe.serverPort());
    probe.close();
    RunningMonitor run("small.json", [](int, bool) { return 1h; });
    run.connectTo(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.monitor->failedConnects() == 1; }, 30000));
    const auto notes = run.notesSoFar();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "READY=1"), notes.end());
    EXPECT_EQ(notes.back(), "READY=1") << ::testing::PrintToString(notes);
    EXPECT_NE(std::find_if(notes.begin(), notes.end(),
                           [](const std::string& n) {
                               return n.rfind("STATUS=frame not reached; trying again in 3600 s",
                                              0) == 0;
                           }),
              notes.end())
        << ::testing::PrintToString(notes);

    // The hour's wait is not waited: the reload tries now, and finds the frame.
    ASSERT_EQ(run.startFrame(port), port);
    run.monitor->reload();
    ASSERT_TRUE(run.waitConnected());
}

// The keep-alive is answered on the engine's own thread, and not at all while the engine is
// held: a hung engine goes quiet and the service manager restarts the monitor.
TEST(FrameMonitor, KeepAlivesComeFromTheEngineThreadAndStopWhileItIsHeld) {
    // Before the monitor: its engine thread keeps calling in until the monitor has gone.
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    RunningMonitor run;
    ASSERT_TRUE(run.start());
    const auto count = [&] {
        std::lock_guard lock(mutex);
        return threads.size();
    };
    run.monitor->keepEngineAlive(10ms, [&] {
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() >= 3; }, 10000));
    {
        std::lock_guard lock(mutex);
        for (const auto& id : threads)
            EXPECT_NE(id, std::this_thread::get_id());
    }

    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    std::atomic<bool> holding{false};
    run.monitor->engine().toEngine([held, &holding](engine::FrameWorker&) {
        holding = true;
        held.wait();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding.load(); }, 10000));
    QTest::qWait(50); // a keep-alive already under way may still land
    const auto whileHeld = count();
    QTest::qWait(200);
    EXPECT_EQ(count(), whileHeld) << "a keep-alive came while the engine was held";
    release.set_value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return count() > whileHeld; }, 10000));
}

TEST(FrameMonitor, EndingSendsTheCloseSequenceOnALiveLink) {
    RunningMonitor run;
    ASSERT_TRUE(run.start());
    run.tick();
    EXPECT_TRUE(run.monitor->shutdown(1000ms));
    // The simulator logs what it reads on a thread of its own: the last command shows there
    // a moment after the monitor has written it.
    const std::string verboseOn(1, '\x16');
    const bool heard = QTest::qWaitFor(
        [&] {
            const auto log = run.commandLog();
            return !log.empty() && log.back().command == verboseOn;
        },
        5000);
    EXPECT_TRUE(heard) << "last command: "
                       << (run.commandLog().empty() ? "none" : run.commandLog().back().command);
}

TEST(FrameMonitor, ALostLinkIsPublishedAsOneEventAndItsState) {
    RunningMonitor run;
    ASSERT_TRUE(run.start());
    run.stopSimulator();
    ASSERT_TRUE(run.tickUntil([&] { return run.link().state == LinkState::Lost; }));
    EXPECT_EQ(run.series("tessivar_link_up{frame=\"studio A\"}"), "0");
    EXPECT_EQ(run.series("tessivar_link_state{frame=\"studio A\",state=\"lost\"}"), "1");
    run.tick();
    run.tick();
    const auto events = run.events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& e) { return e.category == "Link"; }),
              1);
}

// A frame that is not there is tried as a lost link is; one that refuses the access code ever
// less often, since trying it again changes nothing until someone corrects the code.
TEST(FrameMonitor, RetriesWaitAsALostLinkDoesAndLongerForARefusedAccessCode) {
    const struct {
        int attempt;
        long unreached;
        long refused;
    } waits[] = {
        {1, 1, 1},   {2, 2, 2},    {3, 4, 4},    {5, 16, 16},   {6, 30, 30},
        {7, 30, 60}, {8, 30, 120}, {9, 30, 240}, {10, 30, 300}, {40, 30, 300},
    };
    for (const auto& w : waits) {
        EXPECT_EQ(service::FrameMonitor::backoff(w.attempt, false),
                  std::chrono::seconds(w.unreached))
            << w.attempt;
        EXPECT_EQ(service::FrameMonitor::backoff(w.attempt, true), std::chrono::seconds(w.refused))
            << w.attempt;
    }
}

// The monitor judges the frame as the console does, with the same code: a hot card, a
// stopped supply fan and a lost sync reference are fault events in /events, and the
// controller's own readings are series.
TEST(FrameMonitor, FaultsAreEventsAsTheConsoleTellsThem) {
    RunningMonitor run("demo.json");
    ASSERT_TRUE(run.start());
    for (const auto& d : testing::kFaultDrills)
        ASSERT_EQ(run.drill(d.drill), "OK") << d.drill;
    ASSERT_TRUE(run.tickUntil([&] {
        const auto events = run.events();
        return std::all_of(std::begin(testing::kFaultDrills), std::end(testing::kFaultDrills),
                           [&](const auto& d) { return findEvent(events, d.event) != nullptr; });
    }));
    const auto events = run.events();
    for (const auto& d : testing::kFaultDrills) {
        const service::MonitorEvent* e = findEvent(events, d.event);
        ASSERT_NE(e, nullptr) << d.event;
        EXPECT_EQ(e->category, "Fault");
        EXPECT_EQ(e->card, d.card);
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [&](const auto& other) { return other.text == d.event; }),
                  1)
            << "told once: " << d.event;
    }
    EXPECT_EQ(run.series("tessivar_sync_reference_state{frame=\"studio A\",reference=\"1\","
                         "state=\"BAD\"}"),
              "1");
    EXPECT_NE(run.series("tessivar_controller_temperature_celsius{frame=\"studio A\"}"), "absent");
}

// A card the monitor has seen answer is remembered: restarted while the card is dead, the
// monitor exports it offline instead of as an empty slot, and a reload (the frame read anew)
// forgets it.
TEST(FrameMonitor, ARestartWhileACardItHasSeenIsDeadExportsItOffline) {
    RunningMonitor run("small.json", {}, "/state");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(
        run.tickUntil([&] { return run.cardSeries("tessivar_card_online", "output", 2) == "1"; }));
    ASSERT_EQ(run.drill("offline output 2"), "OK");
    ASSERT_TRUE(run.restartMonitor());
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "output", 2), "0");
    run.tickUntil([&] { return false; });
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "output", 2), "0") << "still offline";

    bool reread = false;
    run.monitor->engine().reinitialize([&reread] { reread = true; });
    ASSERT_TRUE(QTest::qWaitFor([&reread] { return reread; }, 30000));
    run.sync();
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "output", 2), "absent");
}

// A monitor started while the controller says nothing reads the frame once the controller
// answers, and every card has its series within two rounds.
TEST(FrameMonitor, StartedOnASilentControllerItReadsTheFrameOnceTheControllerAnswers) {
    RunningMonitor run;
    const std::uint16_t port = run.startFrame();
    ASSERT_EQ(run.drill("silent on"), "OK");
    run.connectTo(port);
    ASSERT_TRUE(run.waitConnected());
    ASSERT_TRUE(run.tickUntil([&] { return run.link().state == LinkState::Lost; }));
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "output", 1), "absent");
    ASSERT_EQ(run.drill("silent off"), "OK");
    const auto linkUp = [&] { return run.link().state == LinkState::Connected; };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            run.tick();
            return linkUp();
        },
        40000));
    // The tick whose attempt found the controller read the frame again: no round needed.
    for (const auto& [kind, card] : std::vector<std::pair<std::string, int>>{
             {"input", 1}, {"input", 2}, {"output", 1}, {"output", 2}, {"matrix", 1}})
        EXPECT_EQ(run.cardSeries("tessivar_card_online", kind, card), "1") << kind << card;
}

// A Telnet session closed by the far end is a lost link at once and an event, and the
// session the next attempt opens counts as a reconnection.
TEST(FrameMonitor, ADroppedSessionIsLostAtOnceAndItsReturnCounted) {
    RunningMonitor run;
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.drill("drop after 0"), "OK");
    run.tick();
    run.tick();
    EXPECT_EQ(run.series("tessivar_link_up{frame=\"studio A\"}"), "0");
    const auto events = run.events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& e) { return e.category == "Link"; }),
              1);
    ASSERT_EQ(run.drill("faults clear"), "OK");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            run.tick();
            return run.link().state == LinkState::Connected;
        },
        20000));
    EXPECT_EQ(run.series("tessivar_reconnects_total{frame=\"studio A\"}"), "1");
}

} // namespace
} // namespace tessivar
