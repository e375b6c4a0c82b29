/*
 * Drives the frame controller status window through a fake command channel scripted with the
 * controller's replies, and tests on their own the parsing helpers the window uses. A Window
 * fixture wires the fake channel into the controller commands, the direct frame calls and the
 * window. load() runs all six query steps, tick() runs one step and advances a rotating counter,
 * and runStep(n) runs a single step directly. Each test reads back the FCStatusDisplay the window
 * fills and the commands the channel recorded in the order they were sent. syncColour and
 * parseAlarms are checked with tables of texts.
 */
#include "views/frmFCStatus.h"

#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"

#include "commands/clsControllerCommands.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tessivar {

// GoogleTest finds these PrintTo overloads by argument lookup and uses them in failure messages. A
// group whose led is empty prints as "kept", followed by each row in brackets.
void PrintTo(const AlarmGroupWrite& g, std::ostream* os) {
    *os << "{led " << (g.led ? std::to_string(*g.led) : "kept") << ", rows";
    for (const std::string& row : g.rows)
        *os << " [" << row << "]";
    *os << "}";
}

// Prints the three groups in the order parseAlarms fills them, each through the group printer
// above.
void PrintTo(const AlarmWrites& w, std::ostream* os) {
    *os << "overtemp ";
    PrintTo(w.overtemp, os);
    *os << " power ";
    PrintTo(w.power, os);
    *os << " fan ";
    PrintTo(w.fan, os);
}

