/*
 * Tests for the power supply and fan controller windows on a CardRig. twoDecimals is checked on
 * its own first; the supply window is then checked for its meter, current, frame fields and error
 * total, keeping the last readings while the record is not valid. The fan controller window is
 * checked for its fan lamps from a status word and for the "FC <n>" query it sends on every
 * refresh, whose Active and Error lines drive two lamps.
 */
#include "views/frmFanController.h"
#include "views/frmPowerCard.h"

#include "support/CardRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivar {
namespace {

using testing::CardRig;
using testing::temperatureWord;

// Ties go to the even last digit: 3.125 gives 3.12, 0.375 gives 0.38 and 0.625 gives 0.62,
// trailing zeros are dropped, and -0.001 comes out as "0", not "-0".
TEST(PowerSupplyWindow, NumbersAreRoundedHalfToEvenAndWrittenWithoutTrailingZeros) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{28.004, "28"}, {3.125, "3.12"}, {0.375, "0.38"},      {0.625, "0.62"},
                 {27.5, "27.5"}, {3, "3"},        {27.999, "28"},       {29.60398, "29.6"},
                 {0, "0"},       {-0.001, "0"},   {175.62398, "175.62"}};
    // Streaming the value into the message names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(twoDecimals(c.value), c.text) << c.value;
}

// Raw words 6 and 7 become the meter voltage and the current; for example a raw 968 shows 28.01 V
// and a raw 500 shows 59.6 A.
TEST(PowerSupplyWindow, MeterCaptionAndCurrentFromTheRecordKeptWhileNotValid) {
    const struct {
        int voltageRaw;
        int currentRaw;
        double meter;
        const char* caption;
        const char* current;
    } cases[] = {
        {968, 500, 28.01, "28.01V", "59.6A"},
        {1023, 2, 29.6, "29.6V", "0A"},
        {0, 1023, 0, "0V", "175.62A"},
    };
    for (const auto& c : cases) {
        CardRig rig;
        // Four power records, so slot 2 exists and is polled by the category "POWER".
        rig.start({0, 0, 0, 4, 0});
        rig.poll("POWER", 2,
                 {{1, 0x8000}, {6, c.voltageRaw}, {7, c.currentRaw}, {8, temperatureWord(4, 33)}});
        frmPowerCard w(rig.inventory, rig.calls, 2);
        // The title is built from the slot number, here "Power Supply 2".
        w.load();
        EXPECT_EQ(w.title(), "Power Supply 2");
        // Raw 1023 gives 29.6 and raw 0 gives 0, so the caption drops trailing zeros the same way
        // twoDecimals does.
        EXPECT_DOUBLE_EQ(w.meterValue(), c.meter);
        EXPECT_EQ(w.meterCaption(), c.caption);
        EXPECT_EQ(w.current(), c.current);
        EXPECT_EQ(w.frame().controlPort, "B");
        EXPECT_EQ(w.frame().fpgaRevision, "4");
        EXPECT_EQ(w.frame().temperature, 33);

        // After the record goes silent, the frame fields turn to "INVALID", yet the meter, current
        // and temperature keep the values from the last valid poll.
        rig.silence("POWER", 2);
        w.refresh();
        EXPECT_EQ(w.frame().controlPort, "INVALID");
        EXPECT_EQ(w.frame().errors, "INVALID");
        EXPECT_DOUBLE_EQ(w.meterValue(), c.meter);
        EXPECT_EQ(w.meterCaption(), c.caption);
        EXPECT_EQ(w.current(), c.current);
        EXPECT_EQ(w.frame().temperature, 33);
        // The supply window has no query of its own: every value comes from the shared record.
        EXPECT_TRUE(rig.channel.commands.empty()) << "a supply window asks nothing itself";
    }
}

TEST(PowerSupplyWindow, ErrorsShowTheSuppliesOwnTotal) {
    CardRig rig;
    rig.start({0, 0, 0, 4, 0});
    // The final poll argument is the supply's own error total, which the frame shows as text.
    rig.poll("POWER", 3, {{8, temperatureWord(4, 33)}}, 9);
    frmPowerCard w(rig.inventory, rig.calls, 3);
    w.load();
    // A nonzero total colours the errors background red.
    EXPECT_EQ(w.frame().errors, "9");
    EXPECT_EQ(w.frame().errorsBackground, kRed);
}

