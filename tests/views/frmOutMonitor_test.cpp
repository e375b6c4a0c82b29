/*
 * Checks the output monitor window. The window lists the outputs of valid output cards for two
 * monitors, routes a chosen output to a monitor and shows where that output's signal comes from.
 * It also keeps a reduced health panel for monitor card 17. MonitorFrame scripts a MonitorRig with
 * card status replies before boot, and afterwards answers "Input: 0" to any query that is not
 * scripted. Loading sends nothing, while select, refresh and activated send SW and SS commands
 * whose order the tests pin down. readFrameLasts, cardOfFrameNumber and positionOnCard are tested
 * directly.
 */
#include "views/frmOutMonitor.h"

#include "model/clsQuorvelBoard.h"
#include "model/clsVoltages.h"
#include "monitor/MonitorRig.h"
#include "support/CardReplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace tessivar {

// Lets GoogleTest print the six detail strings in failure messages.
void PrintTo(const MonitorDetails& d, std::ostream* os) {
    *os << "{" << d.outputCard << ", " << d.reclockRate << ", " << d.input << ", " << d.inputCard
        << ", " << d.signalPresence << ", " << d.matrixCard << "}";
}

namespace {

using testing::MonitorRig;
using Commands = std::vector<std::string>;
using Items = std::vector<std::string>;

// Decimal strings from first to last inclusive; numbers(33, 35) gives "33", "34", "35".
Items numbers(int first, int last) {
    Items out;
    for (int n = first; n <= last; ++n)
        out.push_back(std::to_string(n));
    return out;
}

// A frame of two input cards, three output cards and the output monitor card, with the
// window open on it.
struct MonitorFrame {
    explicit MonitorFrame(bool card2Valid = true) {
        rig.scriptFrame({2, 3, 0, 17, 0});
        // Output 16 of card 2 carries HD, output 1 of card 3 the 270 rate; input 16 of card 1
        // has a signal.
        rig.channel.replies["OB 2"] =
            testing::cardStatusReply("OB 2", 12, {{1, 0x0070}, {9, 0x5000}});
        rig.channel.replies["OB 3"] =
            testing::cardStatusReply("OB 3", 12, {{1, 0x0070}, {2, 0x004A}});
        rig.channel.replies["IB 1"] =
            testing::cardStatusReply("IB 1", 5, {{1, 0x0070}, {2, 0x8000}});
        // Silencing card 2 before boot leaves it not valid at load.
        if (!card2Valid)
            rig.silence("OUTPUT", 2);
        // Card 17: V1 good, V3 bad, firmware 3, 37 degrees, 4 errors.
        rig.channel.replies["SB 17"] =
            testing::cardStatusReply("SB 17", 5, {{1, 0x0010}, {3, 0x0325}}, 4);
        // Booting after the replies are scripted lets the inventory read them. The default reply
        // answers the queries no test scripts, such as SS for an output that was never routed.
        rig.boot();
        rig.channel.defaultReply = "Input: 0\r\n>";
    }
    // Scripts the SS answer for one output, giving the input the controller reports as routed to
    // it.
    void route(int output, int input) {
        rig.channel.replies["SS " + std::to_string(output)] =
            "Output " + std::to_string(output) + " Input: " + std::to_string(input) + "\r\n>";
    }
    // Returns the position of an output number in a monitor's list, as select and selection use
    // it. An output that is not in the list fails the test.
    int indexOf(int monitor, int output) const {
        const Items& items = window.items(monitor);
        const auto it = std::find(items.begin(), items.end(), std::to_string(output));
        EXPECT_NE(it, items.end()) << output;
        return static_cast<int>(it - items.begin());
    }

