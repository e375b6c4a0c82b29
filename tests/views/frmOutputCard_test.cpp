/*
 * Tests for the output card window, built each time on a CardRig that scripts the frame's card
 * records and the channel's replies. The first test checks the subtype family and rail lamps read
 * from status word 1. The next three check the list of sixteen rows: the physical outputs, the
 * lock rates, the routed inputs read five outputs per refresh, and routes shared with other
 * windows through routeRead and routeLearnt. The last test checks that the option card box follows
 * every refresh while its buttons are fixed at load.
 */
#include "views/frmOutputCard.h"

#include "support/CardRig.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tessivar {
namespace {

using testing::CardRig;
using testing::temperatureWord;

// Rail bits of status word 1: a set bit shows that rail's lamp green, so kV1 | kV3 lights rails 1
// and 3 and leaves 2 and 4 red.
constexpr int kV1 = 0x10, kV2 = 0x20, kV3 = 0x40, kV4 = 0x80;

// Builds the channel's answer to "SS <output>" for a scripted route, ending in the prompt
// character; tests key it by the same command text that the window sends.
std::string routeReply(int output, int input) {
    return "SS " + std::to_string(output) + "\r\nOutput " + std::to_string(output) +
           " Input: " + std::to_string(input) + "\r\n>";
}

// The low nibble of word 1 picks the family, and each family fixes the four labels; an "NA" rail
// always shows black, whatever its bit says.
TEST(OutputCardWindow, RailLabelsAndLampsPerSubTypeFamily) {
    const struct {
        int od1;
        const char* cardType;
        std::array<const char*, 4> labels;
        std::array<Colour, 4> lamps;
    } cases[] = {
        {0x0 | kV1 | kV3,
         "HD",
         {"+3.4V", "+4.8V", "+28.0V", "+4.08V"},
         {kGreen, kRed, kGreen, kRed}},
        {0x1 | kV4, "SD", {"+3.4V", "+4.8V", "+28.0V", "+4.08V"}, {kRed, kRed, kRed, kGreen}},
        {0x5 | kV4, "ANALOG", {"+5.0V", "-5.0V", "+28.0V", "NA"}, {kRed, kRed, kRed, kBlack}},
        {0x4 | kV4,
         "ANALOGHI",
         {"+5.0V", "-5.0V", "+28.0V", "+/-12.0V"},
         {kRed, kRed, kRed, kGreen}},
        {0x6 | kV2, "MR/RECLK", {"+3.3V", "+1.2V", "+28.0V", "NA"}, {kRed, kGreen, kRed, kBlack}},
        {0x7, "MR/NOCLK", {"+3.3V", "+1.2V", "+28.0V", "NA"}, {kRed, kRed, kRed, kBlack}},
        {0x8 | kV2, "MR/BNC", {"+3.3V", "NA", "+28.0V", "NA"}, {kRed, kBlack, kRed, kBlack}},
        {0xB | kV1, "HD/FIBER", {"+3.3V", "NA", "+28.0V", "NA"}, {kGreen, kBlack, kRed, kBlack}},
        {0x2 | kV1, "unknown", {"V1", "V2", "V3", "V4"}, {kGreen, kRed, kRed, kRed}},
    };
    // A fresh rig per case, so no route or status left by an earlier case can leak into the next
    // one.
    for (const auto& c : cases) {
        CardRig rig;
        // One output card in the roll call, polled on card 1 with only word 1 set, so every label
        // and lamp comes from that word alone.
        rig.start({0, 1, 0, 0, 0});
        rig.poll("OUTPUT", 1, {{1, c.od1}});
        // Card number 1 here is the same number that poll used, which is how the window finds its
        // record.
        frmOutputCard w(rig.inventory, rig.calls, rig.voltages, 1);
        w.load();
        EXPECT_EQ(w.frame().cardType, c.cardType);
        // Rails are numbered from 1, so the expected arrays are indexed rail - 1.
        for (int rail = 1; rail <= 4; ++rail) {
            EXPECT_EQ(w.frame().railLabel(rail), c.labels[rail - 1]) << c.cardType << rail;
            EXPECT_EQ(w.frame().railLamp(rail), c.lamps[rail - 1]) << c.cardType << rail;
        }
    }
}

TEST(OutputCardWindow, ListShowsPhysicalOutputsLockRatesAndRoutedInputsOrDashes) {
    CardRig rig;
    rig.start({0, 3, 0, 0, 0});
    for (int o = 33; o <= 48; ++o)
        rig.channel.replies["SS " + std::to_string(o)] = routeReply(o, o - 30);
    // OD2 carries outputs 1 (low byte) and 2; 0x08 is 143, 0x18 is HD. OD9 carries 15 and 16.
    rig.poll("OUTPUT", 3, {{2, 0x1808}, {9, 0x2000}, {10, temperatureWord(2, 44)}});
    // Card 3 owns physical outputs 33 to 48, which is (3 - 1) * 16 + row.
    frmOutputCard w(rig.inventory, rig.calls, rig.voltages, 3);
    w.load();
    using C = frmOutputCard::Column;
    // Output and physical output columns are fixed by the card number, so they are filled even
    // before any status is read.
    for (int row = 1; row <= 16; ++row) {
        EXPECT_EQ(w.cell(row, C::ColOutput), std::to_string(row));
        EXPECT_EQ(w.cell(row, C::ColPhyOutput), std::to_string(32 + row));
    }
    // Word 2 holds rows 1 and 2 in its low and high byte; row 3 is in a word left at zero, which
    // shows "NA"; the high byte 0x20 of word 9 gives row 16 "BYP".
    EXPECT_EQ(w.cell(1, C::ColLock), "143");
    EXPECT_EQ(w.cell(2, C::ColLock), "HD");
    EXPECT_EQ(w.cell(3, C::ColLock), "NA");
    EXPECT_EQ(w.cell(16, C::ColLock), "BYP");
    // Each reply routes output o to o - 30, so row 1 reads 33 and shows 3, and row 5 reads 37 and
    // shows 7.
    EXPECT_EQ(w.cell(1, C::ColPhyInput), "3");
    EXPECT_EQ(w.cell(5, C::ColPhyInput), "7");
    // Only outputs 33 to 37 were asked at load, so row 6 stays empty until a later refresh reaches
    // it.
    EXPECT_EQ(w.cell(6, C::ColPhyInput), "") << "five rows per refresh";
    EXPECT_EQ(w.frame().temperature, 44);

    // With the card silent, the lock and routed input cells turn to dashes, while the physical
    // output numbers and the last temperature stay.
    rig.silence("OUTPUT", 3);
    w.refresh();
    for (int row = 1; row <= 16; ++row) {
        EXPECT_EQ(w.cell(row, C::ColLock), "--") << row;
        EXPECT_EQ(w.cell(row, C::ColPhyInput), "--") << row;
        EXPECT_EQ(w.cell(row, C::ColPhyOutput), std::to_string(32 + row));
    }
    // Load already asked five outputs, so the commands must have been cleared earlier; this checks
    // that the silent refresh added none.
    EXPECT_TRUE(rig.channel.commands.empty()) << "no input is asked of a card that is not valid";
    EXPECT_EQ(w.frame().temperature, 44);
}

// The five-output window walks 33..48 and wraps at the end, and an invalid refresh resets it to
// the first output.
TEST(OutputCardWindow, RoutedInputsRoundRobinFiveOutputsPerRefreshAndRestartAfterInvalid) {
    CardRig rig;
    rig.start({0, 3, 0, 0, 0});
    // Each output o routes to input 100 + o, so a cell shows the read output plus 100.
    for (int o = 33; o <= 48; ++o)
        rig.channel.replies["SS " + std::to_string(o)] = routeReply(o, 100 + o);
    frmOutputCard w(rig.inventory, rig.calls, rig.voltages, 3);
    // Returns the commands sent since the last call and clears them, so each check sees one
    // refresh only.
    auto asked = [&] {
        std::vector<std::string> out = rig.channel.commands;
        rig.channel.commands.clear();
        return out;
    };
    auto ss = [](std::vector<int> outputs) {
        std::vector<std::string> out;
        for (int o : outputs)
            out.push_back("SS " + std::to_string(o));
        return out;
    };
    // Four rounds: 33-37, 38-42, 43-47, then 48 wraps straight back to 33-36 within the same five.
    w.load();
    EXPECT_EQ(asked(), ss({33, 34, 35, 36, 37}));
    w.refresh();
    EXPECT_EQ(asked(), ss({38, 39, 40, 41, 42}));
    w.refresh();
    EXPECT_EQ(asked(), ss({43, 44, 45, 46, 47}));
    w.refresh();
    // By now rows 16 and 4 have been read, giving 100 + 48 = 148 and 100 + 36 = 136.
    EXPECT_EQ(asked(), ss({48, 33, 34, 35, 36}));
    EXPECT_EQ(w.cell(16, frmOutputCard::ColPhyInput), "148");
    EXPECT_EQ(w.cell(4, frmOutputCard::ColPhyInput), "136");

    // A silent card gets no SS command at all, and the next valid poll begins again at output 33,
    // not at 37.
    rig.silence("OUTPUT", 3);
    w.refresh();
    EXPECT_TRUE(asked().empty());
    rig.poll("OUTPUT", 3, {});
    w.refresh();
    EXPECT_EQ(asked(), ss({33, 34, 35, 36, 37})) << "a card back from invalid starts at row 1";
}

// The window agrees with the other windows that show routes: what it reads it tells them,
// and what they switch or read shows in its row of that output at once, a switch marked as
// sent until this window reads the output again.
TEST(OutputCardWindow, RoutesReadAreToldAndRoutesLearntElsewhereShowAtOnce) {
    CardRig rig;
    rig.start({0, 3, 0, 0, 0});
    for (int o = 33; o <= 48; ++o)
        rig.channel.replies["SS " + std::to_string(o)] = routeReply(o, 100 + o);
    frmOutputCard w(rig.inventory, rig.calls, rig.voltages, 3);
    std::vector<std::pair<int, int>> told;
    // Every route the window reads is told through this callback as a physical output and input
    // pair.
    w.routeRead = [&told](std::int16_t output, std::int16_t input) {
        told.emplace_back(output, input);
    };
    w.load();
    // Load reads outputs 33 to 37, so five pairs are told in that order, each input being 100 +
    // output.
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{
                        {33, 133}, {34, 134}, {35, 135}, {36, 136}, {37, 137}}));

    using C = frmOutputCard::Column;
    struct Case {
        int output;
        const char* status;
        bool sent;
        // Row 0 marks an output outside card 3's 33..48, such as 32 or 49, which must leave every
        // row unchanged.
        int row; // 0: not this card's
    } cases[] = {{34, "7", true, 2}, {48, "9", false, 16}, {32, "1", true, 0}, {49, "1", true, 0}};
    // Row 1 is sampled before each call so a routeLearnt for an output of another card can be
    // checked as changing nothing.
    for (const Case& c : cases) {
        const auto before = w.cell(1, C::ColPhyInput);
        w.routeLearnt(static_cast<std::int16_t>(c.output), c.status, c.sent);
        if (c.row == 0) {
            EXPECT_EQ(w.cell(1, C::ColPhyInput), before) << c.output;
            continue;
        }
        // A learnt route shows its status text in the row at once, with the sent flag exactly as
        // passed.
        EXPECT_EQ(w.cell(c.row, C::ColPhyInput), c.status) << c.output;
        EXPECT_EQ(w.routeSent(c.row), c.sent) << c.output;
    }
    // Its own next read of output 34 brings the frame's route back.
    for (int i = 0; i < 3; ++i)
        w.refresh();
    // After load the next reads are 38-42, 43-47 and 48, 33-37, so the third refresh reads output
    // 34 again; its route 134 replaces the learnt "7" and clears the sent mark.
    EXPECT_EQ(w.cell(2, C::ColPhyInput), "134");
    EXPECT_FALSE(w.routeSent(2));
}