// Nineteen power records, so record 18 and record 19 both exist for the two controller windows.
class FanControllerWindow : public ::testing::Test {
protected:
    void SetUp() override { rig.start({0, 0, 0, 19, 0}); }
    // Returns and clears the commands sent so far, so each check sees only what one load or
    // refresh sent.
    std::vector<std::string> asked() {
        std::vector<std::string> out = rig.channel.commands;
        rig.channel.commands.clear();
        return out;
    }
    CardRig rig;
};

TEST_F(FanControllerWindow, FanLampsAndTheControllerQueryOfEveryRefresh) {
    // Record 18 is titled "Fan Controller 1", so record 19 is titled "Fan Controller 2".
    EXPECT_EQ(frmFanController::titleFor(18), "Fan Controller 1");
    // Word 4 is 0x00FE: only bit 0 is clear, so fan 1 shows green and fans 2 to 8, whose bits are
    // set, show red.
    rig.poll("POWER", 19, {{1, 0x0}, {3, temperatureWord(6, 29)}, {4, 0x00FE}});
    // "Active: YES" lights the active lamp green and "Error: NO" lights the error lamp green.
    rig.channel.replies["FC 19"] = "FC 19\r\nActive: YES\r\nError: NO\r\n>";
    frmFanController w(rig.inventory, rig.calls, 19);
    w.load();
    EXPECT_EQ(w.title(), "Fan Controller 2");
    EXPECT_EQ(asked(), std::vector<std::string>{"FC 19"});
    // Load sends exactly one "FC 19", and the fan lamps come from the record's word 4.
    EXPECT_EQ(w.fanLamp(1), kGreen);
    for (int fan = 2; fan <= 8; ++fan)
        EXPECT_EQ(w.fanLamp(fan), kRed) << fan;
    EXPECT_EQ(w.activeLamp(), kGreen);
    EXPECT_EQ(w.errorLamp(), kGreen);
    EXPECT_EQ(w.frame().fpgaRevision, "6");
    EXPECT_EQ(w.frame().temperature, 29);

    // Not valid: fan lamps stay, the controller's answers are still shown fresh.
    rig.silence("POWER", 19);
    // Swapped answers: "Active: NO" and "Error: YES" both show red.
    rig.channel.replies["FC 19"] = "FC 19\r\nActive: NO\r\nError: YES\r\n>";
    w.refresh();
    // The query is sent even though the record is silent, so the two lamps stay current while the
    // fan lamps keep their last colours.
    EXPECT_EQ(asked(), std::vector<std::string>{"FC 19"});
    EXPECT_EQ(w.frame().errors, "INVALID");
    EXPECT_EQ(w.fanLamp(1), kGreen);
    EXPECT_EQ(w.fanLamp(2), kRed);
    EXPECT_EQ(w.activeLamp(), kRed);
    EXPECT_EQ(w.errorLamp(), kRed);
    EXPECT_EQ(w.frame().temperature, 29);
}

TEST_F(FanControllerWindow, AnAnswerThatCannotBeReadShowsTheControllerNotActive) {
    // No poll is scripted for record 18; the lamp under test depends only on the FC reply.
    frmFanController w(rig.inventory, rig.calls, 18);
    rig.channel.replies["FC 18"] = "FC 18\r\nActive: YES\r\nError: NO\r\n>";
    w.load();
    ASSERT_EQ(w.activeLamp(), kGreen);
    // An empty reply, a reply without the Active line and text with no prompt each count as
    // unreadable.
    for (const char* reply : {"", "FC 18\r\nFan controller 1 comm error\r\n>", "garbage"}) {
        // A good reply first turns the lamp green, so red afterwards can only come from the bad
        // reply.
        rig.channel.replies["FC 18"] = "FC 18\r\nActive: YES\r\nError: NO\r\n>";
        w.refresh();
        rig.channel.replies["FC 18"] = reply;
        w.refresh();
        // Any unreadable answer shows the controller as not active.
        EXPECT_EQ(w.activeLamp(), kRed) << reply;
    }
}

} // namespace
} // namespace tessivar
