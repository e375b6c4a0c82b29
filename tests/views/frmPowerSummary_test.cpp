/*
 * Tests for the power summary: its power and two-decimal helpers, then its grid of supply rows
 * filled from power records polled through "SB <slot>" on a MonitorRig. Each refresh fills a row
 * per supply from its record, keeps a row's colour while the record is not valid, and adds every
 * valid record's power into the overall label. Activating a row asks, through the callback given
 * to the constructor, for that supply's card window.
 */
#include "views/frmPowerSummary.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"
#include "support/CardReplies.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivar {
namespace {

using testing::cardStatusReply;
using testing::MonitorRig;

// A power record polled with the supply's ten-word reply and these status words.
void pollSupply(MonitorRig& rig, int slot, const std::map<int, int>& words) {
    // Power records are polled by "SB <slot>", and the reply is built with ten words whatever the
    // slot, so even record 17 answers like a supply.
    const std::string command = "SB " + std::to_string(slot);
    rig.channel.replies[command] = cardStatusReply(command, 10, words);
    // The record reads the scripted reply at once, so the summary sees it on its next refresh.
    rig.inventory.powerCard(static_cast<std::int16_t>(slot))->updateStatus();
}

// Gathers every column of one row, from 1 to maxCols, in order.
std::vector<std::string> rowTexts(const SpreadGrid& grid, int row) {
    std::vector<std::string> texts;
    for (int col = 1; col <= grid.maxCols(); ++col)
        texts.push_back(grid.text(col, row));
    return texts;
}

TEST(PowerSummaryValues, PowerComesFromTheShownValuesWithHalvesToEven) {
    struct Case {
        float volts;
        float amps;
        std::int64_t watts;
    };
    // 2.50 x 1.00 is exactly 2.5 and goes to 2, while 3.5 goes to 4 and 0.5 to 0.
    const Case cases[] = {
        {12.35F, 10.01F, 124}, // 123.6235
        {2.50F, 1.00F, 2},     // a half goes to the even neighbour
        {3.50F, 1.00F, 4},
        {0.50F, 1.00F, 0},
        {2.004F, 250.004F, 500}, // shown as 2.00 and 250.00: not the 501 of the raw values
        {29.604034F, 175.623978F, 5198},
        {0.0F, 175.62F, 0},
    };
    // Each case prints both factors if it fails.
    for (const Case& c : cases)
        EXPECT_EQ(supplyPowerWatts(c.volts, c.amps), c.watts) << c.volts << " x " << c.amps;
}

// Unlike the supply window's helper, this one always keeps two decimals, so 0 shows "0.00" and
// 29.996 rounds up to "30.00".
TEST(PowerSummaryValues, TwoDecimalsAsThePatternShowsThem) {
    struct Case {
        float value;
        const char* text;
    };
    // Large and negative values keep two decimals too, such as "1234.50" and "-1.25".
    const Case cases[] = {{12.35F, "12.35"},    {10.01F, "10.01"},  {0.0F, "0.00"},
                          {5.5F, "5.50"},       {0.07F, "0.07"},    {175.623978F, "175.62"},
                          {1234.5F, "1234.50"}, {29.996F, "30.00"}, {-1.25F, "-1.25"}};
    for (const Case& c : cases)
        EXPECT_EQ(twoDecimals(c.value), c.text) << c.value;
}

TEST(PowerSummaryRows, SuppliesShowFansPowerCurrentVoltageAndTemperature) {
    MonitorRig rig;
    rig.start({0, 0, 0, 19, 0});
    // Bit 0x100 of word 3 sets the fourth column ON and of word 5 the fifth; raw 1023 in words 6
    // and 7 shows 29.60 V and 175.62 A, which multiply to 5198 W.
    pollSupply(rig, 1, {{3, 0x100}, {6, 1023}, {7, 1023}, {8, 45}});
    // Supply 2 has no voltage or current, so its row shows zero power, current and voltage.
    pollSupply(rig, 2, {{5, 0x100}, {8, 81}});
    frmPowerSummary summary(rig.inventory, nullptr);
    summary.refresh();
    const SpreadGrid& grid = summary.fpSpreadSum();
    // The grid has sixteen rows, one per supply, even though the roll call holds nineteen power
    // records.
    EXPECT_EQ(grid.maxRows(), 16);
    // Row columns: number, valid, error total, two ON/OFF states, power, current, voltage and
    // temperature.
    EXPECT_EQ(rowTexts(grid, 1), (std::vector<std::string>{"1", "YES", "0", "ON", "OFF", "5198 W",
                                                           "175.62 A", "29.60 V",
                                                           "45\xC2\xB0"
                                                           "C"}));
    EXPECT_EQ(grid.rowColour(1), kWhite);
    EXPECT_EQ(rowTexts(grid, 2),
              (std::vector<std::string>{"2", "YES", "0", "OFF", "ON", "0 W", "0.00 A", "0.00 V",
                                        "81\xC2\xB0"
                                        "C"}));
    // 81 degrees is hot enough to colour the row red, while 45 leaves it white.
    EXPECT_EQ(grid.rowColour(2), kRed); // hot
    EXPECT_EQ(rowTexts(grid, 16)[1], "YES");

    // Both records go silent, so their rows turn to the placeholders on the next refresh.
    rig.silence("POWER", 1);
    rig.inventory.powerCard(1)->updateStatus();
    rig.silence("POWER", 2);
    rig.inventory.powerCard(2)->updateStatus();
    summary.refresh();
    // "No" marks the valid column; every other cell shows dashes.
    const std::vector<std::string> placeholders = {"--", "No", "--", "--", "--",
                                                   "--", "--", "--", "--"};
    EXPECT_EQ(rowTexts(grid, 1), placeholders);
    EXPECT_EQ(grid.rowColour(1), kWhite);
    EXPECT_EQ(rowTexts(grid, 2), placeholders);
    // An invalid row keeps the colour it had at its last valid refresh.
    EXPECT_EQ(grid.rowColour(2), kRed); // kept
}

// A supply's error total comes from its status reply, so a supply with errors turns red.
TEST(PowerSummaryRows, ASupplyWithErrorsShowsItsTotalInRed) {
    MonitorRig rig;
    rig.start({0, 0, 0, 19, 0});
    // Slot 2 reports a total of 0 and slot 3 a total of 5, both at a cool 40 degrees, so only the
    // total can colour a row.
    for (const auto& [slot, total] : {std::pair{2, 0}, std::pair{3, 5}}) {
        const std::string command = "SB " + std::to_string(slot);
        rig.channel.replies[command] = cardStatusReply(command, 10, {{8, 40}}, total);
        rig.inventory.powerCard(static_cast<std::int16_t>(slot))->updateStatus();
    }
    frmPowerSummary summary(rig.inventory, nullptr);
    summary.refresh();
    const SpreadGrid& grid = summary.fpSpreadSum();
    // Column 3 holds the total as text.
    EXPECT_EQ(grid.text(3, 2), "0");
    EXPECT_EQ(grid.rowColour(2), kWhite);
    EXPECT_EQ(grid.text(3, 3), "5");
    EXPECT_EQ(grid.rowColour(3), kRed);
}

TEST(PowerSummaryRows, OverallPowerAddsEveryValidRecordIncludingTheThreeWithoutRows) {
    MonitorRig rig;
    rig.start({0, 0, 0, 19, 0});
    // Record 1 has a row and gives 5199.18 to the total.
    pollSupply(rig, 1, {{6, 1023}, {7, 1023}});
    // Record 17 answering with a supply's word count holds a voltage and a current.
    pollSupply(rig, 17, {{6, 345}, {7, 100}});
    frmPowerSummary summary(rig.inventory, nullptr);
    summary.refresh();
    // The total adds record 17 too, which has no grid row.
    EXPECT_EQ(summary.lblOverallPower(), "5277 W"); // 5199.18 + 77.73
    // Sixteen rows only, so record 17 has no cell.
    EXPECT_FALSE(summary.fpSpreadSum().contains(1, 17));

    // Once record 17 is not valid it adds nothing, leaving only record 1.
    rig.silence("POWER", 17);
    rig.inventory.powerCard(17)->updateStatus();
    summary.refresh();
    EXPECT_EQ(summary.lblOverallPower(), "5199 W"); // records that are not valid count nothing
}

// Filled rows are min(16, records - 3) and never below zero: 25 gives 16, 6 gives 3, and 2 or 0
// give none.
TEST(PowerSummaryRows, RowsStopAtTheGridAndAtTheRecordCount) {
    struct Case {
        int records;
        int filledRows;
        int activatedRow;
        std::vector<CardWindowRequest> opened;
    };
    // Activating a filled row opens its supply window, while a row past the filled ones, such as
    // 17 or 4 here, opens nothing.
    const Case cases[] = {
        {25, 16, 16, {{"frmPowerCard", "POWER", 16, "Power Supply 16"}}},
        {25, 16, 17, {}},
        {19, 16, 3, {{"frmPowerCard", "POWER", 3, "Power Supply 3"}}},
        {6, 3, 4, {}}, // records 4 to 6 are the monitor and fan controllers
        {2, 0, 1, {}},
        {0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        MonitorRig rig;
        // Only power records, so the count given is the whole roll call.
        rig.start({0, 0, 0, c.records, 0});
        std::vector<CardWindowRequest> opened;
        frmPowerSummary summary(rig.inventory,
                                [&](const CardWindowRequest& r) { opened.push_back(r); });
        summary.refresh();
        // A row counts as filled when its valid column has text.
        int filled = 0;
        for (int row = 1; row <= summary.fpSpreadSum().maxRows(); ++row)
            filled += summary.fpSpreadSum().text(2, row).empty() ? 0 : 1;
        EXPECT_EQ(filled, c.filledRows) << c.records;
        // Each activation is checked against the request the summary passes to the callback.
        summary.fpSpreadSum().operatorActivateRow(c.activatedRow);
        EXPECT_EQ(opened, c.opened) << c.records << " row " << c.activatedRow;
    }
}

// displaySummaryListEntry writes only when the row is within the record count given as its last
// argument.
TEST(PowerSummaryRows, AnEntryBeyondTheRecordCountChangesNothing) {
    MonitorRig rig;
    rig.start({0, 0, 0, 19, 0});
    frmPowerSummary summary(rig.inventory, nullptr);
    // Row 5 against a count of 4 leaves all nine cells empty and sets no colour.
    summary.displaySummaryListEntry(rig.inventory.powerCard(5), 5, 4);
    EXPECT_EQ(rowTexts(summary.fpSpreadSum(), 5), std::vector<std::string>(9));
    EXPECT_FALSE(summary.fpSpreadSum().rowColour(5).has_value());
    // With a count of 5 the same call fills row 5.
    summary.displaySummaryListEntry(rig.inventory.powerCard(5), 5, 5);
    EXPECT_EQ(summary.fpSpreadSum().text(1, 5), "5");
}

} // namespace
} // namespace tessivar
