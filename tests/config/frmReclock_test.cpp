/*
 * Tests the reclock form, which turns a typed start and end output and a rate into one "LR
 * card,position,rate" command per output and reports the result in message boxes. Outputs map to
 * cards sixteen at a time. Each test builds a fresh ReclockRig whose scripted channel answers
 * every command with success unless a test overrides the reply or outcome for one command. The
 * form sends through DirectFrameCalls, so the rig's channel records exactly what went out. The
 * form reads the output count from the inventory each time OK is pressed. A run that has started
 * can be cut short by a bad answer, an unheard command, or a stop between outputs.
 */
#include "config/frmReclock.h"

#include "monitor/MonitorRig.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <utility>
#include <vector>

namespace tessivar {
namespace {

using testing::MonitorRig;

TEST(Reclock, FrameOutputsToCardAndPosition) {
    // Each pair is an output number and its expected card and position, 1-based with sixteen
    // outputs per card: 17 is (17-1)/16+1 = card 2, (17-1)%16+1 = position 1, and 1024 is card 64,
    // position 16.
    const std::pair<int, CardOutput> cases[] = {{1, {1, 1}},   {16, {1, 16}}, {17, {2, 1}},
                                                {32, {2, 16}}, {33, {3, 1}},  {1024, {64, 16}}};
    for (const auto& [n, at] : cases)
        EXPECT_EQ(cardOutputOf(n), at) << n;
}

struct ReclockRig : MonitorRig {
    ReclockRig() {
        // The scripted frame has four output cards, so outputs 1 to 64 are valid; the case with an
        // end value of 65 relies on this.
        start({0, 4, 0, 0, 0});
        // Start-up traffic is dropped so that each test sees only the commands the form sends.
        channel.commands.clear();
        channel.defaultReply = "Reclock set\r\n>"; // the controller takes every command
    }
    // Members are built in declaration order, and the form takes a reference to calls, so calls
    // must stay declared above form.
    DirectFrameCalls calls{commands, inventory, channel};
    ReclockForm form{inventory, calls, prompt};
};

TEST(Reclock, ARangeSendsOneCommandPerOutputWithItsCardAndPosition) {
    ReclockRig rig;
    // Leading zeros are accepted, and a run that goes ahead rewrites the box without them. Output
    // 17 is card 2, position 1, so 17 to 20 become positions 1 to 4 of card 2.
    rig.form.txtStart = "0017";
    rig.form.txtEnd = "20";
    rig.form.rateCode = "540";
    // A value means the run went ahead; refusals before anything is sent give none.
    ASSERT_TRUE(rig.form.execute().has_value());
    EXPECT_EQ(rig.channel.commands,
              (std::vector<std::string>{"LR 2,1,540", "LR 2,2,540", "LR 2,3,540", "LR 2,4,540"}));
    EXPECT_EQ(rig.form.txtStart, "17");
    EXPECT_EQ(rig.form.txtEnd, "20");
    EXPECT_EQ(rig.prompt.messages(),
              std::vector<std::string>{"Output reclock rate set for outputs 17 to 20"});
}

TEST(Reclock, OneOutputEveryRate) {
    for (const char* rate : kReclockRates) {
        // A fresh rig per rate keeps the commands and messages of one rate out of the next.
        ReclockRig rig;
        rig.form.txtStart = "32";
        rig.form.txtEnd = "32";
        rig.form.rateCode = rate;
        rig.form.execute();
        // Output 32 is card 2, position 16. When the start equals the end, the message names a
        // single output.
        EXPECT_EQ(rig.channel.commands, std::vector<std::string>{std::string("LR 2,16,") + rate});
        EXPECT_EQ(rig.prompt.messages(),
                  std::vector<std::string>{"Output reclock rate set for output 32"});
    }
}

// Without a rate the controller would refuse every command: OK is refused once the range is
// valid, and nothing is sent. The range's own messages still come first.
TEST(Reclock, OkWithoutARateSendsNothingAndSaysSo) {
    const struct {
        const char* start;
        const char* end;
        const char* box;
    } cases[] = {
        {"64", "64", kReclockNoRate},
        {"1", "0064", kReclockNoRate},
        {"5", "4", "The start value cannot be larger than the end value."},
        {"", "4", "The start value is not valid."},
        {"1", "65", "The end value is not a valid output."},
    };
    for (const auto& c : cases) {
        ReclockRig rig;
        rig.form.txtStart = c.start;
        rig.form.txtEnd = c.end;
        // No rate is set in any case. The first two ranges are valid, "0064" included, so they
        // reach the no-rate refusal; the others fail on the range first.
        EXPECT_FALSE(rig.form.execute().has_value()) << c.start << "-" << c.end;
        EXPECT_TRUE(rig.channel.commands.empty());
        EXPECT_EQ(rig.prompt.messages(), std::vector<std::string>{c.box});
        // Unlike a run that goes ahead, a refusal leaves the boxes unnormalised, so "0064" stays
        // as typed.
        EXPECT_EQ(rig.form.txtEnd, c.end) << "the boxes stay as typed";
    }
}

// An answer that is no success ends the run at that output, and the report names it with
// what the controller said.
TEST(Reclock, AnAnswerThatIsNoSuccessEndsTheRunAndNamesTheOutput) {
    const struct {
        const char* reply; // to the command for output 19 (card 2, output 3)
        std::vector<std::string> sent;
        const char* box;
    } cases[] = {
        {"Error: unknown reclock rate\r\n>",
         {"LR 2,1,HD", "LR 2,2,HD", "LR 2,3,HD"},
         "Output reclock rate set for outputs 17 to 18\nOutput reclock rate not set for outputs "
         "19 to 20: the frame controller answered \"Error: unknown reclock rate\" to the command "
         "for output 19."},
        {"LR 2,3,HD\r\ncomm error\r\n>",
         {"LR 2,1,HD", "LR 2,2,HD", "LR 2,3,HD"},
         "Output reclock rate set for outputs 17 to 18\nOutput reclock rate not set for outputs "
         "19 to 20: the frame controller answered \"comm error\" to the command for output 19."},
        {"LR 2,3,HD\r\n>",
         {"LR 2,1,HD", "LR 2,2,HD", "LR 2,3,HD"},
         "Output reclock rate set for outputs 17 to 18\nOutput reclock rate not set for outputs "
         "19 to 20: the frame controller gave no answer to the command for output 19."},
        {"LR 2,3,HD\r\nReclock 2,3 HD\r\n>",
         {"LR 2,1,HD", "LR 2,2,HD", "LR 2,3,HD", "LR 2,4,HD"},
         "Output reclock rate set for outputs 17 to 20"},
    };
    for (const auto& c : cases) {
        ReclockRig rig;
        // Only output 19's command gets this reply; every other command gets the default success.
        // The cases cover an error line, an echo followed by an error, an echo alone (which counts
        // as no answer), and an echo followed by a reclock line, which counts as success and lets
        // the run reach output 20.
        rig.channel.replies["LR 2,3,HD"] = c.reply;
        rig.form.txtStart = "17";
        rig.form.txtEnd = "20";
        rig.form.rateCode = "HD";
        // A run cut short still returns a value, because commands were sent.
        ASSERT_TRUE(rig.form.execute().has_value());
        EXPECT_EQ(rig.channel.commands, c.sent) << c.reply;
        EXPECT_EQ(rig.prompt.messages(), std::vector<std::string>{c.box});
    }
}

TEST(Reclock, TheOutputCountIsTheInventorysAtEachPress) {
    ReclockRig rig;
    rig.form.txtStart = "1";
    rig.form.txtEnd = "64";
    // The frame now has three output cards. The reinitialise step re-reads it, leaving outputs 1
    // to 48, so the end value 64 that was typed earlier is no longer valid.
    rig.scriptFrame({0, 3, 0, 0, 0});
    rig.inventory.InitCardArrays(); // "&Reinitialize": one output card fewer
    // Traffic from reinitialising is dropped so that the empty check below covers only the form.
    rig.channel.commands.clear();
    EXPECT_FALSE(rig.form.execute().has_value());
    EXPECT_TRUE(rig.channel.commands.empty());
    EXPECT_EQ(rig.prompt.messages(),
              std::vector<std::string>{"The end value is not a valid output."});
}

// The operator's "Stop" or the window closing, between two outputs: the run ends before the
// next output; only a stopped run is reported.
TEST(Reclock, StoppedPartWayReportsWhatWasSetUnlessTheWindowClosed) {
    const struct {
        const char* name;
        bool windowClosed;
        std::vector<std::string> boxes;
    } cases[] = {
        {"Stop", false, {"Output reclock rate set for outputs 1 to 20"}},
        {"window closed", true, {}},
    };
    for (const auto& c : cases) {
        ReclockRig rig;
        rig.form.txtStart = "1";
        rig.form.txtEnd = "64";
        rig.form.rateCode = "HD";
        std::stop_source stop;
        bool closed = false;
        // Runs between two commands. After the twentieth command (output 20, card 2, position 4),
        // it requests the stop; in the window case, it first makes abandoned() return true.
        rig.calls.betweenCommands = [&] {
            if (rig.channel.commands.size() == 20) {
                closed = c.windowClosed;
                stop.request_stop();
            }
        };
        int total = 0;
        std::vector<std::pair<int, int>> progress;
        // A value the box count can never reach, so the check below also proves that finished ran.
        std::size_t boxesWhenFinished = 99;
        RangeRunHooks hooks;
        hooks.stop = stop.get_token();
        hooks.started = [&](int outputs) { total = outputs; };
        hooks.progress = [&](int done, int of) { progress.emplace_back(done, of); };
        hooks.finished = [&] { boxesWhenFinished = rig.prompt.boxes.size(); };
        hooks.abandoned = [&] { return closed; };
        const auto run = rig.form.execute(std::move(hooks));
        ASSERT_TRUE(run.has_value()) << c.name;
        EXPECT_EQ(total, 64) << c.name;
        // Progress carries the count already done, so twenty calls run from (1, 64) to (20, 64),
        // although only twenty commands are sent.
        ASSERT_EQ(progress.size(), 20U) << c.name << ": before each output after the first";
        EXPECT_EQ(progress.front(), std::make_pair(1, 64)) << c.name;
        EXPECT_EQ(progress.back(), std::make_pair(20, 64)) << c.name;
        // finished is called before any box is shown.
        EXPECT_EQ(boxesWhenFinished, 0U) << c.name << ": the run has ended before the report";
        EXPECT_EQ(rig.channel.commands.size(), 20U) << c.name;
        EXPECT_EQ(rig.channel.commands.back(), "LR 2,4,HD") << c.name;
        // A stop by the operator reports outputs 1 to 20; a closed window reports nothing.
        EXPECT_EQ(rig.prompt.messages(), c.boxes) << c.name;
    }
}

// A command the controller did not hear ends the run there: what follows is never sent, and
// one box says which outputs were set and which were not.
TEST(Reclock, ARunStopsAtTheFirstOutputWhoseCommandWasNotHeard) {
    const struct {
        const char* failing;
        // Silent means the command went out unanswered; NotSent means there was no link. In both
        // cases, the failing command still appears in the channel's record.
        ICommandChannel::Outcome outcome;
        std::size_t sent;
        const char* box;
    } cases[] = {
        {"LR 2,4,HD", ICommandChannel::Outcome::Silent, 20,
         "Output reclock rate set for outputs 1 to 19\nOutput reclock rate not set for outputs 20 "
         "to 64: the frame controller did not answer the command for output 20."},
        {"LR 1,2,HD", ICommandChannel::Outcome::NotSent, 2,
         "Output reclock rate set for output 1\nOutput reclock rate not set for outputs 2 to 64: "
         "there is no link to the frame controller."},
        {"LR 1,1,HD", ICommandChannel::Outcome::Silent, 1,
         "Output reclock rate not set for outputs 1 to 64: the frame controller did not answer "
         "the command for output 1."},
    };
    for (const auto& c : cases) {
        ReclockRig rig;
        // Only the named command fails; every other command gets the default success.
        rig.channel.outcomes[c.failing] = c.outcome;
        rig.form.txtStart = "1";
        rig.form.txtEnd = "64";
        rig.form.rateCode = "HD";
        bool finished = false;
        RangeRunHooks hooks;
        hooks.finished = [&] { finished = true; };
        ASSERT_TRUE(rig.form.execute(std::move(hooks)).has_value());
        // finished is called even when a failure ends the run.
        EXPECT_TRUE(finished);
        // The failing command is the last one recorded: output 20 is the twentieth command and
        // output 2 is the second. When output 1 fails, the report has no "set" line at all.
        ASSERT_EQ(rig.channel.commands.size(), c.sent) << c.failing;
        EXPECT_EQ(rig.channel.commands.back(), c.failing);
        EXPECT_EQ(rig.prompt.messages(), std::vector<std::string>{c.box});
    }
}

} // namespace
} // namespace tessivar
