/*
 * Builds the four-column switch grid and makes the operator's local edits to it, all through
 * SpreadGrid calls. The selection helpers turn the grid's first selected block into a clamped
 * CellRange; in that block, -1 in col1 or row1 marks whole rows or whole columns. The edit
 * functions then raise the first column to Scratch, so Output and Status are left alone. Edits
 * that touch many cells are wrapped in beginUpdate and endUpdate.
 */
#include "switching/SwitchGrid.h"

#include "link/modUtilities.h"
#include "switching/FieldNumber.h"

#include <algorithm>
#include <utility>

namespace tessivar {

namespace {

// Bounds are cut to 1..maxCols and 1..maxRows; a block lying wholly outside gives col1 > col2 or
// row1 > row2, which CellRange::empty reports.
CellRange clampToGrid(const SpreadGrid& grid, int col1, int row1, int col2, int row2) {
    return {std::max(col1, 1), std::max(row1, 1), std::min(col2, grid.maxCols()),
            std::min(row2, grid.maxRows())};
}

} // namespace

void buildSwitchGrid(SpreadGrid& grid, std::int16_t firstOutput, int rows) {
    grid.beginUpdate();
    grid.setShape(kSwitchColumns, 0); // nothing of an earlier build survives
    grid.setShape(kSwitchColumns, rows);
    grid.setColumnHeaders({"Output", "Status", "Scratch", "Sync2"});
    grid.setColumnTip(kColOutput, "The frame output");
    grid.setColumnTip(kColStatus, "The input the frame reports on the output (Get Status)");
    grid.setColumnTip(kColScratch, "The input to take to the output: type it, or build it "
                                   "with the right-click menu");
    grid.setColumnTip(kColSync2, "Take the route on the second sync reference");
    grid.setColumnEditable(kColScratch, true);
    for (int row = 1; row <= rows; ++row) {
        for (int col = kColOutput; col <= kColScratch; ++col)
            grid.setCentred(col, row, true);
        // Rows count outputs from firstOutput: with firstOutput 17, row 3 shows "19".
        grid.setText(kColOutput, row, std::to_string(firstOutput + row - 1));
        grid.setText(kColStatus, row, kNoRoute);
        grid.setText(kColScratch, row, {});
        grid.setKind(kColSync2, row, CellKind::CheckBox);
        grid.setCentred(kColSync2, row, true);
        grid.setText(kColSync2, row, "0");
    }
    grid.endUpdate();
}

CellRange panelSelection(const SpreadGrid& grid) {
    if (!grid.isBlockSelected())
        return clampToGrid(grid, grid.activeCol(), grid.activeRow(), grid.activeCol(),
                           grid.activeRow());
    const GridBlock b = grid.selectionBlock(0);
    // For example, a block with col1 -1 over rows 2..5 becomes columns 1..4, rows 2..5; a block
    // with row1 -1 over column 3 becomes column 3 over every row.
    const bool wholeRows = b.col1 == -1;
    const bool wholeCols = b.row1 == -1;
    return clampToGrid(grid, wholeRows ? 1 : b.col1, wholeCols ? 1 : b.row1,
                       wholeRows ? kSwitchColumns : b.col2, wholeCols ? grid.maxRows() : b.row2);
}

bool wholeColumnsSelected(const SpreadGrid& grid) {
    return grid.isBlockSelected() && grid.selectionBlock(0).row1 == -1;
}

CellRange fillRange(const SpreadGrid& grid) {
    const GridBlock b = grid.selectionBlock(0);
    const bool wholeRows = b.col1 == -1;
    const bool wholeCols = b.row1 == -1;
    // Unlike panelSelection, a first column of 0 is read as column 1, and there is no fallback to
    // the active cell, so callers check the selection count first.
    int col1 = b.col1 == 0 ? 1 : b.col1;
    int col2 = b.col2;
    if (wholeRows) {
        col1 = 1;
        col2 = kSwitchColumns;
    }
    return clampToGrid(grid, col1, wholeCols ? 1 : b.row1, col2,
                       wholeCols ? grid.maxRows() : b.row2);
}

void clearSelected(SpreadGrid& grid) {
    CellRange r = panelSelection(grid);
    // A selection lying only in Output or Status becomes empty here, and nothing is cleared.
    r.col1 = std::max(r.col1, kColScratch);
    if (r.empty())
        return;
    grid.clearRange(r.col1, r.row1, r.col2, r.row2);
}

void clearScratch(SpreadGrid& grid) {
    grid.clearRange(kColScratch, 1, kColSync2, grid.maxRows());
}

void moveStatus(SpreadGrid& grid) {
    grid.beginUpdate();
    for (int row = 1; row <= grid.maxRows(); ++row) {
        const std::string status = grid.text(kColStatus, row);
        // A status whose value is not positive leaves the scratch cell empty.
        grid.setText(kColScratch, row, fieldValue(status) > 0 ? status : std::string());
    }
    grid.endUpdate();
}

namespace {

// Empty text means exactly one selection exists and the caller may go on.
std::string selectionFailure(const SpreadGrid& grid) {
    if (grid.selectionCount() == 0)
        return "No Selections to Fill";
    if (grid.selectionCount() > 1)
        return "Only one selection can be filled";
    return {};
}

} // namespace

std::string gridFill(SpreadGrid& grid, bool down) {
    if (std::string failure = selectionFailure(grid); !failure.empty())
        return failure;
    CellRange r = fillRange(grid);
    r.col1 = std::max(r.col1, kColScratch);
    if (r.empty())
        return {};
    grid.beginUpdate();
    for (int col = r.col1; col <= r.col2; ++col) {
        // Each column copies its own source: the top cell when filling down, the bottom cell when
        // filling up. The source row is rewritten with its own text.
        const std::string source = grid.text(col, down ? r.row1 : r.row2);
        for (int row = r.row1; row <= r.row2; ++row)
            grid.setText(col, row, source);
    }
    grid.endUpdate();
    return {};
}

std::string gridDiagonal(SpreadGrid& grid) {
    if (std::string failure = selectionFailure(grid); !failure.empty())
        return failure;
    CellRange r = fillRange(grid);
    r.col1 = std::max(r.col1, kColScratch);
    // Only the Scratch column is counted; a selection that does not include it ends empty.
    r.col2 = std::min(r.col2, kColScratch);
    if (r.empty())
        return {};
    grid.beginUpdate();
    for (int col = r.col1; col <= r.col2; ++col) {
        // Counting starts from the top cell: with "7" there, the rows below get 8, 9, 10. A top
        // cell that fieldInt16 cannot read writes nothing.
        std::string previous = grid.text(col, r.row1);
        for (int row = r.row1 + 1; row <= r.row2; ++row) {
            // The count ends where an input number can no longer be held: the cells below
            // keep what they had rather than a value no take could send.
            const auto value = fieldInt16(previous);
            if (!value || *value == 32767)
                break;
            previous = std::to_string(*value + 1);
            grid.setText(col, row, previous);
        }
    }
    grid.endUpdate();
    return {};
}

void reverseSelection(SpreadGrid& grid) {
    if (grid.selectionCount() != 1)
        return;
    const GridBlock b = grid.selectionBlock(0);
    auto [row1, row2] = orderPair(b.row1, b.row2);
    auto [col1, col2] = orderPair(b.col1, b.col2);
    // A single row has nothing to reverse, and a block beyond the grid's rows or the four columns
    // is refused.
    if (row1 <= 0 || col1 <= 0 || row2 > grid.maxRows() || col2 > kSwitchColumns || row1 == row2)
        return;
    // Reversing the Output or Status column would make a row's route or status belong to
    // another output; only the scratchpad is reordered.
    col1 = std::max(col1, kColScratch);
    grid.beginUpdate();
    for (int col = col1; col <= col2; ++col)
        for (int top = row1, bottom = row2; top < bottom; ++top, --bottom) {
            std::string upper = grid.text(col, top);
            grid.setText(col, top, grid.text(col, bottom));
            grid.setText(col, bottom, std::move(upper));
        }
    grid.endUpdate();
}

} // namespace tessivar
