/*
 * Keeps four card-status grids and their LEDs in step with the card inventory and turns button
 * presses into frame commands. Each grid gets its headers and a "Clear" handler bound to its band
 * index once, at construction; load() or tick() then reshapes and refills a band from the
 * inventory, setting the band's LED as it goes. The per-card clear, port and clear-all commands
 * all go through sendToFrame as lambdas over FrameAccess. commSummaryLayout is a separate pure
 * function that places the five bands in a client area.
 */
#include "views/frmCommSummary.h"

#include "commands/clsControllerCommands.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"
#include "views/frmPowerSummary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace tessivar {

namespace {

constexpr int kColumns = 4;
constexpr int kClearColumn = 4;

} // namespace

const CommBand& commBand(int band) {
    // Band indices run 0..3 in this order; at() throws std::out_of_range for any other index.
    static const std::array<CommBand, kCommBands> bands{{
        {"Inputs", "INPUT"},
        {"Outputs", "OUTPUT"},
        {"Matrices", "MATRIX"},
        {"Power", "POWER"},
    }};
    return bands.at(static_cast<std::size_t>(band));
}

int commRows(const clsCardInventory& inventory, int band) {
    const std::string category = commBand(band).category;
    // Band 3 is power, whose row count comes from the power records rather than a card count.
    if (band == 3)
        return std::max(inventory.powerCount() - kPowerRecordsAfterSupplies, 0);
    return std::max(cardCount(inventory, category), 0);
}

frmCommSummary::frmCommSummary(const clsCardInventory& inventory, IFrameCalls& calls)
    : inventory_(inventory), calls_(calls) {
    for (int band = 0; band < kCommBands; ++band) {
        SpreadGrid& g = grid(band);
        g.setShape(kColumns, 0);
        g.setColumnHeaders({"Active", "Port", "Errors", "Clear Errors"});
        // The band is captured by value, so each grid's handler knows which category to clear.
        g.events().buttonPressed = [this, band](int col, int row) { clearPressed(band, col, row); };
    }
}

void frmCommSummary::load() {
    for (int band = 0; band < kCommBands; ++band)
        refreshCategory(band);
}

void frmCommSummary::tick() {
    refreshCategory(rotation_);
    // Wraps after the last band: a rotation of 3 refreshes power, and the next tick starts again
    // at inputs.
    rotation_ = (rotation_ + 1) % kCommBands;
}

void frmCommSummary::refreshCategory(int band) {
    const std::string category = commBand(band).category;
    const int rows = commRows(inventory_, band);
    SpreadGrid& g = grid(band);
    bool errors = false;
    g.beginUpdate();
    // Setting the shape to the current count drops rows for cards that have left the inventory.
    g.setShape(kColumns, rows);
    for (int row = 1; row <= rows; ++row) {
        const clsQuorvelBoard* record = inventory_.card(category, static_cast<std::int16_t>(row));
        for (int col = 1; col <= kColumns; ++col)
            g.setCentred(col, row, true);
        if (!record || !record->isBoardValid()) {
            g.setText(1, row, "no");
            g.setText(2, row, "--");
            g.setText(3, row, "--");
            // Turning the cell back into text removes any earlier button, and clearPressed ignores
            // cells that are not buttons.
            g.setKind(kClearColumn, row, CellKind::Text);
            g.setText(kClearColumn, row, "--");
            continue;
        }
        g.setText(1, row, "YES");
        g.setText(2, row, record->PortListen());
        g.setText(3, row, std::to_string(record->errorCount()));
        // The text is emptied before the button is set so no earlier "--" shows behind it.
        g.setText(kClearColumn, row, "");
        g.setButton(kClearColumn, row, "Clear", record->errorCount() > 0 ? kRed : kGreen);
        if (record->errorCount() > 0)
            errors = true;
    }
    g.endUpdate();
    // Red if at least one valid card in the band reports errors; all-invalid or empty bands stay
    // green.
    leds_.at(static_cast<std::size_t>(band)) = errors ? kRed : kGreen;
}

void frmCommSummary::clearPressed(int band, int col, int row) {
    // The pressed cell names the card; a cell that shows no button, or a row that has no card
    // (any more), clears nothing, and never the whole category.
    const SpreadGrid& g = grid(band);
    if (col != kClearColumn || row < 1 || g.kind(col, row) != CellKind::Button)
        return;
    // Rows past SHRT_MAX are refused because the card number is narrowed to int16_t below.
    if (row > commRows(inventory_, band) || row > SHRT_MAX)
        return;
    const std::string category = commBand(band).category;
    if (!inventory_.card(category, static_cast<std::int16_t>(row)))
        return;
    sendToFrame(calls_, [category, card = static_cast<std::int16_t>(row)](FrameAccess& f) {
        f.commands.doClearErrors(category, card);
    });
}

void frmCommSummary::cmdListenA() {
    sendToFrame(calls_, [](FrameAccess& f) { f.commands.doSetPort("A"); });
}

void frmCommSummary::cmdListenB() {
    sendToFrame(calls_, [](FrameAccess& f) { f.commands.doSetPort("B"); });
}

void frmCommSummary::cmdClearAll() {
    // Sends one clear with an empty category and card 0, not one clear per card.
    sendToFrame(calls_, [](FrameAccess& f) { f.commands.doClearErrors("", 0); });
}

std::array<WindowRect, kCommBands + 1> commSummaryLayout(int clientWidth, int clientHeight,
                                                         int bandWidth) {
    // Negative sizes are treated as zero so the clamp and rounding below stay non-negative.
    clientWidth = std::max(clientWidth, 0);
    clientHeight = std::max(clientHeight, 0);
    const int width = std::clamp(bandWidth, 0, clientWidth);
    const int height = static_cast<int>(std::lround(0.2 * clientHeight));
    std::array<WindowRect, kCommBands + 1> bands;
    // Example: an 800 by 500 client with bandWidth 600 gives bands 600 wide and 100 tall at x 100,
    // with y of 6, 110, 214, 318 and 422.
    for (int i = 0; i <= kCommBands; ++i)
        bands.at(static_cast<std::size_t>(i)) = {(clientWidth - width) / 2,
                                                 kCommBandMargin + i * (height + kCommBandGap),
                                                 width, height};
    return bands;
}

} // namespace tessivar
