// The headless monitor against the simulated frame: what the poll cycle finds becomes the
// published series and events, boxes are answered without switching anything, a frame that
// is not there yet is tried again, and the end sends the close sequence.

#include "service/RunningMonitor.h"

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

} // namespace
} // namespace tessivar
