/*
 * Checks the input card window, which builds its frame state from card records that a CardRig
 * polls rather than from commands of its own. Each test starts a rig and polls an input card with
 * index-value word pairs. It then opens frmInputCard on that card number and calls load() once,
 * and refresh() after each later poll. The sub type decides the card type and rail labels, and the
 * rail flags decide the lamps. A silenced card shows which values are kept once the record is no
 * longer valid.
 */
#include "views/frmInputCard.h"

#include "support/CardRig.h"

#include <gtest/gtest.h>

#include <array>

namespace tessivar {
namespace {

using testing::CardRig;
using testing::temperatureWord;

// OD1 bits: sub type in the low nibble, rails V1..V4 in bits 4..7, port B in bit 15.
constexpr int kV1 = 0x10, kV2 = 0x20, kV3 = 0x40, kV4 = 0x80, kPortB = 0x8000;

// The expected card type, then the label and lamp for rails V1..V4 in that order.
struct Expected {
    const char* cardType;
    std::array<const char*, 4> labels;
    std::array<Colour, 4> lamps;
};

TEST(InputCardWindow, ShowsEachSubTypeFamilyWithItsRailLabelsAndTheNaRule) {
    const struct {
        int od1;
        Expected want;
    } cases[] = {
        {0x0 | kV1 | kV2 | kV4,
         {"HD", {"+3.5V", "+4.8V", "+28.0V", "+4.3V"}, {kGreen, kGreen, kRed, kGreen}}},
        {0x1 | kV3, {"SD", {"+3.5V", "+4.8V", "+28.0V", "+4.3V"}, {kRed, kRed, kGreen, kRed}}},
        // Fibre cards have no V2 and V4: black whatever the flags say.
        {0x2 | kV1 | kV2 | kV3 | kV4,
         {"FIBER", {"+3.3V", "NA", "+28.0V", "NA"}, {kGreen, kBlack, kGreen, kBlack}}},
        {0x7, {"FIBER/EXP", {"+3.3V", "NA", "+28.0V", "NA"}, {kRed, kBlack, kRed, kBlack}}},
        {0x5 | kV4, {"ANALOG", {"+5.0V", "-5.0V", "+28.0V", "NA"}, {kRed, kRed, kRed, kBlack}}},
        {0x4 | kV1, {"ANALOGHI", {"+5.0V", "-5.0V", "+28.0V", "NA"}, {kGreen, kRed, kRed, kBlack}}},
        {0x6 | kV3, {"MULTIRATE", {"+3.3V", "NA", "+28.0V", "NA"}, {kRed, kBlack, kGreen, kBlack}}},
        // A sub type without a profile: plain rail names, every lamp by its flag.
        {0x3 | kV2, {"unknown", {"V1", "V2", "V3", "V4"}, {kRed, kGreen, kRed, kRed}}},
    };
    for (const auto& c : cases) {
        CardRig rig;
        rig.start({2, 0, 0, 0, 0});
        // Word 1 carries the sub type and rail flags; word 3 carries the firmware and temperature
        // packed by temperatureWord.
        rig.poll("INPUT", 2, {{1, c.od1}, {3, temperatureWord(3, 41)}});
        frmInputCard w(rig.inventory, rig.calls, rig.voltages, 2);
        w.load();
        const CardFrameState& f = w.frame();
        EXPECT_EQ(f.cardType, c.want.cardType);
        // railLabel and railLamp take rail numbers 1..4, hence the rail - 1 index into the arrays.
        for (int rail = 1; rail <= 4; ++rail) {
            EXPECT_EQ(f.railLabel(rail), c.want.labels[rail - 1]) << c.want.cardType << rail;
            EXPECT_EQ(f.railLamp(rail), c.want.lamps[rail - 1]) << c.want.cardType << rail;
        }
    }
}

TEST(InputCardWindow, ValidValuesThenNotValidKeepsTemperatureErrorColourAndSignals) {
    CardRig rig;
    rig.start({3, 0, 0, 0, 0});
    // Word 1 sets port B and only V1. Word 2 marks signals 1 and 16 through bits 0 and 15. The
    // error count is 0x12.
    rig.poll("INPUT", 3, {{1, kPortB | kV1}, {2, 0x8001}, {3, temperatureWord(7, 52)}}, 0x12);
    frmInputCard w(rig.inventory, rig.calls, rig.voltages, 3);
    w.load();
    const CardFrameState& f = w.frame();
    EXPECT_EQ(f.controlPort, "B");
    EXPECT_EQ(f.fpgaRevision, "7");
    // The error count 0x12 shows as decimal "18", with a red box because it is not zero.
    EXPECT_EQ(f.errors, "18");
    EXPECT_EQ(f.errorsBackground, kRed);
    EXPECT_EQ(f.temperature, 52);
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(w.signalLamp(i), i == 1 || i == 16 ? kGreen : kRed) << i;
        // Card 3 covers physical inputs 33..48, since (3 - 1) * 16 + i makes signal 1 input 33.
        EXPECT_EQ(w.physicalInput(i), std::to_string(32 + i));
    }

    // Errors cleared: the box turns white again.
    rig.poll("INPUT", 3, {{1, kV1}, {2, 0x0002}, {3, temperatureWord(7, 53)}}, 0);
    w.refresh();
    EXPECT_EQ(f.errors, "0");
    EXPECT_EQ(f.errorsBackground, kWhite);
    EXPECT_EQ(w.signalLamp(2), kGreen);

    // This poll gives no word 2, and its error count of 4 turns the box red again before the card
    // falls silent.
    rig.poll("INPUT", 3, {{1, kV1}, {3, temperatureWord(7, 60)}}, 4);
    w.refresh();
    ASSERT_EQ(f.errorsBackground, kRed);
    rig.silence("INPUT", 3);
    w.refresh();
    // A silent card replaces its text boxes with INVALID but keeps the last temperature and the
    // error colour.
    for (const std::string* box : {&f.cardType, &f.controlPort, &f.fpgaRevision, &f.errors})
        EXPECT_EQ(*box, "INVALID");
    EXPECT_EQ(f.errorsBackground, kRed);
    EXPECT_EQ(f.temperature, 60);
    EXPECT_EQ(w.signalLamp(2), kRed) << "the last valid presence stays";
    EXPECT_EQ(w.signalLamp(1), kRed);
    // Rails follow the flags the record still holds and keep their labels.
    EXPECT_EQ(f.railLabel(1), "+3.5V");
    EXPECT_EQ(f.railLamp(1), kGreen);
    EXPECT_TRUE(rig.channel.commands.empty()) << "an input card window asks nothing itself";
}

TEST(InputCardWindow, TemperaturesAreKeptAsReportedAboveTheBarsScale) {
    CardRig rig;
    rig.start({1, 0, 0, 0, 0});
    frmInputCard w(rig.inventory, rig.calls, rig.voltages, 1);
    w.load();
    // 255 and 101 lie above what the bar shows; the frame keeps them as reported, down to 0.
    for (int degrees : {255, 101, 40, 0}) {
        rig.poll("INPUT", 1, {{3, temperatureWord(1, degrees)}});
        w.refresh();
        EXPECT_EQ(w.frame().temperature, degrees);
    }
}

} // namespace
} // namespace tessivar