namespace {

using Commands = std::vector<std::string>;
using Rows = std::vector<std::string>;

// The controller's answers as the frame controller sends them, line ends and prompt included.
struct ControllerReplies {
    // Keys are the exact command strings the window sends, so "SY 1" and "SY 2" answer separately,
    // and every reply ends in the ">" prompt. The ET reply pads its values with trailing spaces,
    // which the window has to trim.
    explicit ControllerReplies(testing::FakeCommandChannel& channel) {
        channel.replies["AC"] = "ACTIVE\r\n>";
        channel.replies["ET"] = "DHCP        = OFF\r\n"
                                "IP address  = 10.20.30.40    \r\n"
                                "Subnet mask = 255.255.0.0    \r\n"
                                "Gateway     = 10.20.0.1      \r\n"
                                "MAC address = 00:0B:5E:2A:41:07\r\n>";
        channel.replies["AL"] = "Alarms: none\r\n>";
        channel.replies["ST"] = "Frame Controller: 0x29\r\nOutput Monitor: 0x25\r\n>";
        channel.replies["VE"] = "Firmware Version 4.2.1\r\nFPGA Version 3.07\r\n>";
        channel.replies["SY 1"] = "SYNC 1 OK 1080i/59.94\r\n>";
        channel.replies["SY 2"] = "SYNC 2 NO SYNC\r\n>";
    }
};

struct Window {
    // The temporary only fills the fake channel's reply table. It runs in the constructor body,
    // after every member exists, so the replies are in place before any test calls the window.
    Window() { ControllerReplies{channel}; }
    // Declared first because commands and calls take the channel by reference, and members are
    // built in declaration order.
    testing::FakeCommandChannel channel;
    clsControllerCommands commands{channel};
    clsCardInventory records;
    testing::FakePrompt prompt;
    DirectFrameCalls calls{commands, records, channel};
    frmFCStatus window{calls};
};

TEST(frmFCStatus, LoadShowsEveryValueWithTenQueriesInStepOrder) {
    Window w;
    w.window.load();
    EXPECT_EQ(w.channel.commands,
              (Commands{"AC", "ET", "ET", "ET", "ET", "AL", "ST", "VE", "SY 1", "SY 2"}));
    const FCStatusDisplay& d = w.window.display();
    EXPECT_EQ(d.mode, "ACTIVE");
    EXPECT_EQ(d.dhcp, "OFF");
    EXPECT_EQ(d.ipAddress, "10.20.30.40");
    EXPECT_EQ(d.subnetMask, "255.255.0.0");
    EXPECT_EQ(d.macAddress, "00:0B:5E:2A:41:07");
    EXPECT_EQ(d.fpgaRevision, "3.07"); // without the line end the query keeps
    // Taken from the "Frame Controller: 0x29" line of the ST reply and read as hexadecimal.
    EXPECT_EQ(d.temperature, 0x29);
    EXPECT_EQ(d.sync[0], "SYNC 1 OK 1080i/59.94");
    // The OK text gives green and the NO SYNC text gives black, following the syncColour rules
    // tested below.
    EXPECT_EQ(d.syncColour[0], kGreen);
    EXPECT_EQ(d.sync[1], "SYNC 2 NO SYNC");
    EXPECT_EQ(d.syncColour[1], kBlack);
    EXPECT_EQ(d.overtemp.led, kGreen);
    EXPECT_EQ(d.overtemp.rows, Rows{"No Overtemp Alarms"});
    EXPECT_EQ(d.power.rows, Rows{"No Power Alarms"});
    EXPECT_EQ(d.fan.rows, Rows{"No Fan Alarms"});
    // Loading leaves the rotation counter at zero, so the first tick runs step 1.
    EXPECT_EQ(w.window.stepCounter(), 0);
}

TEST(frmFCStatus, TicksRotateThroughTheSixStepsAndStartAgain) {
    Window w;
    w.window.load();
    // These are the commands each tick should send. The last two entries show the rotation
    // wrapping back to AC and ET after the sync step.
    const std::vector<Commands> perTick = {
        {"AC"}, {"ET", "ET", "ET", "ET"}, {"AL"}, {"ST"},
        {"VE"}, {"SY 1", "SY 2"},         {"AC"}, {"ET", "ET", "ET", "ET"}};
    for (std::size_t t = 0; t < perTick.size(); ++t) {
        // Cleared on each pass so that only this tick's commands are compared.
        w.channel.commands.clear();
        // tick() returns the step it ran: t = 0..5 gives 1..6, t = 6 gives 1 again and t = 7 gives
        // 2.
        EXPECT_EQ(w.window.tick(), static_cast<int>(t % 6) + 1) << "tick " << t + 1;
        EXPECT_EQ(w.channel.commands, perTick[t]) << "tick " << t + 1;
    }
}

TEST(frmFCStatus, FiveTicksAfterLoadLeaveTheSyncTextsAndTheSixthRenewsThem) {
    Window w;
    w.window.load();
    // Changed after load, so only a later sync step can pick it up.
    w.channel.replies["SY 1"] = "SYNC 1 BAD\r\n>";
    for (int t = 1; t <= 5; ++t)
        w.window.tick();
    // Ticks one to five run steps 1 to 5, and none of them queries the sync inputs, so the green
    // of the loaded OK text remains.
    EXPECT_EQ(w.window.display().syncColour[0], kGreen);
    // The sixth tick runs step 6, which reads both sync inputs again and recolours the text, red
    // because it contains BAD.
    w.window.tick();
    EXPECT_EQ(w.window.display().sync[0], "SYNC 1 BAD");
    EXPECT_EQ(w.window.display().syncColour[0], kRed);
}

// The table fixes the precedence. BAD in any letter case gives red, even next to NO SYNC.
// Otherwise NO SYNC with its space gives black. Anything else, including the empty text and
// "NOSYNC", gives green.
TEST(frmFCStatus, SyncColourFollowsTheTextInAnyLetterCase) {
    const struct {
        const char* text;
        Colour colour;
    } cases[] = {
        {"SYNC 1 BAD", kRed},       {"sync 1 bad", kRed},
        {"Bad reference", kRed},    {"NO SYNC BAD", kRed},
        {"SYNC 2 NO SYNC", kBlack}, {"no sync", kBlack},
        {"SYNC 1 OK", kGreen},      {"", kGreen},
        {"NOSYNC", kGreen},
    };
    for (const auto& c : cases)
        EXPECT_EQ(syncColour(c.text), c.colour) << c.text;
}

// The alarm text as getAlarm returns it: from the first heading, each line ended by CR LF,
// later headings and every alarm indented by two spaces.
std::string alarms(const std::vector<std::string>& lines) {
    // For example, alarms({"FAN:", "PWR 1 x"}) yields "FAN:\r\n  PWR 1 x\r\n".
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "  ") + lines[i] + "\r\n";
    return text;
}

