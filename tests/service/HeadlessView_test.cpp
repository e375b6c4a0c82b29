// The view without windows: every box answered with the choice that changes nothing and kept
// as an event, the poll cycle's events numbered in the published history, and log records
// that stay one line.

#include "service/HeadlessView.h"

#include "platform/QtTestApp.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using service::LogLevel;

// Builds one HeadlessView over a fake clock, a published state and a captured log. The members are
// built in declaration order, so clock, published and logs exist before view takes them.
struct ViewRig {
    ViewRig() {
        testing::ensureQtApplication();
        // Sets the fake clock's local time only. The time stamped on events comes from the wall
        // clock set on the next line.
        clock.local = {2026, 3, 4, 5, 6, 7};
        // A fixed wall time, so each event's time can be compared exactly in the first test.
        view.setWallClock([] { return service::WallTime(std::chrono::seconds(1'800'000'000)); });
    }
    testing::FakeClock clock;
    service::PublishedState published;
    std::vector<std::pair<LogLevel, std::string>> logs;
    // Every record the view logs lands in logs as its level and text, so a test can check both.
    service::HeadlessView view{"studio A", clock, published,
                               [this](LogLevel level, const std::string& text) {
                                   logs.push_back({level, text});
                               }};
};

TEST(HeadlessView, EveryBoxIsAnsweredWithTheChoiceThatChangesNothingAndKept) {
    // Each row gives the buttons, whether the box is a two-way choice, the answer expected and the
    // event text expected. A choice box expects -1 rather than one of its buttons.
    const struct {
        PromptButtons buttons;
        bool choice;
        int answer;
        const char* text;
    } boxes[] = {
        {PromptButtons::YesNo, false, static_cast<int>(PromptAnswer::No),
         "Box answered No (no operator): Make it active?"},
        {PromptButtons::OkCancel, false, static_cast<int>(PromptAnswer::Cancel),
         "Box answered Cancel (no operator): Make it active?"},
        {PromptButtons::Ok, false, static_cast<int>(PromptAnswer::Ok),
         "Box acknowledged (no operator): Make it active?"},
        {PromptButtons::Ok, true, -1,
         "Box left without choosing \"Back\" or \"Cancel\" (no operator): Make it active?"},
    };
    ViewRig rig;
    // Holds the last sequence seen, so each pass reads only the one event its own box added.
    std::uint64_t sequence = 0;
    for (const auto& b : boxes) {
        engine::PromptBox box;
        // The CRLF in the message must come out as a single space in the event text, as "Make it
        // active?".
        box.message = "Make it\r\nactive?";
        box.buttons = b.buttons;
        box.isChoice = b.choice;
        box.first = "Back";
        box.second = "Cancel";
        std::optional<int> answered;
        rig.view.frameView().askOperator(box, [&answered](int answer) { answered = answer; });
        // Answered before askOperator returns: what asked goes on at once.
        EXPECT_EQ(answered, b.answer) << b.text;
        // Asks for at most 10 events numbered after sequence. Exactly one is expected for each
        // box.
        const auto page = rig.published.eventsAfter(sequence, 10);
        ASSERT_EQ(page.events.size(), 1U) << b.text;
        EXPECT_EQ(page.events[0].text, b.text);
        EXPECT_EQ(page.events[0].category, "Notice");
        EXPECT_EQ(page.events[0].at, service::WallTime(std::chrono::seconds(1'800'000'000)));
        sequence = page.events[0].sequence;
        // Each box is also logged at Warning with the same text as its event.
        EXPECT_EQ(rig.logs.back(), std::make_pair(LogLevel::Warning, std::string(b.text)));
    }
}

TEST(HeadlessView, ThePollCyclesEventsAreNumberedInThePublishedHistory) {
    ViewRig rig;
    PollEvent offline;
    offline.kind = PollEvent::Kind::CardOffline;
    // Category 1 with card 3 is expected to be published under the card name "Output 3".
    offline.treeCategory = 1;
    offline.card = 3;
    offline.text = "OUTPUT 3 has gone OFFLINE.";
    rig.view.frameView().pollEvent(offline);
    PollEvent alarm;
    alarm.kind = PollEvent::Kind::Alarm;
    alarm.text = "New Alarm: POWER:\r\nPWR 2 volts low";
    // The raw reply holds the power line. The text holds the whole alarm, whose CRLF is expected
    // to flatten to a space.
    alarm.raw = "POWER:\r\nPWR 2 volts low\r\n";
    rig.view.frameView().pollEvent(alarm);
    // Reading after 0 returns the history from its start, which is numbered from 1.
    const auto page = rig.published.eventsAfter(0, 10);
    // The alarm text as a whole, then its power line against its supply, as the console's
    // history has them.
    const std::vector<std::tuple<std::uint64_t, std::string, std::string, std::string>> want = {
        {1, "Card", "Output 3", "OUTPUT 3 has gone OFFLINE."},
        {2, "Alarm", "", "New Alarm: POWER: PWR 2 volts low"},
        {3, "Power alarm", "Power 2", "PWR 2 volts low"},
    };
    ASSERT_EQ(page.events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& e = page.events[i];
        EXPECT_EQ(std::tie(e.sequence, e.category, e.card, e.text),
                  std::tie(std::get<0>(want[i]), std::get<1>(want[i]), std::get<2>(want[i]),
                           std::get<3>(want[i])));
    }
    // The log line carries the card's name in front of the event text.
    EXPECT_EQ(
        rig.logs.front(),
        std::make_pair(LogLevel::Warning, std::string("Output 3: OUTPUT 3 has gone OFFLINE.")));
    // The controller's state is one of the exposition's series once it is published.
    PollEvent state;
    state.kind = PollEvent::Kind::ControllerState;
    state.text = "New Controller state is: STANDBY";
    state.raw = "STANDBY";
    rig.view.frameView().pollEvent(state);
    // The state reaches the metrics text only after publishNow.
    rig.view.publishNow();
    EXPECT_NE(rig.published.metrics().find(
                  "tessivar_controller_state{frame=\"studio A\",state=\"STANDBY\"} 1\n"),
              std::string::npos);
}

TEST(LogRecord, ARecordIsOneLineWithItsTimeOrItsJournalPriority) {
    const LocalDateTime at{2026, 3, 4, 5, 6, 7};
    const struct {
        LogLevel level;
        std::string text;
        bool journal;
        std::string line;
    } records[] = {
        {LogLevel::Warning, "OUTPUT 3 has gone OFFLINE.", false,
         "2026-03-04T05:06:07 warning OUTPUT 3 has gone OFFLINE.\n"},
        {LogLevel::Info, "frame read", true, "<6>frame read\n"},
        {LogLevel::Error, "Unable to connect.\r\n\r\nCheck the cable.\r\n", true,
         "<3>Unable to connect. Check the cable.\n"},
        // A controller's reply may carry controls a terminal would act on.
        {LogLevel::Notice, "New Alarm: \x1b[2Jgone\x07", false,
         "2026-03-04T05:06:07 notice New Alarm:  [2Jgone \n"},
    };
    // A record with no time is for the journal and starts with "<priority>": 6 for Info and 3 for
    // Error. Runs of CR and LF inside the text become one space, and trailing ones are dropped.
    // ESC and BEL each become a space, so the escape sequence can no longer act on a terminal.
    for (const auto& r : records)
        EXPECT_EQ(service::logRecord(r.level, r.text,
                                     r.journal ? std::nullopt : std::optional<LocalDateTime>(at)),
                  r.line);
}

} // namespace
} // namespace tessivar