    MonitorRig rig;
    clsVoltages voltages;
    // Declared last, so rig and voltages exist before the window takes them.
    frmOutMonitor window{rig.inventory, rig.calls, rig.settings, &voltages};
};

TEST(frmOutMonitor, ListsHoldTheOutputsOfValidCardsOnlyInBothLists) {
    MonitorFrame f(false);
    f.window.load();
    // Card 2 was silent, so its outputs 17..32 are missing from both lists.
    Items expected = numbers(1, 16);
    const Items third = numbers(33, 48);
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(f.window.items(1), expected);
    EXPECT_EQ(f.window.items(2), expected);
    EXPECT_FALSE(f.window.selection(1));
    EXPECT_TRUE(f.rig.channel.commands.empty()); // the load sends nothing
}

TEST(frmOutMonitor, LoadFillsTheReducedHealthPanelFromCard17) {
    MonitorFrame f;
    f.window.load();
    const MonitorHealth& h = f.window.health();
    EXPECT_EQ(h.v1Label, "+3.3V");
    EXPECT_EQ(h.v3Label, "+28.0V");
    EXPECT_EQ(h.v1, kGreen);
    EXPECT_EQ(h.v3, kRed);
    EXPECT_EQ(h.temperature, 37);
    EXPECT_EQ(h.fpgaRevision, "3");
    EXPECT_EQ(h.controlPort, "A");
    EXPECT_EQ(h.comErrors, "4");
    EXPECT_EQ(h.comErrorsBackground, kRed);

    // Gone offline: "INVALID", the last temperature and error colour kept.
    f.rig.silence("POWER", 17);
    // updateStatus reads the card record again before refresh copies it into the panel.
    f.rig.inventory.powerCard(17)->updateStatus();
    f.window.refresh();
    EXPECT_EQ(h.comErrors, "INVALID");
    EXPECT_EQ(h.controlPort, "INVALID");
    EXPECT_EQ(h.fpgaRevision, "INVALID");
    EXPECT_EQ(h.temperature, 37);
    EXPECT_EQ(h.comErrorsBackground, kRed);
}

TEST(frmOutMonitor, TakingAMonitorRoutesTheOutputAndFillsItsSixDetails) {
    struct Case {
        int output;
        int input;
        MonitorDetails details;
    };
    // Input 16 is on input card 1 with its presence bit set, hence YES. Input 200 is on card 13,
    // since 200 / 16 rounds up to 13. Output 32 is position 16 on card 2 and output 33 is position
    // 1 on card 3, so their reclock rates come from the words scripted for those cards, while card
    // 1 outputs give NA. Zero and negative inputs map to card 0.
    const Case cases[] = {
        {32, 16, {"2", "HD", "16", "1", "YES", "1"}},
        {33, 200, {"3", "270", "200", "13", "NO", "11"}},
        {1, 15, {"1", "NA", "15", "1", "NO", "1"}},
        {5, 0, {"1", "NA", "0", "0", "NO", "0"}},
        // A negative input (a garbled answer) is on no input card.
        {6, -3, {"1", "NA", "-3", "0", "NO", "0"}},
        {7, -16, {"1", "NA", "-16", "0", "NO", "0"}},
        {8, -17, {"1", "NA", "-17", "0", "NO", "0"}},
    };
    for (const Case& c : cases) {
        MonitorFrame f;
        f.window.load();
        f.route(c.output, c.input);
        f.window.select(1, f.indexOf(1, c.output));
        const std::string out = std::to_string(c.output);
        // The route is sent first and then read back.
        EXPECT_EQ(f.rig.channel.commands, (Commands{"SW 1," + out + ",M", "SS " + out})) << out;
        EXPECT_EQ(f.window.details(1), c.details) << out;
        EXPECT_EQ(f.window.details(2), MonitorDetails{}) << "monitor 2 untouched";
    }
}

TEST(frmOutMonitor, RefreshRenewsTheDetailsOfMonitorsWithASelectionOnly) {
    MonitorFrame f;
    f.window.load();
    f.route(3, 16);
    f.window.select(2, f.indexOf(2, 3));
    f.rig.channel.commands.clear();
    // The output is rerouted without a new selection, so refresh must query it again to see the
    // change.
    f.route(3, 17);
    f.window.refresh();
    // Monitor 1 has no selection, so only monitor 2's output is queried.
    EXPECT_EQ(f.rig.channel.commands, Commands{"SS 3"});
    EXPECT_EQ(f.window.details(2).input, "17");
    // Input 17 is the first input of card 2.
    EXPECT_EQ(f.window.details(2).inputCard, "2");
}

TEST(frmOutMonitor, ActivationTakesTheRoutesTheControllerReportsAgain) {
    MonitorFrame f;
    f.window.load();
    // Monitor 1 reports input 0 and stays unselected. Monitor 2 reports 40, which is then routed
    // and queried like a selection.
    f.rig.channel.replies["SS 1,M"] = "Monitor 1 Input: 0\r\n>";
    f.rig.channel.replies["SS 2,M"] = "Monitor 2 Input: 40\r\n>";
    f.route(40, 7);
    f.window.activated();
    EXPECT_EQ(f.rig.channel.commands, (Commands{"SS 1,M", "SS 2,M", "SW 2,40,M", "SS 40"}));
    EXPECT_EQ(f.window.selection(2), f.indexOf(2, 40));
    EXPECT_EQ(f.window.details(2).input, "7");
    EXPECT_FALSE(f.window.selection(1));

    // A route the list does not hold (an output of a card that was not valid at load) keeps
    // the selection as it was.
    f.rig.channel.commands.clear();
    // Output 60 lies past the three output cards, so neither list holds it.
    f.rig.channel.replies["SS 2,M"] = "Monitor 2 Input: 60\r\n>";
    f.window.activated();
    EXPECT_EQ(f.rig.channel.commands, (Commands{"SS 1,M", "SS 2,M"}));
    EXPECT_EQ(f.window.selection(2), f.indexOf(2, 40));
}

TEST(frmOutMonitor, FrameMapSizeComesFromTheSettingsAndIsNeverWrittenBack) {
    struct Case {
        std::optional<std::string> inLasts;
        std::optional<std::string> outLasts;
        std::int16_t inputs;
        std::int16_t outputs;
        bool smallFrame;
    };
    // Missing, blank, non-numeric, negative, fractional or out-of-range texts fall back to 256,
    // and surrounding spaces are trimmed. 99999 and 40000 exceed the int16 range. Among these
    // cases, only 192 inputs with 288 outputs make a small frame.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 256, 256, false},
        {"192", "288", 192, 288, true},
        {" 192 ", "288", 192, 288, true},
        {"192", "256", 192, 256, false},
        {"abc", "288", 256, 288, false},
        {"192", "99999", 192, 256, false},
        {"192", "40000", 192, 256, false},
        {"-192", "288", 256, 288, false},
        {"", "288", 256, 288, false},
        {"19.2", "288", 256, 288, false},
    };
    for (const Case& c : cases) {
        MonitorFrame f;
        if (c.inLasts)
            f.rig.settings.write("Matrix", "inLasts", *c.inLasts);
        if (c.outLasts)
            f.rig.settings.write("Matrix", "outLasts", *c.outLasts);
        // Writes made during setup are cleared, so the later check sees only what load writes.
        f.rig.settings.clearWrites();
        const FrameLasts lasts = readFrameLasts(f.rig.settings);
        EXPECT_EQ(lasts.inputs, c.inputs) << c.inLasts.value_or("absent");
        EXPECT_EQ(lasts.outputs, c.outputs) << c.outLasts.value_or("absent");
        f.window.load();
        EXPECT_EQ(f.window.frameMap().isSmallFrame(), c.smallFrame);
        EXPECT_TRUE(f.rig.settings.writes().empty());
        // The stored text, even an invalid one, is left as it was written.
        EXPECT_EQ(f.rig.settings.read("Matrix", "inLasts"), c.inLasts);
    }
}