// Each group's result when its heading is absent: a green lamp and a single "No ... Alarms" row.
const AlarmGroupWrite kNoOvertemp{kGreen, {"No Overtemp Alarms"}};
const AlarmGroupWrite kNoPower{kGreen, {"No Power Alarms"}};
const AlarmGroupWrite kNoFan{kGreen, {"No Fan Alarms"}};

// One parseAlarms input, with a name that is printed when a check fails.
struct AlarmCase {
    const char* name;
    std::string text;
    AlarmWrites expected;
};

// Within one section the cases show the reading rules. Over-temperature keeps one row per card
// keyword and spells MFC and MON out as card names. Power keeps only its first supply line, while
// fan keeps every one. A heading with no known line keeps its lines verbatim, power again only the
// first. Text before any heading is ignored.
TEST(parseAlarms, SingleSectionTextsAndTheirEdges) {
    const AlarmCase cases[] = {
        {"empty", "", {kNoOvertemp, kNoPower, kNoFan}},
        {"no heading", "something: else\r\n", {kNoOvertemp, kNoPower, kNoFan}},
        {"every overtemp keyword in order",
         alarms({"OVERTEMP:", "IN 2 temperature 71C", "OUT 7 temperature 74C", "MAT 3 hot",
                 "POW 4 hot", "MFC", "MON"}),
         {{kRed,
           {"IN 2 temperature 71C", "OUT 7 temperature 74C", "MAT 3 hot", "POW 4 hot",
            "Matrix Frame Controller Card", "Output Monitor Card"}},
          kNoPower,
          kNoFan}},
        {"OUT first, no IN anywhere",
         alarms({"OVERTEMP:", "OUT 3 temperature 78C"}),
         {{kRed, {"OUT 3 temperature 78C"}}, kNoPower, kNoFan}},
        {"MFC and MON only",
         alarms({"OVERTEMP:", "MFC", "MON"}),
         {{kRed, {"Matrix Frame Controller Card", "Output Monitor Card"}}, kNoPower, kNoFan}},
        {"one power alarm listed",
         alarms({"POWER:", "PWR 2 output low", "PWR 3 output low"}),
         {kNoOvertemp, {kRed, {"PWR 2 output low"}}, kNoFan}},
        {"two fan alarms",
         alarms({"FAN:", "PWR 1 fan 2 stopped", "PWR 2 fan 1 stopped"}),
         {kNoOvertemp, kNoPower, {kRed, {"PWR 1 fan 2 stopped", "PWR 2 fan 1 stopped"}}}},
        // A heading is an alarm even when the reader knows none of its lines: red, and the
        // lines as they came, never "No ... Alarms".
        {"fan heading without a supply line",
         alarms({"FAN:", "FAN 3 STOPPED"}),
         {kNoOvertemp, kNoPower, {kRed, {"FAN 3 STOPPED"}}}},
        {"overtemp heading without a card keyword",
         alarms({"OVERTEMP:", "CARD 9 HOT", "FRAME HOT"}),
         {{kRed, {"CARD 9 HOT", "FRAME HOT"}}, kNoPower, kNoFan}},
        {"power heading without a supply line",
         alarms({"POWER:", "MAINS LOW", "MAINS B LOW"}),
         {kNoOvertemp, {kRed, {"MAINS LOW"}}, kNoFan}},
        // Keywords count only where a line starts.
        {"OUT line with IN inside it",
         alarms({"OVERTEMP:", "OUT 3 WARNING"}),
         {{kRed, {"OUT 3 WARNING"}}, kNoPower, kNoFan}},
        {"MAT line with MON and IN inside it",
         alarms({"OVERTEMP:", "MAT 2 MONITORING FAN"}),
         {{kRed, {"MAT 2 MONITORING FAN"}}, kNoPower, kNoFan}},
        {"fan line naming a supply later on",
         alarms({"FAN:", "FAN 2 OF PWR 3"}),
         {kNoOvertemp, kNoPower, {kRed, {"FAN 2 OF PWR 3"}}}},
    };
    // The case name streamed after each check tells which row failed.
    for (const AlarmCase& c : cases)
        EXPECT_EQ(parseAlarms(c.text), c.expected) << c.name;
}

