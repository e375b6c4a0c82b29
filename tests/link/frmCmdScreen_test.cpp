/*
 * Tests the command-line window, frmCmdScreen, over a scripted FakeCommandChannel. They cover how
 * replies pile up in the response box under a length cap, which part of the command box goes out,
 * how a typed "SW" is read and guarded when its output is protected, a send that arrives while a
 * reply is still awaited, and the Up and Down history. Line<> wires a channel,
 * clsControllerCommands, card records and DirectFrameCalls into one screen, so a test only types,
 * sends and reads the boxes.
 */
#include "link/frmCmdScreen.h"

#include "commands/clsControllerCommands.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"

#include "common/OperatorPrompt.h"
#include "link/CommandChannel.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::FakeCommandChannel;

// The command line window over a scripted channel, its commands carried at once.
template <typename Channel = FakeCommandChannel> struct Line {
    // Members are built in declaration order, and commands and calls take the channel by
    // reference, so the channel must come first and calls must come before screen.
    Channel channel;
    clsControllerCommands commands{channel};
    clsCardInventory records;
    testing::FakePrompt prompt;
    DirectFrameCalls calls{commands, records, channel};
    frmCmdScreen screen{calls};
};

TEST(CommandLineResponse, NewestReplyFirstAndCutAtACarriageReturnPastTheCap) {
    // The block plus its "\r" fills indices 0 to 2990, so the earlier text starts at index 2991.
    // In the "cut at character 3000" case, "abcdefgh" takes 2991 to 2998 and its "\r" lands at
    // index 2999, the 3000th character, so the text is cut there. With "abcdefghijkl", the first
    // "\r" at or past that point is at index 3003, and the kept text ends there.
    const std::string block(2990, 'x');
    struct Case {
        const char* what;
        std::string reply;
        std::string previous;
        std::string expected;
    };
    const Case cases[] = {
        {"first reply", "VE reply", "", "VE reply\r"},
        {"on top of earlier", "new", "old\r", "new\rold\r"},
        {"no reply: an empty entry", "", "old\r", "\rold\r"},
        // 2990 + "\r" + 8 characters: 2999 long, within the cap.
        {"within the cap", block, "abcdefg\r", block + "\rabcdefg\r"},
        // The carriage return at character 3000 ends the kept text.
        {"cut at character 3000", block, "abcdefgh\rzzzz\r", block + "\rabcdefgh\r"},
        {"cut at the first return after 3000", block, "abcdefghijkl\rzz\r",
         block + "\rabcdefghijkl\r"},
        // None at or after character 3000: kept whole.
        {"no return to cut at", block, "abcdefghijklmnop", block + "\rabcdefghijklmnop"},
    };
    // prependReply puts the new reply and one "\r" in front of the earlier text, so even an empty
    // reply adds an entry.
    for (const Case& c : cases)
        EXPECT_EQ(prependReply(c.reply, c.previous), c.expected) << c.what;
}

TEST(CommandLineResponse, ManyRepliesKeepTheNewestAndEndAtAReturnNearTheCap) {
    Line<> line;
    auto& channel = line.channel;
    auto& screen = line.screen;
    // 400 sends of short replies overflow the cap many times, so the trimming on every send is
    // exercised, not just once.
    for (int i = 0; i < 400; ++i) {
        channel.defaultReply = "reply " + std::to_string(i) + "\r\n>";
        screen.setCommand("VE");
        screen.send();
    }
    const std::string& text = screen.txtResponse();
    // An rfind starting at position 0 can only match at the start, so this checks that the newest
    // reply comes first.
    EXPECT_EQ(text.rfind("reply 399", 0), 0U);
    EXPECT_GE(text.size(), kResponseCap);
    // The text may run a little past kResponseCap, because the cut waits for the next carriage
    // return; the check allows 20 characters for that.
    EXPECT_LT(text.size(), kResponseCap + 20);
    EXPECT_EQ(text.back(), '\r');
}

TEST(CommandLineSend, OnlyTheFirstLineOfTheCommandBoxGoesOut) {
    struct Case {
        std::string typed;
        std::vector<std::string> sent;
        std::string left;
    };
    const Case cases[] = {
        {"VE", {"VE"}, ""},
        {" SS 3,M ", {" SS 3,M "}, ""}, // otherwise unchanged
        {"", {""}, ""},                 // a bare carriage return
        {"VE\r\nAL\r\nET", {"VE"}, "AL\r\nET"},
        {"VE\nAL", {"VE"}, "AL"},
        {"VE\rAL", {"VE"}, "AL"},
        {"\nVE", {""}, "VE"},
        {"VE\r\n", {"VE"}, ""},
    };
    // A fresh Line per case, so no earlier command or box text carries over.
    for (const Case& c : cases) {
        Line<> line;
        auto& channel = line.channel;
        channel.defaultReply = "reply\r\n>";
        auto& screen = line.screen;
        screen.setCommand(c.typed);
        screen.send();
        EXPECT_EQ(channel.commands, c.sent);
        EXPECT_EQ(screen.txtCommand(), c.left);
        // The response box shows the channel's reply with one "\r" added, whatever was typed.
        EXPECT_EQ(screen.txtResponse(), "reply\r\n>\r");
        // One call per send, and the screen passes a timeout of 0 each time.
        EXPECT_EQ(channel.timeoutsSeen, std::vector<float>{0.0F});
    }
}

