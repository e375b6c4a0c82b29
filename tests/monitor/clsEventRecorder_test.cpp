/*
 * Tests for clsEventRecorder, which listens to the poll cycle as an observer. It turns each
 * PollEvent into an EventEntry with a category, a card name, one-line text, a time, an offline
 * flag and a sequence number. HistoryRig attaches the recorder after start-up and one quiet round,
 * so each test sees only the entries its own changes cause. The recorder keeps the newest 100000
 * entries, finds them by sequence number and calls each subscriber once per entry. The tests also
 * show that attaching the recorder and the trend history leaves everything the cycle does
 * unchanged, and they pin down how oneLine flattens text.
 */
#include "monitor/clsEventRecorder.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"
#include "monitor/clsTrendHistory.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessivar {
namespace {

using testing::MonitorRig;

// Seen keeps only the three strings the tests compare. The defaulted == compares them member by
// member.
struct Seen {
    std::string category;
    std::string card;
    std::string text;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print entries readably when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << s.category << " | " << s.card << " | " << s.text << "}";
}

// Returns the entries in recorded order, each with its category turned into text by
// eventCategoryText.
std::vector<Seen> seen(const clsEventRecorder& recorder) {
    std::vector<Seen> out;
    for (const EventEntry& e : recorder.entries())
        out.push_back({eventCategoryText(e.category), e.card, e.text});
    return out;
}

// The rig with the history listening, two fan controllers, and a first quiet round done.
struct HistoryRig {
    // With 19 power places and two fan controllers, POWER 18 and 19 are polled as fan controllers
    // 1 and 2, which the cases below rely on.
    HistoryRig() {
        rig.channel.replies["NF"] = "NF\r\nFan Controllers: 2\r\n>";
        rig.start({2, 1, 1, 19, 0});
        // The observer is added after start, and the quiet round that follows leaves the recorder
        // empty.
        rig.cycle.addObserver(&recorder);
        rig.runToRoundEnd();
    }
    // The text is spliced in just before the closing ">", so each case ends its own lines.
    void alarms(const std::string& text) {
        rig.channel.replies["AL"] = "AL\r\nAlarms: " + text + ">";
    }
    MonitorRig rig;
    // The recorder shares the rig's fake clock, so every entry's hour reads 14, matching the
    // 2:05:09 PM stamp.
    clsEventRecorder recorder{rig.clock};
};

// Logging stays off in every case: the history records regardless.
TEST(EventHistory, EveryKindOfPollEventBecomesAnEntry) {
    struct Case {
        const char* name;
        std::function<void(HistoryRig&)> change;
        std::vector<Seen> entries;
    };
    const Case cases[] = {
        {"input offline",
         [](HistoryRig& h) { h.rig.silence("INPUT", 2); },
         {{"Card", "Input 2", "INPUT 2 has gone OFFLINE."}}},
        {"input offline and back",
         [](HistoryRig& h) {
             // The first round here sees the silence; the answer then lets the round run by the
             // loop see the card return.
             h.rig.silence("INPUT", 2);
             h.rig.runToRoundEnd();
             h.rig.answer("INPUT", 2);
         },
         {{"Card", "Input 2", "INPUT 2 has gone OFFLINE."},
          {"Card", "Input 2", "INPUT 2 has gone ONLINE."}}},
        {"output errors",
         [](HistoryRig& h) { h.rig.answer("OUTPUT", 1, 5); },
         {{"Errors", "Output 1", "OUTPUT 1 has 5 New errors."}}},
        {"matrix offline",
         [](HistoryRig& h) { h.rig.silence("MATRIX", 1); },
         {{"Card", "Matrix 1", "MATRIX 1 has gone OFFLINE."}}},
        {"supply offline",
         [](HistoryRig& h) { h.rig.silence("POWER", 3); },
         {{"Card", "Power 3", "POWER 3 has gone OFFLINE."}}},
        {"fan controller offline and back",
         [](HistoryRig& h) {
             h.rig.silence("POWER", 19);
             h.rig.runToRoundEnd();
             h.rig.answer("POWER", 19);
         },
         {{"Card", "Fan Controller 2", "Fan controller 2 has gone offline"},
          {"Card", "Fan Controller 2", "Fan controller 2 has gone online"}}},
        {"controller state",
         [](HistoryRig& h) { h.rig.channel.replies["AC"] = "STANDBY\r\n>"; },
         {{"Controller", "", "New Controller state is: STANDBY"}}},
        {"power and fan alarms",
         [](HistoryRig& h) {
             // The heading lines fold into one Alarm entry. Each PWR line under POWER: or FAN:
             // also gets its own entry against Power n, while OVERTEMP lines give only the general
             // entry.
             h.alarms("POWER:\r\n  PWR 2 output low\r\n  FAN:\r\n  PWR 3 fan 1\r\n  PWR 11 fan "
                      "2\r\n");
         },
         {{"Alarm", "", "New Alarm: POWER: PWR 2 output low FAN: PWR 3 fan 1 PWR 11 fan 2"},
          {"Power alarm", "Power 2", "PWR 2 output low"},
          {"Fan alarm", "Power 3", "PWR 3 fan 1"},
          {"Fan alarm", "Power 11", "PWR 11 fan 2"}}},
        {"over-temperature alarm",
         [](HistoryRig& h) { h.alarms("OVERTEMP:\r\n  IN 3\r\n"); },
         {{"Alarm", "", "New Alarm: OVERTEMP: IN 3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryRig h;
        ASSERT_EQ(h.recorder.size(), 0U);
        c.change(h);
        h.rig.runToRoundEnd();
        // A second round with no change must add nothing.
        h.rig.runToRoundEnd(); // nothing is reported twice
        EXPECT_EQ(seen(h.recorder), c.entries);
        // Logging is off, so the log stays empty while the history still fills.
        EXPECT_EQ(h.rig.simpleLog(), "");
        for (const EventEntry& e : h.recorder.entries()) {
            EXPECT_EQ(e.at.hour, 14);
            // An entry is flagged offline exactly when its text says OFFLINE or "gone offline";
            // ONLINE entries are not.
            EXPECT_EQ(e.offline, e.text.find("OFFLINE") != std::string::npos ||
                                     e.text.find("gone offline") != std::string::npos);
        }
    }
}

TEST(EventHistory, ControllerStateIsRecordedWithLoggingOffAndTheLogRuleIsKept) {
    HistoryRig h;
    h.rig.channel.replies["AC"] = "STANDBY\r\n>";
    h.rig.runToRoundEnd();
    EXPECT_EQ(h.rig.cycle.lastControllerState(), ""); // logging off: the log remembers nothing
    h.rig.logEverything();
    // The cycle remembered no state while logging was off, so it now logs STANDBY as new. The
    // recorder adds no second STANDBY, which shows the two keep separate memories of the last
    // state.
    h.rig.runToRoundEnd();
    h.rig.channel.replies["AC"] = "ACTIVE\r\n>";
    h.rig.runToRoundEnd();
    EXPECT_EQ(seen(h.recorder),
              (std::vector<Seen>{{"Controller", "", "New Controller state is: STANDBY"},
                                 {"Controller", "", "New Controller state is: ACTIVE"}}));
    EXPECT_EQ(h.rig.simpleLog(), "May 22 2007 : 2:05:09 PM: New Controller state is: STANDBY\r\n"
                                 "May 22 2007 : 2:05:09 PM: New Controller state is: ACTIVE\r\n");
}

// Each round's alarm text, and the supply entries it adds: only lines that were not listed
// the round before are news.
TEST(EventHistory, PowerAndFanAlarmLinesAreReportedWhenTheyAppear) {
    HistoryRig h;
    struct Round {
        std::string alarms;
        std::vector<Seen> supplies;
    };
    // A heading with no entries keeps the lines remembered from before, so PWR 4 is no news in
    // round four. "none" clears them, so PWR 4 is news again in round six. A POWER line that names
    // no supply gets an empty card.
    const Round rounds[] = {
        {"FAN:\r\n  PWR 3 fan 1\r\n", {{"Fan alarm", "Power 3", "PWR 3 fan 1"}}},
        {"FAN:\r\n  PWR 3 fan 1\r\n  PWR 4 fan 2\r\n", {{"Fan alarm", "Power 4", "PWR 4 fan 2"}}},
        // a heading without entries says nothing about the fans
        {"FAN:\r\n", {}},
        {"FAN:\r\n  PWR 4 fan 2\r\n", {}},
        {"none", {}},
        {"FAN:\r\n  PWR 4 fan 2\r\n", {{"Fan alarm", "Power 4", "PWR 4 fan 2"}}},
        {"POWER:\r\n  no supply named\r\n", {{"Power alarm", "", "no supply named"}}},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.alarms);
        const std::size_t before = h.recorder.size();
        // The alarm text differs from the previous round every time, so each round starts with one
        // general Alarm entry; that entry is checked and then dropped.
        h.alarms(r.alarms);
        h.rig.runToRoundEnd();
        std::vector<Seen> added = seen(h.recorder);
        // Only this round's additions are kept for the comparison.
        added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_FALSE(added.empty());
        EXPECT_EQ(added.front().category, "Alarm");
        added.erase(added.begin());
        EXPECT_EQ(added, r.supplies);
    }
}

// The link's state comes from the frame engine, not from a poll: an outage is worth a desktop
// notification, its end is not. Its reason may be a box's text, with the box's line breaks.
TEST(EventHistory, LinkLostAndBackAreLinkEntriesAndOnlyTheLossIsFlagged) {
    testing::FakeClock clock;
    clsEventRecorder recorder(clock);
    // Link events come straight to pollEvent, with no cycle involved. The \r inside the reason
    // becomes a single space.
    recorder.pollEvent({PollEvent::Kind::LinkLost,
                        0,
                        0,
                        "The link to the frame controller is lost: DEBUG Serial COM Port "
                        "Error.\rUnable to open DEBUG COM3.",
                        0,
                        {}});
    recorder.pollEvent(
        {PollEvent::Kind::LinkBack, 0, 0, "The link to the frame controller is back.", 0, {}});
    EXPECT_EQ(seen(recorder),
              (std::vector<Seen>{{"Link", "",
                                  "The link to the frame controller is lost: "
                                  "DEBUG Serial COM Port Error. Unable to open "
                                  "DEBUG COM3."},
                                 {"Link", "", "The link to the frame controller is back."}}));
    ASSERT_EQ(recorder.size(), 2U);
    EXPECT_TRUE(recorder.entries()[0].offline);
    EXPECT_FALSE(recorder.entries()[1].offline);
    // A link event names no card, so its card key is empty.
    EXPECT_EQ(recorder.entries()[0].cardKey, "");
}

TEST(EventHistory, KeepsTheNewestHundredThousand) {
    testing::FakeClock clock;
    clsEventRecorder recorder(clock);
    EXPECT_EQ(recorder.capacity(), 100000U);
    int heard = 0;
    std::uint64_t lastHeard = 0;
    const int id = recorder.subscribe([&](const EventEntry& e) {
        ++heard;
        lastHeard = e.sequence;
    });
    // 100003 events overflow the 100000 capacity by three. Sequence numbers start at 1, so the
    // oldest entry kept is number 4.
    for (int i = 1; i <= 100003; ++i)
        recorder.pollEvent({PollEvent::Kind::NewErrors, 2, 1, "event " + std::to_string(i), 1, {}});
    EXPECT_EQ(recorder.size(), 100000U);
    EXPECT_EQ(recorder.firstSequence(), 4U);
    EXPECT_EQ(recorder.entries().front().text, "event 4");
    EXPECT_EQ(recorder.entries().back().text, "event 100003");
    // Number 3 has been dropped and 100004 has not been made yet. Sequence i still holds "event
    // i", so 50000 is found with its own text.
    EXPECT_EQ(recorder.bySequence(3), nullptr);
    ASSERT_NE(recorder.bySequence(50000), nullptr);
    EXPECT_EQ(recorder.bySequence(50000)->text, "event 50000");
    EXPECT_EQ(recorder.bySequence(100004), nullptr);
    // Subscribers heard every event, including the three later dropped from the history.
    EXPECT_EQ(heard, 100003);
    EXPECT_EQ(lastHeard, 100003U);

    recorder.unsubscribe(id);
    // After unsubscribe the callback is no longer called.
    recorder.pollEvent({PollEvent::Kind::NewErrors, 2, 1, "after", 1, {}});
    EXPECT_EQ(heard, 100003);
}

// The history and the trends only watch: the cycle sends, shows, logs and paints exactly
// what it does without them.
TEST(EventHistory, ObserversChangeNothingTheCycleDoes) {
    // Both rigs run the same script; only the watched one has the recorder and the trend history
    // attached.
    MonitorRig plain;
    MonitorRig watched;
    clsEventRecorder recorder(watched.clock);
    clsTrendHistory trends(watched.clock, &watched.inventory);
    for (MonitorRig* rig : {&plain, &watched}) {
        rig->channel.replies["NF"] = "NF\r\nFan Controllers: 2\r\n>";
        rig->start({2, 2, 1, 19, 0});
        rig->logEverything();
    }
    // The observers join after start, so both rigs begin from identical states.
    watched.cycle.addObserver(&recorder);
    watched.cycle.addObserver(&trends);
    const std::vector<std::function<void(MonitorRig&)>> script = {
        [](MonitorRig& r) { r.silence("OUTPUT", 2); },
        [](MonitorRig& r) { r.answer("OUTPUT", 2, 3, 0x0071); },
        [](MonitorRig& r) { r.channel.replies["AC"] = "STANDBY\r\n>"; },
        [](MonitorRig& r) { r.channel.replies["AL"] = "AL\r\nAlarms: FAN:\r\n  PWR 3 x\r\n>"; },
        [](MonitorRig& r) { r.silence("POWER", 18); },
    };
    for (const auto& step : script) {
        // Each step is applied to both rigs and a full round follows, keeping their histories in
        // step.
        for (MonitorRig* rig : {&plain, &watched}) {
            step(*rig);
            rig->runToRoundEnd();
        }
    }
    EXPECT_EQ(watched.channel.commands, plain.channel.commands);
    EXPECT_EQ(watched.prompt.messages(), plain.prompt.messages());
    EXPECT_EQ(watched.tree.redraws, plain.tree.redraws);
    EXPECT_EQ(watched.files.files, plain.files.files);
    EXPECT_EQ(watched.timer.calls, plain.timer.calls);
    // These bounds only confirm that the observers really received the script's events.
    EXPECT_GE(recorder.size(), 6U);
    EXPECT_GT(trends.seriesCount(), 0U);
}

TEST(EventHistory, TextsBecomeOneLine) {
    // Each CR or LF ends a line. Empty lines vanish, spaces that open a line after a break go, and
    // the rest join with one space. Spaces within a line and tabs stay.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain  text", "plain  text"},
        {"FAN:\r\n  PWR 3\r\n", "FAN: PWR 3"},
        {"\r\nOVERTEMP:\r\n\r\n  IN 3", "OVERTEMP: IN 3"},
        {"a\nb\rc", "a b c"},
        {"tab\tkept", "tab\tkept"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(oneLine(in), out) << in;
}

} // namespace
} // namespace tessivar