TEST(frmOutMonitor, FrameNumbersToCardAndPosition) {
    const struct {
        std::int16_t number;
        std::int16_t card;
        std::int16_t position;
    } cases[] = {{0, 0, 16},  {1, 1, 1},  {16, 1, 16},  {17, 2, 1},
                 {32, 2, 16}, {33, 3, 1}, {512, 32, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(cardOfFrameNumber(c.number), c.card) << c.number;
        EXPECT_EQ(positionOnCard(c.number), c.position) << c.number;
    }
    // Every negative number, down to the int16 minimum, is on card 0.
    for (const std::int16_t below : {-1, -3, -15, -16, -17, -32768})
        EXPECT_EQ(cardOfFrameNumber(below), 0) << below;
}

TEST(frmOutMonitor, ClearErrorsAndPowerAddressTheMonitorCard) {
    MonitorFrame f;
    f.window.load();
    // The clear command addresses the monitor card as P,17.
    f.window.clearErrors();
    EXPECT_EQ(f.rig.channel.commands, Commands{"CL P,17"});

    f.rig.channel.commands.clear();
    f.rig.channel.replies["PM S,17"] = "Power ON\r\n>";
    // Two Yes answers: one to turn the card off and one to confirm.
    f.rig.prompt.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    bool sent = false;
    // The callback receives whether the off command went out, and power() also returns true.
    EXPECT_TRUE(f.window.power(f.rig.prompt, [&](bool s) { sent = s; }));
    EXPECT_TRUE(sent);
    EXPECT_EQ(f.rig.prompt.messages(),
              (std::vector<std::string>{
                  "The output monitor card is currently ON.  Do you want to turn it OFF?",
                  "YOU ARE ABOUT TO TURN THIS CARD OFF!  ARE YOU SURE?"}));
    // The current state is queried first, so the first prompt can say ON and offer OFF.
    EXPECT_EQ(f.rig.channel.commands, (Commands{"PM S,17", "PM S,17,OFF"}));
}

TEST(frmOutMonitor, AMonitorCardGoneFromTheInventoryIsNotValidAndGetsNoCommands) {
    MonitorFrame f;
    f.window.load();
    // Scripting a frame whose fourth count is 16 and then reinitialising leaves card 17 out of the
    // inventory.
    f.rig.scriptFrame({2, 3, 0, 16, 0});
    f.rig.inventory.InitCardArrays(); // "&Reinitialize" on a frame without card 17
    f.rig.channel.commands.clear();
    f.window.clearErrors();
    f.rig.prompt.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    EXPECT_FALSE(f.window.power(f.rig.prompt));
    EXPECT_TRUE(f.rig.channel.commands.empty());
    // The card is not valid, so no prompt is shown and nothing is sent.
    EXPECT_TRUE(f.rig.prompt.boxes.empty());
    f.window.refresh();
    // Health falls to INVALID, with V1 red.
    EXPECT_EQ(f.window.health().comErrors, "INVALID");
    EXPECT_EQ(f.window.health().v1, kRed);
}

} // namespace
} // namespace tessivar