// The word is matched in any case and spaces may surround the numbers; a third number for sync is
// allowed. A trailing "M" for a monitor, another word, a missing input, a non-number or an output
// outside 16 signed bits gives no switch.
TEST(CommandLineSwitch, ATypedSwitchIsReadAsTheControllerReadsIt) {
    struct Case {
        const char* typed;
        std::optional<TypedSwitch> expected;
    } cases[] = {
        {"SW 1,5", TypedSwitch{1, 5}},
        {"sw 1,5", TypedSwitch{1, 5}},
        {"  Sw  12 , 7  ", TypedSwitch{12, 7}},
        {"SW 3,5,2", TypedSwitch{3, 5}}, // with a sync number
        {"SW3,5", TypedSwitch{3, 5}},    // no space before the output
        {"SW 3,0", TypedSwitch{3, 0}},   // the controller decides about input 0
        {"SW 3,5,M", std::nullopt},      // a monitor switch
        {"SW 3,5,M,2", std::nullopt},    // the same with a sync number
        {"SWX,3,5,1", std::nullopt},     // another word
        {"SS 3", std::nullopt},
        {"SW 3", std::nullopt},
        {"SW x,5", std::nullopt},
        {"SW 40000,5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typedSwitch(c.typed), c.expected) << c.typed;
}

// "SW 1,5" typed for a protected output is asked about first, naming the output; No sends
// nothing and leaves the command where it was. A switch the frame answered is passed on to
// the windows that show routes.
TEST(CommandLineSwitch, AProtectedOutputIsAskedAboutAndAnAnsweredSwitchIsPassedOn) {
    struct Case {
        const char* typed;
        std::optional<PromptAnswer> answer; // none: no question
        std::vector<std::string> sent;
        std::vector<TypedSwitch> passedOn;
    } cases[] = {
        {"SW 3,5", PromptAnswer::No, {}, {}},
        {"sw 3, 5", PromptAnswer::No, {}, {}},
        {"SW 3,5", PromptAnswer::Yes, {"SW 3,5"}, {{3, 5}}},
        {"SW 4,5", std::nullopt, {"SW 4,5"}, {{4, 5}}},
        {"SW 3,5,M", std::nullopt, {"SW 3,5,M"}, {}}, // monitor 3 is no output of the frame
        {"SS 3", std::nullopt, {"SS 3"}, {}},
        {"SW 4,0", std::nullopt, {"SW 4,0"}, {}},
    };
    for (const Case& c : cases) {
        FakeCommandChannel channel;
        channel.defaultReply = "reply\r\n>";
        clsControllerCommands commands{channel};
        clsCardInventory records;
        testing::FakePrompt prompt;
        DirectFrameCalls calls{commands, records, channel};
        std::vector<TypedSwitch> passedOn;
        // Switching holds the prompt, the test for whether an output is protected (here only 3),
        // the name shown for an output, and the callback that receives switches the frame
        // answered.
        frmCmdScreen screen{
            calls, frmCmdScreen::Switching{
                       prompt, [](std::int16_t output) { return output == 3; },
                       [](std::int16_t output) { return std::to_string(output) + " (PGM OUT)"; },
                       [&passedOn](const TypedSwitch& s) { passedOn.push_back(s); }}};
        if (c.answer)
            prompt.answers = {*c.answer};
        screen.setCommand(c.typed);
        screen.send();
        EXPECT_EQ(channel.commands, c.sent) << c.typed;
        EXPECT_EQ(passedOn, c.passedOn) << c.typed;
        // No answer given means no box may appear at all: outputs other than 3, monitor switches
        // and other commands are never asked about.
        if (!c.answer) {
            EXPECT_TRUE(prompt.boxes.empty()) << c.typed;
            continue;
        }
        ASSERT_EQ(prompt.boxes.size(), 1U) << c.typed;
        EXPECT_EQ(prompt.boxes[0].message, "Output 3 (PGM OUT) is protected.\rSend \"" +
                                               std::string(c.typed) + "\" anyway?");
        EXPECT_EQ(prompt.boxes[0].title, "Protected Outputs");
        EXPECT_EQ(prompt.boxes[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(prompt.boxes[0].byDefault, PromptAnswer::No);
        // On No, nothing is sent, the typed text stays in the box as typed, and the response box
        // is left empty.
        if (*c.answer == PromptAnswer::No) {
            EXPECT_EQ(screen.txtCommand(), c.typed);
            EXPECT_EQ(screen.txtResponse(), "");
        }
    }

    // Nothing answered: nothing is passed on.
    FakeCommandChannel silent;
    // A channel that stays silent produces no answered switch, so the callback must not run even
    // for an unprotected "SW 4,5".
    silent.failing = ICommandChannel::Outcome::Silent;
    clsControllerCommands commands{silent};
    clsCardInventory records;
    testing::FakePrompt prompt;
    DirectFrameCalls calls{commands, records, silent};
    int passed = 0;
    frmCmdScreen screen{calls,
                        frmCmdScreen::Switching{prompt, [](std::int16_t) { return false; },
                                                [](std::int16_t) { return std::string(); },
                                                [&passed](const TypedSwitch&) { ++passed; }}};
    screen.setCommand("SW 4,5");
    screen.send();
    EXPECT_EQ(passed, 0);
}

// A channel whose reply wait runs a nested event loop in which Enter arrives again.
class ReenteringChannel : public FakeCommandChannel {
public:
    std::function<void()> duringWait;

protected:
    std::string sendCommand(const std::string& command, float& timeout) override {
        if (duringWait) {
            // The hook is moved out before it runs, so the nested send finds it empty and cannot
            // nest again.
            auto again = std::move(duringWait);
            again();
        }
        return FakeCommandChannel::sendCommand(command, timeout);
    }
};

TEST(CommandLineSend, ASendDuringTheReplyWaitSendsNothing) {
    Line<ReenteringChannel> line;
    auto& channel = line.channel;
    auto& screen = line.screen;
    // The nested send runs while "VE" awaits its reply. Only "VE" reaches the channel, and the
    // later "AL" still goes out, so the block ends when the wait does.
    channel.duringWait = [&] { screen.send(); };
    screen.setCommand("VE");
    screen.send();
    EXPECT_EQ(channel.commands, std::vector<std::string>{"VE"});
    screen.setCommand("AL");
    screen.send();
    EXPECT_EQ(channel.commands, (std::vector<std::string>{"VE", "AL"}));
}

TEST(CommandLineHistory, UpAndDownWalkEarlierCommandsAsInATerminal) {
    Line<> line;
    auto& channel = line.channel;
    auto& screen = line.screen;
    // The second "AL", sent straight after the first, and the empty command are not stored.
    for (const char* c : {"VE", "AL", "AL", "", "ET"}) {
        screen.setCommand(c);
        screen.send();
    }
    // Repeats and empty commands are not kept twice.
    EXPECT_EQ(screen.history(), (std::vector<std::string>{"VE", "AL", "ET"}));

    // Unsent text stays aside during browsing and comes back when Down passes the newest entry.
    screen.setCommand("SS 1"); // being typed
    struct Step {
        char key; // 'u' Up, 'd' Down
        const char* shown;
    };
    // Up goes ET, AL, VE and stays on the oldest. Down goes back through AL and ET to the typed
    // "SS 1" and stays there, and Up from there starts again at ET.
    const Step steps[] = {{'u', "ET"}, {'u', "AL"},   {'u', "VE"},   {'u', "VE"}, {'d', "AL"},
                          {'d', "ET"}, {'d', "SS 1"}, {'d', "SS 1"}, {'u', "ET"}};
    int n = 0;
    for (const Step& s : steps) {
        if (s.key == 'u')
            screen.historyUp();
        else
            screen.historyDown();
        EXPECT_EQ(screen.txtCommand(), s.shown) << "step " << n++;
    }
    // A recalled command goes out again and browsing starts over from the newest.
    screen.send();
    // The recalled "ET" goes out as typed. Since it matches the newest entry, it adds nothing, and
    // Up shows ET again.
    EXPECT_EQ(channel.commands.back(), "ET");
    screen.historyUp();
    EXPECT_EQ(screen.txtCommand(), "ET");
}

TEST(CommandLineHistory, NothingToRecallLeavesTheBoxAlone) {
    Line<> line;
    auto& screen = line.screen;
    screen.setCommand("VE");
    // With an empty history, both keys leave the typed text as it is.
    screen.historyUp();
    screen.historyDown();
    EXPECT_EQ(screen.txtCommand(), "VE");
}

TEST(CommandLineHistory, KeepsTheNewestHundred) {
    Line<> line;
    auto& screen = line.screen;
    // 150 different commands go in and the oldest 50 drop out, so the kept list runs from "SS 50"
    // to "SS 149".
    for (int i = 0; i < 150; ++i) {
        screen.setCommand("SS " + std::to_string(i));
        screen.send();
    }
    ASSERT_EQ(screen.history().size(), kHistoryLimit);
    EXPECT_EQ(screen.history().front(), "SS 50");
    EXPECT_EQ(screen.history().back(), "SS 149");
}

} // namespace
} // namespace tessivar
