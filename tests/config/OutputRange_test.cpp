/*
 * Checks the output range machinery. It covers the check of the typed start and end text, and the
 * run that sends one command per output and asks between outputs whether to go on. It also covers
 * how a channel outcome maps to a run fault, and the report built from how far a run got.
 * executeOverRange joins all of these with the prompt, the frame calls and the event history. The
 * run tests drive runOverRange with lambdas that record each output sent and script the answer to
 * the between-outputs question; the last three go through a MonitorRig.
 */
#include "config/OutputRange.h"

#include "monitor/MonitorPorts.h"
#include "monitor/MonitorRig.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <vector>

namespace tessivar {
namespace {

// An empty message means the range passes. Both texts must be plain digits, with no sign or space.
// Zero is refused before size, so "12345" with end "0" is told that the end cannot be 0. Size goes
// by typed length, so "0017" passes while "00017" is too large, and text far past any integer is
// refused. The limit fits 16 outputs per card: 4 cards allow 64 but not 65.
TEST(OutputRange, ChecksRunInTheirOrderAndDecideOnTheTypedText) {
    const struct {
        const char* start;
        const char* end;
        std::int16_t outputCards;
        const char* message; // empty: the range passes
        OutputRange range;
    } cases[] = {
        {"0017", "20", 4, "", {17, 20}},
        {"16", "16", 1, "", {16, 16}},
        {"1", "64", 4, "", {1, 64}},
        {"9999", "9999", 625, "", {9999, 9999}},
        {"1", "65", 4, "The end value is not a valid output.", {}},
        {"1", "1", 0, "The end value is not a valid output.", {}},
        {"5", "4", 4, "The start value cannot be larger than the end value.", {}},
        {"", "4", 4, "The start value is not valid.", {}},
        {"-1", "4", 4, "The start value is not valid.", {}},
        {"+3", "4", 4, "The start value is not valid.", {}},
        {" 3", "4", 4, "The start value is not valid.", {}},
        {"3", "", 4, "The end value is not valid.", {}},
        {"3", "4.0", 4, "The end value is not valid.", {}},
        {"x", "y", 4, "The start value is not valid.", {}},
        {"0", "x", 4, "The end value is not valid.", {}},
        {"0", "4", 4, "The start value cannot be 0.", {}},
        {"00000000", "0", 4, "The start value cannot be 0.", {}},
        {"3", "0000", 4, "The end value cannot be 0.", {}},
        {"12345", "4", 4, "The start value is too large.", {}},
        {"12345", "0", 4, "The end value cannot be 0.", {}},
        {"00017", "20", 4, "The start value is too large.", {}},
        {"5", "12345", 4, "The end value is too large.", {}},
        // Far past any integer: refused by length, never converted.
        {"99999999999999999999999999", "1", 4, "The start value is too large.", {}},
        {"1", "184467440737095516160000", 4, "The end value is too large.", {}},
        {"40000000000", "2", 4, "The start value is too large.", {}},
    };
    // A range is returned exactly when the message is empty.
    for (const auto& c : cases) {
        const RangeCheck check = checkOutputRange(c.start, c.end, c.outputCards);
        EXPECT_EQ(check.message, c.message) << c.start << " " << c.end;
        EXPECT_EQ(check.range.has_value(), *c.message == '\0') << c.start << " " << c.end;
        if (check.range) {
            EXPECT_EQ(*check.range, c.range);
        }
    }
}

// The step callback is asked between outputs with the count done and the total, starting at (1, 5)
// for outputs 10 to 14. Stop or Abandon at 3 ends the run with 10 to 12 sent; Stop still reports
// those outputs, while Abandon marks the run abandoned and its report is empty.
TEST(OutputRange, ARunCanBeStoppedOrAbandonedBetweenOutputs) {
    const struct {
        RangeStep at3;
        std::vector<int> sent;
        bool abandoned;
        const char* report;
    } cases[] = {
        {RangeStep::Continue, {10, 11, 12, 13, 14}, false, "set for outputs 10 to 14"},
        {RangeStep::Stop, {10, 11, 12}, false, "set for outputs 10 to 12"},
        {RangeStep::Abandon, {10, 11, 12}, true, ""},
    };
    for (const auto& c : cases) {
        std::vector<int> sent;
        std::vector<std::pair<int, int>> progress;
        const OutputRange range{10, 14};
        const RangeRun run = runOverRange(
            range,
            [&](int n) {
                sent.push_back(n);
                return RangeFault::None;
            },
            [&](int done, int total) {
                progress.emplace_back(done, total);
                return done == 3 ? c.at3 : RangeStep::Continue;
            });
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(run.done, static_cast<int>(c.sent.size()));
        EXPECT_EQ(run.abandoned, c.abandoned);
        EXPECT_EQ(progress.front(), std::make_pair(1, 5))
            << "asked before every output but the first";
        EXPECT_EQ(rangeReport(range, run, {"set for output ", "set for outputs "}), c.report);
    }
}

// Nothing goes out past an output whose command was not heard: the report names the outputs
// set and, on a line of its own, those left unset and why.
TEST(OutputRange, ARunEndsAtTheFirstOutputTheControllerDidNotHear) {
    // The texts are set in the singular and the plural, then not set in the singular and the
    // plural.
    const RangeReportTexts texts{"set for output ", "set for outputs ", "not set for output ",
                                 "not set for outputs "};
    // An output that was sent but not heard counts as not done: with 12 unheard, 10 to 12 are
    // sent, done is 2, and 12 starts the unset range. NotSent on the first output leaves done at 0
    // and no set line. With lostAt 1, LinkLost comes after output 10, so 11 is never sent.
    const struct {
        const char* name;
        OutputRange range;
        int failing;      // this output's command is not heard (0: none)
        RangeFault fault; // how
        int lostAt;       // the link goes after this many outputs (0: never)
        std::vector<int> sent;
        int done;
        const char* report;
    } cases[] = {
        {"unanswered mid-range",
         {10, 14},
         12,
         RangeFault::Unanswered,
         0,
         {10, 11, 12},
         2,
         "set for outputs 10 to 11\nnot set for outputs 12 to 14: the frame controller did not "
         "answer the command for output 12."},
        {"unanswered last",
         {10, 14},
         14,
         RangeFault::Unanswered,
         0,
         {10, 11, 12, 13, 14},
         4,
         "set for outputs 10 to 13\nnot set for output 14: the frame controller did not answer "
         "the command for output 14."},
        {"no link from the start",
         {10, 14},
         10,
         RangeFault::NotSent,
         0,
         {10},
         0,
         "not set for outputs 10 to 14: there is no link to the frame controller."},
        {"one output, no link",
         {7, 7},
         7,
         RangeFault::NotSent,
         0,
         {7},
         0,
         "not set for output 7: there is no link to the frame controller."},
        {"link lost between",
         {10, 14},
         0,
         RangeFault::None,
         1,
         {10},
         1,
         "set for output 10\nnot set for outputs 11 to 14: the link to the frame controller was "
         "lost."},
    };
    for (const auto& c : cases) {
        std::vector<int> sent;
        const RangeRun run = runOverRange(
            c.range,
            [&](int n) {
                sent.push_back(n);
                // Only the failing output returns a fault. lostAt 0 never matches, since the step
                // is first asked with 1 done.
                return n == c.failing ? c.fault : RangeFault::None;
            },
            [&](int done, int) {
                return done == c.lostAt ? RangeStep::LinkLost : RangeStep::Continue;
            });
        EXPECT_EQ(sent, c.sent) << c.name;
        EXPECT_EQ(run.done, c.done) << c.name;
        // Each of these runs stops short of its range.
        EXPECT_FALSE(run.complete(c.range)) << c.name;
        EXPECT_EQ(rangeReport(c.range, run, texts), c.report) << c.name;
    }
}

// Silent and Cut both become Unanswered; NotSent and Dropped become NotSent, which the report
// words as having no link.
TEST(OutputRange, ACommandsOutcomeIsTheRunsFault) {
    EXPECT_EQ(faultOf(ICommandChannel::Outcome::Answered), RangeFault::None);
    EXPECT_EQ(faultOf(ICommandChannel::Outcome::Silent), RangeFault::Unanswered);
    EXPECT_EQ(faultOf(ICommandChannel::Outcome::Cut), RangeFault::Unanswered);
    EXPECT_EQ(faultOf(ICommandChannel::Outcome::NotSent), RangeFault::NotSent);
    EXPECT_EQ(faultOf(ICommandChannel::Outcome::Dropped), RangeFault::NotSent);
}

// A run of {1, false} over 7 to 9 names only output 7, with the singular text; a run with nothing
// done reports nothing.
TEST(OutputRange, ReportsNameOneOutputOrTheRangeDone) {
    const OutputRange one{7, 7};
    EXPECT_EQ(rangeReport(one, {1, false}, {"one ", "many "}), "one 7");
    const OutputRange many{7, 9};
    EXPECT_EQ(rangeReport(many, {1, false}, {"one ", "many "}), "one 7")
        << "stopped after the first output";
    EXPECT_EQ(rangeReport(many, {0, false}, {"one ", "many "}), "");
}

// The failed check is shown in the prompt and no run starts: the sender and both hooks are never
// called, and the start and end strings keep their typed text.
TEST(OutputRange, AFailedCheckIsToldAndTheBoxesStayAsTyped) {
    testing::MonitorRig rig;
    DirectFrameCalls calls(rig.commands, rig.inventory, rig.channel);
    std::string start = "5";
    std::string end = "4";
    int sent = 0;
    bool started = false;
    bool finished = false;
    RangeRunHooks hooks;
    hooks.started = [&](int) { started = true; };
    hooks.finished = [&] { finished = true; };
    const auto run = executeOverRange(
        start, end, 4, rig.prompt, {"a ", "b "}, calls,
        [&sent](clsControllerCommands&, int) -> std::optional<std::string> {
            ++sent;
            return std::nullopt;
        },
        std::move(hooks));
    EXPECT_FALSE(run.has_value());
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(rig.channel.commands.empty());
    EXPECT_FALSE(started || finished) << "no run, nothing to start or finish";
    EXPECT_EQ(rig.prompt.messages(),
              std::vector<std::string>{"The start value cannot be larger than the end value."});
    EXPECT_EQ(start, "5");
    EXPECT_EQ(end, "4");
}

// With the link down nothing of the range is tried, and the report says why in the words of
// every refused write.
TEST(OutputRange, ARunWithTheLinkDownSendsNothingAndSaysWhy) {
    // With refused set, no output is tried. The report joins the plural not-set text, the range,
    // the refused words and ": nothing was sent."
    testing::MonitorRig rig;
    DirectFrameCalls calls(rig.commands, rig.inventory, rig.channel);
    calls.refused = "the link is lost";
    std::string start = "1";
    std::string end = "3";
    int sent = 0;
    executeOverRange(start, end, 4, rig.prompt,
                     {"Set output ", "Set outputs ", "Not set output ", "Not set outputs "}, calls,
                     [&sent](clsControllerCommands&, int) -> std::optional<std::string> {
                         ++sent;
                         return std::nullopt;
                     },
                     {});
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(rig.prompt.messages(),
              std::vector<std::string>{"Not set outputs 1 to 3: the link is lost: nothing "
                                       "was sent."});
}

// The outputs of a range go out back to back (no poll step between them), and a run cut short
// because its window closed leaves what it changed in the event history, since no window is
// left to tell it.
TEST(OutputRange, ARunCutShortByItsWindowClosingIsKeptInTheHistory) {
    // The second betweenCommands call asks for both a stop and a close, after outputs 1 and 2 have
    // gone. abandoned then reads true, so no box is shown, and the partial result goes to the
    // history through noted with ", before its window was closed." added.
    testing::MonitorRig rig;
    DirectFrameCalls calls(rig.commands, rig.inventory, rig.channel);
    std::vector<std::string> noted;
    calls.noted = [&noted](const PollEvent& e) { noted.push_back(e.text); };
    std::stop_source stop;
    std::stop_source closing;
    int between = 0;
    calls.betweenCommands = [&] {
        if (++between == 2) {
            closing.request_stop();
            stop.request_stop();
        }
    };
    std::string start = "1";
    std::string end = "5";
    RangeRunHooks hooks;
    hooks.stop = stop.get_token();
    hooks.closing = closing.get_token();
    hooks.abandoned = [&] { return closing.stop_requested(); };
    std::vector<int> sent;
    executeOverRange(
        start, end, 8, rig.prompt, {"Rate set for output ", "Rate set for outputs "}, calls,
        [&sent](clsControllerCommands&, int n) -> std::optional<std::string> {
            sent.push_back(n);
            return std::nullopt;
        },
        std::move(hooks));
    EXPECT_EQ(sent, (std::vector<int>{1, 2}));
    EXPECT_TRUE(rig.prompt.boxes.empty()) << "the window has gone";
    EXPECT_EQ(noted, std::vector<std::string>{
                         "Rate set for outputs 1 to 2, before its window was closed."});
}

} // namespace
} // namespace tessivar
