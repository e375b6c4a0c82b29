/*
 * Tests the card window helpers against a scripted frame or fakes: cardValues turning a polled
 * record, or null, into display values; railColour's colour rule; CardRef finding its card again
 * in the inventory after a rebuild; and runPowerDialog's two-question power switch. Rig tests
 * start a frame, script or silence a card's reply, then call updateStatus so the record holds that
 * poll before the view reads it. The power test gives each case a fresh fake channel and fake
 * prompt, then checks the questions shown, the commands sent and what the callback got.
 */
#include "views/CardWindow.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessivar {
namespace {

using testing::MonitorRig;

TEST(CardWindow, ValueBoxesFollowTheRecordAndKeepColourAndTemperatureWhileNotValid) {
    MonitorRig rig;
    // Two input cards and nothing else, so inputCard(1) and inputCard(2) both exist.
    rig.start({2, 0, 0, 0, 0});
    rig.answer("INPUT", 2, 0x0003);
    rig.inventory.inputCard(2)->updateStatus();
    // Silenced, card 1's next status update leaves its record not valid, unlike card 2.
    rig.silence("INPUT", 1);
    rig.inventory.inputCard(1)->updateStatus();

    const CardValues good = cardValues(rig.inventory.inputCard(2));
    EXPECT_TRUE(good.valid);
    // The 0x0003 answered above shows as the count "3", on red because it is not zero.
    EXPECT_EQ(good.errors, "3");
    EXPECT_EQ(good.errorsBackground, kRed);
    ASSERT_TRUE(good.temperature.has_value());

    // A silenced record and a null pointer must read the same way. The cast gives the braced list
    // one element type.
    for (const clsQuorvelBoard* notValid :
         {rig.inventory.inputCard(1), static_cast<clsQuorvelBoard*>(nullptr)}) {
        const CardValues v = cardValues(notValid);
        EXPECT_FALSE(v.valid);
        EXPECT_EQ(v.cardType, "INVALID");
        EXPECT_EQ(v.controlPort, "INVALID");
        EXPECT_EQ(v.fpgaRevision, "INVALID");
        EXPECT_EQ(v.errors, "INVALID");
        EXPECT_FALSE(v.errorsBackground.has_value());
        EXPECT_FALSE(v.temperature.has_value());
    }
}

TEST(CardWindow, RailColoursWithAndWithoutTheNaRule) {
    const struct {
        bool flag;
        const char* label;
        bool naRule;
        Colour expected;
    } cases[] = {{true, "3.3V", true, kGreen}, {false, "3.3V", true, kRed},
                 {true, "NA", true, kBlack},   {false, "NA", true, kBlack},
                 {true, "NA", false, kGreen},  {false, "NA", false, kRed}};
    for (const auto& c : cases)
        EXPECT_EQ(railColour(c.flag, c.label, c.naRule), c.expected) << c.label << c.flag;
}

TEST(CardWindow, ACardRefFollowsTheInventoryThroughARebuild) {
    MonitorRig rig;
    rig.start({0, 3, 0, 0, 0});
    // The reference is looked up by category and slot, so it follows the inventory rather than one
    // record.
    CardRef ref(rig.inventory, "OUTPUT", 3);
    EXPECT_TRUE(ref.valid());
    rig.scriptFrame({0, 2, 0, 0, 0});
    // After the rebuild, output 3 is gone, so the reference neither exists nor is valid and yields
    // null.
    rig.inventory.InitCardArrays(); // "&Reinitialize" on a frame without card 3
    EXPECT_FALSE(ref.exists());
    EXPECT_FALSE(ref.valid());
    EXPECT_EQ(ref.record(), nullptr);
}

TEST(CardWindow, PowerDialogAsksTwiceAndSendsOnlyAfterTwoYes) {
    struct Case {
        const char* stateReply;
        std::vector<PromptAnswer> answers;
        std::vector<std::string> questions;
        std::vector<std::string> commands;
        // The button Enter presses: never the one that turns a card off.
        PromptAnswer byDefault;
        ICommandChannel::Outcome stateOutcome = ICommandChannel::Outcome::Answered;
        // When non-empty, this is set as the calls' refusal, so the state query itself is never
        // sent.
        std::string refused = {};
    };
    const std::string onFirst = "Output card 3 is currently ON.  Do you want to turn it OFF?";
    const std::string offFirst = "Output card 3 is currently OFF.  Do you want to turn it ON?";
    const std::string onSecond = "YOU ARE ABOUT TO TURN THIS CARD OFF!  ARE YOU SURE?";
    const std::string offSecond = "YOU ARE ABOUT TO TURN THIS CARD ON!  ARE YOU SURE?";
    const std::string unknown = "The frame did not say whether Output card 3 is on or off, so it "
                                "cannot be switched: nothing was sent.";
    using Outcome = ICommandChannel::Outcome;
    // First case: "Power: ON" asks onFirst, and two Yes answers send "PM O,3,OFF". An empty
    // answered reply and "power on" both read as OFF. A Cut or Silent state query gives the
    // unknown text and nothing else.
    const Case cases[] = {
        {"PM O,3\r\nPower: ON\r\n>",
         {PromptAnswer::Yes, PromptAnswer::Yes},
         {onFirst, onSecond},
         {"PM O,3", "PM O,3,OFF"},
         PromptAnswer::No},
        {"PM O,3\r\nPower: OFF\r\n>",
         {PromptAnswer::Yes, PromptAnswer::Yes},
         {offFirst, offSecond},
         {"PM O,3", "PM O,3,ON"},
         PromptAnswer::Yes},
        {"",
         {PromptAnswer::Yes, PromptAnswer::No},
         {offFirst, offSecond},
         {"PM O,3"},
         PromptAnswer::Yes},
        // "ON" in capitals only
        {"power on", {PromptAnswer::No}, {offFirst}, {"PM O,3"}, PromptAnswer::Yes},
        // A state nobody answered is no state to switch from: the operator is told so and
        // asked nothing.
        {"PM O,3\r\nPower: O",
         {PromptAnswer::Yes, PromptAnswer::Yes},
         {unknown},
         {"PM O,3"},
         PromptAnswer::Ok,
         Outcome::Cut},
        {"",
         {PromptAnswer::Yes, PromptAnswer::Yes},
         {unknown},
         {"PM O,3"},
         PromptAnswer::Ok,
         Outcome::Silent},
        // With the link down not even the state is asked.
        {"",
         {PromptAnswer::Yes, PromptAnswer::Yes},
         {"The link is lost: nothing was sent."},
         {},
         PromptAnswer::Ok,
         Outcome::Answered,
         "the link is lost"},
    };
    // Everything is rebuilt per case, so commands and prompt boxes from one case never reach the
    // next.
    for (const Case& c : cases) {
        testing::FakeCommandChannel channel;
        clsControllerCommands commands(channel);
        clsCardInventory inventory;
        DirectFrameCalls calls(commands, inventory, channel);
        calls.refused = c.refused;
        testing::FakePrompt prompt;
        channel.replies["PM O,3"] = c.stateReply;
        channel.outcomes["PM O,3"] = c.stateOutcome;
        prompt.answers.assign(c.answers.begin(), c.answers.end());
        // A nullopt would match neither true nor false below. The callback must therefore run in
        // every case, with false whenever fewer than two commands went out.
        std::optional<bool> sent;
        runPowerDialog(calls, prompt, "O", 3, PowerQuestions{"Output card ", {}, "CARD"},
                       [&sent](bool s) { sent = s; });
        EXPECT_EQ(prompt.messages(), c.questions) << c.stateReply;
        EXPECT_EQ(channel.commands, c.commands) << c.stateReply;
        EXPECT_EQ(sent, c.commands.size() == 2) << c.stateReply;
        // Each question box is a plain Yes/No box with no icon, under the program's title.
        for (const auto& box : prompt.boxes) {
            if (box.buttons == PromptButtons::Ok)
                continue; // the box that says why nothing was sent
            EXPECT_EQ(box.buttons, PromptButtons::YesNo);
            EXPECT_EQ(box.icon, PromptIcon::None);
            EXPECT_EQ(box.title, "Tessivar");
            EXPECT_EQ(box.byDefault, c.byDefault) << c.stateReply;
        }
    }
    // The expected text has no "17": a non-empty name replaces the prefix and number.
    EXPECT_EQ(firstPowerQuestion({"", "The output monitor card", "CARD"}, 17, true),
              "The output monitor card is currently ON.  Do you want to turn it OFF?");
    // The third field is the noun in the second question. False means the card is off, so it asks
    // about turning it ON.
    EXPECT_EQ(secondPowerQuestion({"Power supply ", {}, "SUPPLY"}, false),
              "YOU ARE ABOUT TO TURN THIS SUPPLY ON!  ARE YOU SURE?");
}

} // namespace
} // namespace tessivar