// The option box text comes from the top nibble of word 1 (code << 12) unless a valid option
// record exists, which shows "Output Option Card" instead.
TEST(OutputCardWindow, OptionCardTextAndItsButtonsAreDecidedOnceAtLoad) {
    enum class Option { None, Valid, NotValid };
    const struct {
        const char* name;
        bool cardValid;
        int optionCode;
        Option option;
        const char* box;
        bool outputOption;
        bool converter;
    } cases[] = {
        {"converter", true, 3, Option::None, "HD to SD Converter", false, true},
        {"option card", true, 3, Option::Valid, "Output Option Card", true, false},
        {"option card not valid", true, 3, Option::NotValid, "HD to SD Converter", false, true},
        {"dual fibre", true, 1, Option::None, "Dual Fiber", false, false},
        {"card not valid", false, 3, Option::None, "NONE", false, false},
        {"card not valid, option valid", false, 3, Option::Valid, "Output Option Card", true,
         false},
    };
    for (const auto& c : cases) {
        CardRig rig;
        // The last roll-call entry is zero when no option record is wanted, and two so that card 2
        // has one.
        rig.start({0, 2, 0, 0, c.option == Option::None ? 0 : 2});
        // A silenced option record counts as not valid, which shows the same text and buttons as
        // having no option record at all.
        if (c.option == Option::NotValid)
            rig.silence("OUTPUT_OPTION", 2);
        // An invalid card with no valid option record shows "NONE" and neither set of buttons.
        if (c.cardValid)
            rig.poll("OUTPUT", 2, {{1, c.optionCode << 12}});
        else
            rig.silence("OUTPUT", 2);
        frmOutputCard w(rig.inventory, rig.calls, rig.voltages, 2);
        w.load();
        // Code 3 shows "HD to SD Converter" with the converter buttons; code 1 shows "Dual Fiber"
        // with neither set.
        EXPECT_EQ(w.optionCard(), c.box) << c.name;
        EXPECT_EQ(w.showsOutputOption(), c.outputOption) << c.name;
        EXPECT_EQ(w.showsConverterOptions(), c.converter) << c.name;
        // Only a valid option record makes the output option available, whatever the card's own
        // state.
        EXPECT_EQ(w.outputOptionAvailable(), c.option == Option::Valid) << c.name;

        // Later refreshes change the box, never the buttons.
        rig.poll("OUTPUT", 2, {{1, 4 << 12}});
        // Code 4 turns the box to "Fiber 8 Mux" unless the option record is valid, but the buttons
        // chosen at load stay as they were.
        w.refresh();
        EXPECT_EQ(w.optionCard(), c.option == Option::Valid ? "Output Option Card" : "Fiber 8 Mux")
            << c.name;
        EXPECT_EQ(w.showsOutputOption(), c.outputOption) << c.name;
        EXPECT_EQ(w.showsConverterOptions(), c.converter) << c.name;
    }
}

} // namespace
} // namespace tessivar