TEST(parseAlarms, SeveralSectionsAreSplitAtTheirHeadingsFirst) {
    const AlarmCase cases[] = {
        // Walked as one text, "POW" would take the "POWER:" heading as an over-temperature
        // entry and the power alarm would read "No Power Alarms".
        {"overtemp, power and fan",
         alarms({"OVERTEMP:", "OUT 7 temperature 74C", "POWER:", "PWR 2 output low",
                 "FAN:", "PWR 1 fan 2 stopped", "PWR 2 fan 1 stopped"}),
         {{kRed, {"OUT 7 temperature 74C"}},
          {kRed, {"PWR 2 output low"}},
          {kRed, {"PWR 1 fan 2 stopped", "PWR 2 fan 1 stopped"}}}},
        // An "IN" in a later section is not an over-temperature input card.
        {"capitals in a later section",
         alarms({"OVERTEMP:", "MON", "POWER:", "PWR 2 INPUT LOW"}),
         {{kRed, {"Output Monitor Card"}}, {kRed, {"PWR 2 INPUT LOW"}}, kNoFan}},
        {"power and fan without overtemp",
         alarms({"POWER:", "PWR 2 output low", "FAN:", "PWR 4 fan 2 stopped"}),
         {kNoOvertemp, {kRed, {"PWR 2 output low"}}, {kRed, {"PWR 4 fan 2 stopped"}}}},
        {"overtemp and fan",
         alarms({"OVERTEMP:", "OUT 3 temperature 78C", "FAN:", "PWR 4 fan 2 stopped"}),
         {{kRed, {"OUT 3 temperature 78C"}}, kNoPower, {kRed, {"PWR 4 fan 2 stopped"}}}},
        {"fan before power",
         alarms({"FAN:", "PWR 4 fan 2 stopped", "POWER:", "PWR 2 output low"}),
         {kNoOvertemp, {kRed, {"PWR 2 output low"}}, {kRed, {"PWR 4 fan 2 stopped"}}}},
    };
    // The sections may come in any order: fan before power fills the same groups as power before
    // fan.
    for (const AlarmCase& c : cases)
        EXPECT_EQ(parseAlarms(c.text), c.expected) << c.name;
}

TEST(parseAlarms, OddLayoutsNeverFailAndGiveOneRowPerAlarmLine) {
    // A bare heading, even without its colon, turns its group red with no rows. Over-temperature
    // rows follow keyword order, IN before OUT, not the order of the text. An entry on the
    // heading's own line, or one without a trailing line end, still gives a row. A stray unknown
    // line is dropped once known supply lines follow it.
    const AlarmCase cases[] = {
        {"bare overtemp heading", "OVERTEMP", {{kRed, {}}, kNoPower, kNoFan}},
        {"keyword after the first line end",
         "OVERTEMP:\r\n  OUT 7 hot\r\n  IN 2 hot\r\n",
         {{kRed, {"IN 2 hot", "OUT 7 hot"}}, kNoPower, kNoFan}},
        {"no line end after the entry",
         "OVERTEMP:\r\n  OUT 7 hot",
         {{kRed, {"OUT 7 hot"}}, kNoPower, kNoFan}},
        {"no line end at all", "OVERTEMP: OUT 7 hot", {{kRed, {"OUT 7 hot"}}, kNoPower, kNoFan}},
        {"fan entry without line end",
         "FAN:\r\n  PWR 1 fan 2 stopped",
         {kNoOvertemp, kNoPower, {kRed, {"PWR 1 fan 2 stopped"}}}},
        {"fan entries after a stray line",
         "FAN:\r\n  unknown\r\n  PWR 1 a\r\n  PWR 2 b",
         {kNoOvertemp, kNoPower, {kRed, {"PWR 1 a", "PWR 2 b"}}}},
        {"bare fan heading", "FAN:", {kNoOvertemp, kNoPower, {kRed, {}}}},
        {"power heading with a line of its own",
         "POWER:\r\n  mains\r\n",
         {kNoOvertemp, {kRed, {"mains"}}, kNoFan}},
    };
    for (const AlarmCase& c : cases)
        EXPECT_EQ(parseAlarms(c.text), c.expected) << c.name;
}

