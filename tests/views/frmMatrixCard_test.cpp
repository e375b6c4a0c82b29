/*
 * Checks the matrix card and output option windows against card records polled through a CardRig.
 * The matrix window picks a three-rail or four-rail panel from the sub type once, at load. On the
 * four-rail panel the fourth rail is the fan, and its flag reads the other way. The output option
 * window takes its card type and rail labels from the output card of the same number, and its
 * lamps from its own flags.
 */
#include "views/frmMatrixCard.h"
#include "views/frmOutputOption.h"

#include "support/CardRig.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tessivar {
namespace {

using testing::CardRig;
using testing::temperatureWord;

// The same rail flag bits as the input card: V1..V4 in bits 4..7 of word 1.
constexpr int kV1 = 0x10, kV2 = 0x20, kV3 = 0x40, kV4 = 0x80;

TEST(MatrixCardWindow, PanelByLargeSubTypesWithTheFanRailReversedAndNoNaRule) {
    // Sub types 2, 3 and 4 take the four-rail panel, where V4 set gives red and clear gives green.
    // Elsewhere V4 follows its flag like the other rails, even under an "NA" label, since the
    // matrix window keeps no NA rule.
    const struct {
        int od1;
        const char* cardType;
        bool fourRails;
        std::array<const char*, 4> labels;
        std::array<Colour, 4> lamps;
    } cases[] = {
        {0x0 | kV1 | kV4,
         "HD64x64",
         false,
         {"+3.3V", "+2.5V", "+28.0V", "NA"},
         {kGreen, kRed, kRed, kGreen}},
        {0x1 | kV2,
         "ANALOG",
         false,
         {"+5.0V", "-5.0V", "+28.0V", "NA"},
         {kRed, kGreen, kRed, kRed}},
        {0x2 | kV1 | kV2 | kV3 | kV4,
         "HD128x128",
         true,
         {"+2.5V", "+1.2V", "+28.0V", "FAN"},
         {kGreen, kGreen, kGreen, kRed}},
        {0x3 | kV3,
         "HD144x144",
         true,
         {"+2.5V", "+1.2V", "+28.0V", "FAN"},
         {kRed, kRed, kGreen, kGreen}},
        {0x4, "HD72x72", true, {"+2.5V", "+1.2V", "+28.0V", "FAN"}, {kRed, kRed, kRed, kGreen}},
        {0x5 | kV3, "unknown", false, {"V1", "V2", "V3", "V4"}, {kRed, kRed, kGreen, kRed}},
    };
    for (const auto& c : cases) {
        CardRig rig;
        rig.start({0, 0, 2, 0, 0});
        // Word 2 of a matrix card holds the firmware and temperature. The last argument is the
        // error count, shown as "2".
        rig.poll("MATRIX", 2, {{1, c.od1}, {2, temperatureWord(5, 39)}}, 2);
        frmMatrixCard w(rig.inventory, rig.calls, rig.voltages, 2);
        w.load();
        EXPECT_EQ(w.frame().cardType, c.cardType);
        EXPECT_EQ(w.fourRailPanel(), c.fourRails) << c.cardType;
        // Panels list rail 2 before rail 1, and only the four-rail panel adds rail 4.
        const std::vector<int> order =
            c.fourRails ? std::vector<int>{2, 1, 3, 4} : std::vector<int>{2, 1, 3};
        EXPECT_EQ(w.railOrder(), order);
        for (int rail = 1; rail <= 4; ++rail) {
            EXPECT_EQ(w.frame().railLabel(rail), c.labels[rail - 1]) << c.cardType << rail;
            EXPECT_EQ(w.frame().railLamp(rail), c.lamps[rail - 1]) << c.cardType << rail;
        }
        EXPECT_EQ(w.frame().fpgaRevision, "5");
        EXPECT_EQ(w.frame().errors, "2");
        EXPECT_EQ(w.frame().temperature, 39);
    }
}

TEST(MatrixCardWindow, ThePanelChosenAtLoadStaysWhenTheSubTypeChanges) {
    CardRig rig;
    rig.start({0, 0, 1, 0, 0});
    rig.poll("MATRIX", 1, {{1, 0x0}});
    frmMatrixCard w(rig.inventory, rig.calls, rig.voltages, 1);
    w.load();
    rig.poll("MATRIX", 1, {{1, 0x2 | kV4}});
    w.refresh();
    // The panel chosen at load does not change, though the FAN label follows the new sub type.
    EXPECT_FALSE(w.fourRailPanel());
    EXPECT_EQ(w.frame().railLabel(4), "FAN");
    EXPECT_EQ(w.frame().railLamp(4), kGreen) << "V4 reads the other way only on its own panel";

    // Not valid at load: the sub type the record still holds chooses.
    rig.silence("MATRIX", 1);
    // A new window loaded while the card is silent chooses its panel from the sub type 2 still
    // held in the record.
    frmMatrixCard late(rig.inventory, rig.calls, rig.voltages, 1);
    late.load();
    EXPECT_TRUE(late.fourRailPanel());
    EXPECT_EQ(late.frame().cardType, "INVALID");
    EXPECT_EQ(late.frame().railLabel(4), "FAN");
}

TEST(OutputOptionWindow, RailsFollowItsOutputCardsSubTypeWithTheNaRule) {
    const struct {
        int outputOd1;
        const char* cardType;
        std::array<const char*, 4> labels;
        std::array<Colour, 4> lamps;
    } cases[] = {
        {0x0, "HD", {"+3.4V", "+4.8V", "+28.0V", "+4.08V"}, {kGreen, kGreen, kRed, kRed}},
        {0x1, "SD", {"+3.4V", "+4.8V", "+28.0V", "+4.08V"}, {kGreen, kGreen, kRed, kRed}},
        {0x5, "ANALOG", {"+5.0V", "-5.0V", "+28.0V", "NA"}, {kGreen, kGreen, kRed, kBlack}},
        {0x4, "ANALOGHI", {"+5.0V", "-5.0V", "+28.0V", "+/-12.0V"}, {kGreen, kGreen, kRed, kRed}},
        // Multirate option cards have no profile of their own.
        {0x6, "MR/RECLK", {"V1", "V2", "V3", "V4"}, {kGreen, kGreen, kRed, kRed}},
    };
    for (const auto& c : cases) {
        CardRig rig;
        // Output card 2 and option card 2 are both present, and the option window looks up the
        // output card of its own number.
        rig.start({0, 2, 0, 0, 2});
        rig.poll("OUTPUT", 2, {{1, c.outputOd1}});
        // Only V1 and V2 are set on the option card, so V3 and V4 are red unless the profile marks
        // that rail NA, which shows black.
        rig.poll("OUTPUT_OPTION", 2, {{1, kV1 | kV2}, {2, temperatureWord(9, 30)}}, 1);
        frmOutputOption w(rig.inventory, rig.calls, rig.voltages, 2);
        w.load();
        EXPECT_EQ(w.title(), "Output Option 2");
        EXPECT_EQ(w.frame().cardType, c.cardType);
        EXPECT_EQ(w.frame().fpgaRevision, "9");
        EXPECT_EQ(w.frame().errorsBackground, kRed);
        EXPECT_EQ(w.frame().temperature, 30);
        for (int rail = 1; rail <= 4; ++rail) {
            EXPECT_EQ(w.frame().railLabel(rail), c.labels[rail - 1]) << c.cardType << rail;
            EXPECT_EQ(w.frame().railLamp(rail), c.lamps[rail - 1]) << c.cardType << rail;
        }
    }
}

} // namespace
} // namespace tessivar
