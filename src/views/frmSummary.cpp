/*
 * Shared pieces of the card summaries, and the category summary itself. summaryKindForTreeKey
 * picks what a summary shows from its tree key, cardCount and rowsToFill decide how many rows a
 * refresh fills, SummaryHealth::mark and emptyRows edit single grid rows, and summaryGridRect
 * places the grid. frmSummary::refresh walks rows 1..n, fills each from the inventory's record of
 * that number and marks its health, then blanks rows left over from a longer earlier fill.
 */
#include "views/frmSummary.h"

#include "commands/CardCategories.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/FaultWatch.h"
#include "monitor/clsCardInventory.h"
#include "views/TreeNodes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tessivar {

Colour summaryRowColour(std::int32_t errorCount, int temperature, const std::string& verdict) {
    // Any one of the three turns a row red: one error or more, a hot card, or a "BAD" rail
    // verdict; zero errors at exactly kHotTemperature is already red.
    return errorCount >= 1 || temperature >= kHotTemperature || verdict == "BAD" ? kRed : kWhite;
}

std::string temperatureText(int degrees) {
    // The degree sign is written as escaped UTF-8 bytes, and "C" is a separate literal so it is
    // not read as another hex digit of the escape.
    return std::to_string(degrees) + "\xC2\xB0"
                                     "C";
}

SummaryKind summaryKindForTreeKey(const std::string& treeKey) {
    if (treeKey == "Input")
        return {"INPUT", "Inputs Summary", "frmInputCard", "Input "};
    if (treeKey == "Output")
        return {"OUTPUT", "Outputs Summary", "frmOutputCard", "Output "};
    if (treeKey == "Matrix")
        return {"MATRIX", "Matrices Summary", "frmMatrixCard", "Matrix "};
    // Any other key gives an empty category, which refresh and rowActivated treat as nothing to
    // show or open.
    return {};
}

int cardCount(const clsCardInventory& inventory, const std::string& category) {
    if (category == kCategoryInput)
        return inventory.inputCount();
    if (category == kCategoryOutput)
        return inventory.outputCount();
    if (category == kCategoryMatrix)
        return inventory.matrixCount();
    if (category == kCategoryPower)
        return inventory.powerCount();
    if (category == kCategoryOutputOption)
        return inventory.outputOptionCount();
    // Words are compared with == and no case folding, so a differently cased word falls through to
    // 0.
    return 0;
}

int rowsToFill(int cards, int rows) {
    // std::clamp needs its upper bound not below its lower one, hence max(rows, 0); 70 cards in 64
    // rows give 64, and -2 cards give 0.
    return std::clamp(cards, 0, std::max(rows, 0));
}

void SummaryHealth::mark(SpreadGrid& grid, int row, const std::string& key,
                         const std::string& text) const {
    // Without a fault watch the row keeps whatever mark it had.
    if (!watch)
        return;
    const HealthMark mark = cardNodeLook(watch->state(key)).mark;
    // With a time formatter the tip is the watch's fuller card tip; without one, the plain node
    // tip built from the status alone.
    grid.setMark(1, row, mark,
                 formatter ? cardTip(*watch, key, text, *formatter)
                           : cardNodeTip(text, watch->status(key), {}));
}

void emptyRows(SpreadGrid& grid, int first, int last) {
    // When first is past last, as after a refresh that did not shrink, the loop does nothing.
    for (int row = first; row <= last; ++row) {
        grid.setMark(1, row, HealthMark::None);
        grid.clearRange(1, row, grid.maxCols(), row);
        // Only rows that carry a colour are reset.
        if (grid.rowColour(row))
            grid.setRowColour(row, kWhite);
    }
}

WindowRect summaryGridRect(int clientWidth, int clientHeight, int gridWidth) {
    // The grid is never wider than the client area: a 900 pixel grid in a 600 pixel window is 600
    // wide at x 0, and a 400 pixel grid sits at x 100.
    const int width = std::clamp(gridWidth, 0, std::max(clientWidth, 0));
    // Rounded to the nearest pixel: a client height of 101 gives 60.6, so 61.
    const int height = static_cast<int>(std::lround(0.6 * std::max(clientHeight, 0)));
    return {(std::max(clientWidth, 0) - width) / 2, kSummaryTopMargin, width, height};
}

frmSummary::frmSummary(const clsCardInventory& inventory, const std::string& treeKey,
                       CardWindowOpener opener)
    : inventory_(inventory), kind_(summaryKindForTreeKey(treeKey)), opener_(std::move(opener)),
      grid_(6, kSummaryRows) {
    grid_.setColumnHeaders({"Card #", "Active", "Type", "Errors", "Power", "Temperature"});
    for (int row = 1; row <= kSummaryRows; ++row)
        for (int col = 1; col <= 6; ++col)
            grid_.setCentred(col, row, true);
    grid_.events().rowActivated = [this](int row) { rowActivated(row); };
}

void frmSummary::refresh() {
    // A summary opened from an unknown key never fills its grid.
    if (kind_.category.empty())
        return;
    const int rows = rowsToFill(cardCount(inventory_, kind_.category), kSummaryRows);
    grid_.beginUpdate();
    for (int row = 1; row <= rows; ++row) {
        fillRow(row, inventory_.card(kind_.category, static_cast<std::int16_t>(row)));
        // kind_ holds only input, output or matrix here, since an empty category returned above,
        // so every other category takes the matrix prefix.
        const std::string key = kind_.category == kCategoryInput    ? "IC"
                                : kind_.category == kCategoryOutput ? "OC"
                                                                    : "MC";
        health_.mark(grid_, row, key + std::to_string(row), kind_.titleNoun + std::to_string(row));
    }
    // filledRows_ remembers this fill, so the next shorter one knows which rows to blank.
    emptyRows(grid_, rows + 1, filledRows_);
    filledRows_ = rows;
    grid_.endUpdate();
}

void frmSummary::fillRow(int row, const clsQuorvelBoard* record) {
    if (!record || !record->isBoardValid()) {
        // Placeholders, never stale values; the row keeps the colour it had.
        const char* texts[] = {"--", "No", "--", "--", "--", "--"};
        for (int col = 1; col <= 6; ++col)
            grid_.setText(col, row, texts[col - 1]);
        return;
    }
    const std::string verdict =
        railVerdict(kind_.category, record->boardSubType(), railFlags(*record));
    grid_.setText(1, row, std::to_string(record->boardIndex()));
    grid_.setText(2, row, "YES");
    grid_.setText(3, row, record->boardSubType());
    grid_.setText(4, row, std::to_string(record->errorCount()));
    grid_.setText(5, row, verdict);
    grid_.setText(6, row, temperatureText(record->temperature()));
    // The colour is set on every valid fill, so a card that recovers turns white again.
    grid_.setRowColour(row, summaryRowColour(record->errorCount(), record->temperature(), verdict));
}

void frmSummary::rowActivated(int row) {
    if (kind_.category.empty() || !opener_)
        return;
    // Only a row that shows a card has a card to open.
    if (row < 1 || row > rowsToFill(cardCount(inventory_, kind_.category), kSummaryRows))
        return;
    // A row within the count can still lack a record, and then opens nothing.
    if (!inventory_.card(kind_.category, static_cast<std::int16_t>(row)))
        return;
    opener_({kind_.cardWindow, kind_.category, static_cast<std::int16_t>(row),
             kind_.titleNoun + std::to_string(row)});
}

} // namespace tessivar