// Every cut of a full text, and the same text with its carriage returns or line feeds taken
// out, is read without failing, never gives more fan rows than the text has "PWR" keywords
// and never puts a line end into a row.
TEST(parseAlarms, EveryTruncationAndLineEndLossStaysWithinOneRowPerKeyword) {
    // Nine lines across all three sections: the fan section has two PWR lines and the power
    // section one.
    const std::string full =
        alarms({"OVERTEMP:", "IN 2 hot", "OUT 7 hot", "MFC", "POWER:", "PWR 2 low",
                "FAN:", "PWR 1 fan 2 stopped", "PWR 2 fan 1 stopped"});
    // Counts every "PWR" in the text, the power section included, so it bounds the fan rows
    // loosely. Each search restarts one character past the last match.
    auto keywords = [](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = text.find("PWR"); at != std::string::npos;
             at = text.find("PWR", at + 1))
            ++n;
        return n;
    };
    // Takes the text by value so the full text stays intact. std::erase is the C++20 helper that
    // removes every copy of c.
    auto without = [](std::string text, char c) {
        std::erase(text, c);
        return text;
    };
    for (const std::string& base : {full, without(full, '\r'), without(full, '\n')}) {
        // length runs up to base.size() inclusive, so every prefix from the empty text to the
        // whole text is parsed once per base.
        for (std::size_t length = 0; length <= base.size(); ++length) {
            const std::string text = base.substr(0, length);
            const AlarmWrites w = parseAlarms(text);
            EXPECT_LE(w.power.rows.size(), 1U) << text;
            // The bound is at least 1, since a fan heading that has only unknown lines still gives
            // one row.
            EXPECT_LE(w.fan.rows.size(), std::max<std::size_t>(1, keywords(text))) << text;
            for (const AlarmGroupWrite* g : {&w.overtemp, &w.power, &w.fan})
                for (const std::string& row : g->rows)
                    EXPECT_EQ(row.find_first_of("\r\n"), std::string::npos) << text;
        }
    }
    // Lines ended by line feeds alone still give one row per alarm.
    EXPECT_EQ(parseAlarms(without(full, '\r')).fan.rows,
              (Rows{"PWR 1 fan 2 stopped", "PWR 2 fan 1 stopped"}));
}

TEST(frmFCStatus, AShorterAlarmListLeavesNoClearedAlarmBehind) {
    Window w;
    w.channel.replies["AL"] =
        "Alarms: " + alarms({"FAN:", "PWR 1 fan 2 stopped", "PWR 2 fan 1 stopped"}) + ">";
    // runStep(3) runs only the alarm step, so no load is needed. Each AL reply carries the prompt
    // after the alarm text.
    w.window.runStep(3);
    EXPECT_EQ(w.window.display().fan.led, kRed);
    w.channel.replies["AL"] = "Alarms: " + alarms({"FAN:", "PWR 3 fan 8 stopped"}) + ">";
    w.window.runStep(3);
    // The second list replaces the first outright, and the two earlier fan rows do not linger.
    EXPECT_EQ(w.window.display().fan.rows, (Rows{"PWR 3 fan 8 stopped"}));
    w.channel.replies["AL"] = "Alarms: none\r\n>";
    w.window.runStep(3);
    // The "none" answer has no heading, so the fan group falls back to its green default.
    EXPECT_EQ(w.window.display().fan.led, kGreen);
    EXPECT_EQ(w.window.display().fan.rows, (Rows{"No Fan Alarms"}));
}

TEST(frmFCStatus, AControllerThatDoesNotAnswerShowsEmptyBoxesAndABarAtZero) {
    Window w;
    // No reply is scripted for any command, so every query comes back empty.
    w.channel.replies.clear();
    frmFCStatus& window = w.window;
    window.load();
    const FCStatusDisplay& d = window.display();
    for (const std::string* box : {&d.mode, &d.dhcp, &d.ipAddress, &d.subnetMask, &d.macAddress,
                                   &d.fpgaRevision, &d.sync[0], &d.sync[1]})
        EXPECT_EQ(*box, "");
    // An empty sync text counts as green, as the syncColour table shows.
    EXPECT_EQ(d.syncColour[0], kGreen);
    EXPECT_EQ(d.temperature, 0);
    // An empty answer is no alarm list: nothing is claimed about the alarms.
    EXPECT_TRUE(d.alarmsStale);
    // The lists were never filled: they have no lamp value at all rather than green, and no rows.
    for (const AlarmList* list : {&d.overtemp, &d.power, &d.fan}) {
        EXPECT_FALSE(list->led.has_value());
        EXPECT_TRUE(list->rows.empty());
    }
}

