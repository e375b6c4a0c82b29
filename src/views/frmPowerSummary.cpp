/*
 * Formats supply readings and fills the power summary grid. refresh takes the power record count,
 * fills one row per supply up to the grid's height through displaySummaryListEntry, marks each
 * row's health, blanks rows left from a longer earlier fill, then sets the overall power label.
 * The formatting helpers work in whole hundredths, so the shown voltage and current and the
 * computed wattage agree.
 */
#include "views/frmPowerSummary.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"

#include <cmath>
#include <cstdlib>

namespace tessivar {

std::int64_t hundredthsOf(float value) {
    // llround rounds halves away from zero: -0.125 becomes -12.5 and then -13.
    return std::llround(static_cast<double>(value) * 100.0);
}

std::string twoDecimals(float value) {
    const std::int64_t h = hundredthsOf(value);
    // The sign is split off so the modulo is never negative: h = -5 gives magnitude 5, integer
    // part 0 and cents 5, padded to "-0.05".
    const std::int64_t magnitude = std::llabs(h);
    const std::int64_t cents = magnitude % 100;
    return (h < 0 ? "-" : "") + std::to_string(magnitude / 100) + (cents < 10 ? ".0" : ".") +
           std::to_string(cents);
}

std::int64_t supplyPowerWatts(float volts, float amps) {
    // The two shown values multiplied exactly, in ten-thousandths of a watt, so the rounding
    // of a half is not at the mercy of binary fractions.
    const std::int64_t product = hundredthsOf(volts) * hundredthsOf(amps);
    const std::int64_t magnitude = std::llabs(product);
    std::int64_t whole = magnitude / 10000;
    const std::int64_t rest = magnitude % 10000;
    // Example: 12.50 V and 1.00 A give 1250 * 100 = 125000, whole 12 and rest 5000, and 12 is even
    // so it stays 12 W; 13.50 V gives whole 13, odd, so 14 W.
    if (rest > 5000 || (rest == 5000 && whole % 2 == 1))
        ++whole;
    // The magnitude is rounded first and the sign put back after, so a negative product rounds
    // like its positive twin.
    return product < 0 ? -whole : whole;
}

std::string wattsText(std::int64_t watts) {
    return std::to_string(watts) + " W";
}

std::string overallPowerText(const clsCardInventory& inventory) {
    // Unlike a supply row, the overall figure rounds with llround, so 12.5 reads 13 W where a
    // supply row of 12.5 W reads 12 W.
    return wattsText(std::llround(static_cast<double>(overallPowerWatts(inventory))));
}

int supplyRows(int records) {
    // The records after the supplies are subtracted before clamping to the grid's rows; a count at
    // or below them gives zero rows.
    return rowsToFill(records - kPowerRecordsAfterSupplies, kPowerSummaryRows);
}

frmPowerSummary::frmPowerSummary(const clsCardInventory& inventory, CardWindowOpener opener)
    : inventory_(inventory), opener_(std::move(opener)), grid_(9, kPowerSummaryRows) {
    grid_.setColumnHeaders({"Card #", "Active", "Errors", "Fan 1", "Fan 2", "Power", "Current",
                            "Voltage", "Temperature"});
    for (int row = 1; row <= kPowerSummaryRows; ++row)
        for (int col = 1; col <= 9; ++col)
            grid_.setCentred(col, row, true);
    // The lambda captures this, which is why copying is deleted: a copy would still send
    // activations to the original.
    grid_.events().rowActivated = [this](int row) { rowActivated(row); };
}

void frmPowerSummary::refresh() {
    const int records = inventory_.powerCount();
    const int rows = supplyRows(records);
    grid_.beginUpdate();
    for (int row = 1; row <= rows; ++row) {
        // The grid row number doubles as the supply's number in the inventory.
        displaySummaryListEntry(inventory_.powerCard(static_cast<std::int16_t>(row)), row, records);
        health_.mark(grid_, row, "PC" + std::to_string(row), "Power " + std::to_string(row));
    }
    // Rows past this fill, up to the last fill's count, are blanked; when the count did not shrink
    // the range is empty.
    emptyRows(grid_, rows + 1, filledRows_);
    filledRows_ = rows;
    grid_.endUpdate();
    overallPower_ = overallPowerText(inventory_);
}

void frmPowerSummary::displaySummaryListEntry(const clsQuorvelBoard* record, int row, int records) {
    // Rows past the record count or outside the grid are left untouched.
    if (row > records || !grid_.contains(1, row))
        return;
    // An absent or invalid record shows placeholders and "No" without touching the row colour, so
    // a row that was red stays red.
    if (!record || !record->isBoardValid()) {
        grid_.setText(1, row, "--");
        grid_.setText(2, row, "No");
        for (int col = 3; col <= 9; ++col)
            grid_.setText(col, row, "--");
        return;
    }
    grid_.setText(1, row, std::to_string(record->boardIndex()));
    grid_.setText(2, row, "YES");
    // The error count sets the colour first; a temperature at or above kHotTemperature turns the
    // row red below even with no errors.
    grid_.setRowColour(row, record->errorCount() > 0 ? kRed : kWhite);
    grid_.setText(3, row, std::to_string(record->errorCount()));
    // Any non-zero fan voltage reads ON, a negative one included.
    grid_.setText(4, row, record->fanVoltage(1) != 0.0F ? "ON" : "OFF");
    grid_.setText(5, row, record->fanVoltage(2) != 0.0F ? "ON" : "OFF");
    const float volts = record->outputPowerVoltage();
    const float amps = record->outputPowerCurrent();
    // Power comes from the volts and amps as their own columns round them, so all three figures
    // agree.
    grid_.setText(6, row, wattsText(supplyPowerWatts(volts, amps)));
    grid_.setText(7, row, twoDecimals(amps) + " A");
    grid_.setText(8, row, twoDecimals(volts) + " V");
    grid_.setText(9, row, temperatureText(record->temperature()));
    if (record->temperature() >= kHotTemperature)
        grid_.setRowColour(row, kRed);
}

void frmPowerSummary::rowActivated(int row) {
    // The same row limit as refresh, so only a row that shows a supply can open a window.
    if (!opener_ || row < 1 || row > supplyRows(inventory_.powerCount()))
        return;
    if (!inventory_.powerCard(static_cast<std::int16_t>(row)))
        return;
    opener_({"frmPowerCard", "POWER", static_cast<std::int16_t>(row),
             "Power Supply " + std::to_string(row)});
}

} // namespace tessivar
