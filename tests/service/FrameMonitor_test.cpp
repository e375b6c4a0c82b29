// The headless monitor against the simulated frame: what the poll cycle finds becomes the
// published series and events, boxes are answered without switching anything, a frame that
// is not there yet is tried again, and the end sends the close sequence.

#include "service/RunningMonitor.h"
#include "support/FaultDrills.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>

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
    EXPECT_EQ(run.published.link().state, LinkState::Connected);
    ASSERT_TRUE(run.tickUntil(
        [&] { return run.cardSeries("tessivar_card_errors_total", "output", 2) == "5"; }));
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "output", 2), "1");
    EXPECT_EQ(run.cardSeries("tessivar_card_temperature_celsius", "input", 2), "52");

    ASSERT_EQ(run.drill("offline output 2"), "OK");
    ASSERT_TRUE(
        run.tickUntil([&] { return run.cardSeries("tessivar_card_online", "output", 2) == "0"; }));
    // The last count stays: it is the online series that tells.
    EXPECT_EQ(run.cardSeries("tessivar_card_errors_total", "output", 2), "5");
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
    RunningMonitor run("small.json", [&asked](int attempt) {
        asked.push_back(attempt);
        return 20ms;
    });
    run.connectTo(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.monitor->failedConnects() >= 2; }, 30000));
    EXPECT_FALSE(run.monitor->isConnected());
    EXPECT_EQ(run.published.link().state, LinkState::Opening);
    EXPECT_TRUE(run.hasLog(LogLevel::Warning, "could not connect to the frame"));
    // The failure the console would show in a box is in the history.
    const auto events = run.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().category, "Notice");

    ASSERT_EQ(run.startFrame(port), port);
    ASSERT_TRUE(run.waitConnected());
    EXPECT_EQ(run.published.link().state, LinkState::Connected);
    EXPECT_EQ(asked.front(), 1);
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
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
    ASSERT_TRUE(run.tickUntil([&] { return run.published.link().state == LinkState::Lost; }));
    EXPECT_EQ(run.series("tessivar_link_up{frame=\"studio A\"}"), "0");
    EXPECT_EQ(run.series("tessivar_link_state{frame=\"studio A\",state=\"lost\"}"), "1");
    run.tick();
    run.tick();
    const auto events = run.events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& e) { return e.category == "Link"; }),
              1);
}

TEST(FrameMonitor, RetriesWaitAsALostLinkDoes) {
    const std::pair<int, long> waits[] = {{1, 1}, {2, 2}, {3, 4}, {5, 16}, {6, 30}, {40, 30}};
    for (const auto& [attempt, seconds] : waits)
        EXPECT_EQ(service::FrameMonitor::backoff(attempt), std::chrono::seconds(seconds))
            << attempt;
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
    ASSERT_TRUE(run.tickUntil([&] { return run.published.link().state == LinkState::Lost; }));
    EXPECT_EQ(run.cardSeries("tessivar_card_online", "output", 1), "absent");
    ASSERT_EQ(run.drill("silent off"), "OK");
    const auto linkUp = [&] { return run.published.link().state == LinkState::Connected; };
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
            return run.published.link().state == LinkState::Connected;
        },
        20000));
    EXPECT_EQ(run.series("tessivar_reconnects_total{frame=\"studio A\"}"), "1");
}

} // namespace
} // namespace tessivar