// An alarm query that brought no alarm list back keeps the lists of the answer before and
// marks them as not current; it never turns a group green.
TEST(frmFCStatus, AnAlarmQueryWithoutAnAnswerKeepsTheLastListsMarkedNotCurrent) {
    // None of these replies yields an alarm list. They are an empty text, the echoed command
    // alone, a reply cut before the prompt, a Silent outcome, and a Busy outcome whose text
    // belongs to an earlier command even though it reads as a valid list.
    const struct {
        const char* name;
        const char* reply;
        ICommandChannel::Outcome outcome;
    } cases[] = {
        {"nothing", "", ICommandChannel::Outcome::Answered},
        {"the echo alone", "AL\r\n>", ICommandChannel::Outcome::Answered},
        {"a cut answer", "AL\r\nAlar", ICommandChannel::Outcome::Answered},
        {"silence", "", ICommandChannel::Outcome::Silent},
        {"an earlier command's answer", "Alarms: none\r\n>", ICommandChannel::Outcome::Busy},
    };
    for (const auto& c : cases) {
        // A fresh Window for each case, so one case's state cannot feed into the next.
        Window w;
        w.channel.replies["AL"] =
            "Alarms: " + alarms({"OVERTEMP:", "OUT 3 hot", "FAN:", "PWR 4 fan 2 stopped"}) + ">";
        w.window.runStep(3);
        const FCStatusDisplay before = w.window.display();
        ASSERT_FALSE(before.alarmsStale);
        w.channel.replies["AL"] = c.reply;
        // Setting the outcome next to the reply covers the Silent and Busy cases, where the reply
        // text is not what decides.
        w.channel.outcomes["AL"] = c.outcome;
        w.window.runStep(3);
        const FCStatusDisplay& d = w.window.display();
        EXPECT_TRUE(d.alarmsStale) << c.name;
        EXPECT_EQ(d.overtemp.led, kRed) << c.name;
        EXPECT_EQ(d.overtemp.rows, Rows{"OUT 3 hot"}) << c.name;
        // Power was green before the failed query and stays green; being marked not current never
        // changes a lamp.
        EXPECT_EQ(d.power.rows, Rows{"No Power Alarms"}) << c.name;
        EXPECT_EQ(d.fan.led, kRed) << c.name;
        EXPECT_EQ(d.fan.rows, Rows{"PWR 4 fan 2 stopped"}) << c.name;

        // A full answer, here preceded by the echoed command, clears the stale mark and replaces
        // the lists. Erasing the outcome returns the AL query to the fake's default.
        w.channel.replies["AL"] = "AL\r\nAlarms: none\r\n>";
        w.channel.outcomes.erase("AL");
        w.window.runStep(3);
        EXPECT_FALSE(w.window.display().alarmsStale) << c.name;
        EXPECT_EQ(w.window.display().fan.rows, Rows{"No Fan Alarms"}) << c.name;
    }
}

// A fan heading whose lines the reader does not know turns a green "No Fan Alarms" red with
// those lines, and a bare heading leaves no earlier alarm standing under its red lamp.
TEST(frmFCStatus, AHeadingWithoutKnownLinesReplacesTheGreenList) {
    Window w;
    // The default "Alarms: none" reply first sets the green fan list as the starting point.
    w.window.runStep(3);
    ASSERT_EQ(w.window.display().fan.rows, Rows{"No Fan Alarms"});
    w.channel.replies["AL"] = "Alarms: " + alarms({"FAN:", "FAN 3 STOPPED"}) + ">";
    w.window.runStep(3);
    EXPECT_EQ(w.window.display().fan.led, kRed);
    EXPECT_EQ(w.window.display().fan.rows, Rows{"FAN 3 STOPPED"});
    // A heading with no lines turns the lamp red and empties the rows, so "FAN 3 STOPPED" does not
    // remain.
    w.channel.replies["AL"] = "Alarms: FAN:\r\n>";
    w.window.runStep(3);
    EXPECT_EQ(w.window.display().fan.led, kRed);
    EXPECT_TRUE(w.window.display().fan.rows.empty());
}

} // namespace
} // namespace tessivar
