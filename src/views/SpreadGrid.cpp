/*
 * Keeps the grid model: a row-major vector of cells addressed from 1, with per-row colours,
 * per-column headers, tips and editable flags, the selection and the active cell. Each setter that
 * changes something visible goes through changed(), which tells the view and the cell watchers at
 * once or, while a beginUpdate is open, widens one pending rectangle that endUpdate delivers.
 * Setters return early when the value is already set, so refilling a grid with the same data
 * repaints nothing. The operatorXxx calls apply a gesture to the model first and only then call
 * the matching handler in events_.
 */
#include "views/SpreadGrid.h"

#include <algorithm>

namespace tessivar {

// Negative sizes become 0. Overlapping cells are moved into a new vector at new indexes, because
// the row stride follows the column count: cell (2,2) is at 4 with 3 columns and at 6 with 5.
void SpreadGrid::setShape(int cols, int rows) {
    cols = std::max(cols, 0);
    rows = std::max(rows, 0);
    if (cols == cols_ && rows == rows_)
        return;
    std::vector<Cell> cells(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (int r = 1; r <= std::min(rows, rows_); ++r)
        for (int c = 1; c <= std::min(cols, cols_); ++c)
            cells[static_cast<std::size_t>((r - 1) * cols + (c - 1))] = std::move(*cell(c, r));
    cells_ = std::move(cells);
    cols_ = cols;
    rows_ = rows;
    // Row colours, headers and editable flags keep their leading entries; added columns start not
    // editable.
    rowColours_.resize(static_cast<std::size_t>(rows));
    headers_.resize(static_cast<std::size_t>(cols));
    editable_.resize(static_cast<std::size_t>(cols), false);
    clampSelection();
    if (view_)
        view_->shapeChanged();
    // Called directly rather than through changed(), so this whole-grid notice from (1,1) is not
    // held back by an open beginUpdate.
    watchers_.notify(1, 1, cols_, rows_);
}

// col1 == -1 marks a block of whole rows, whose columns are left alone; row1 == -1 likewise marks
// whole columns. Other blocks are cut to the grid and dropped when nothing is left: columns 4 to 6
// in a 3-column grid become 4 to 3 and vanish.
void SpreadGrid::clampSelection() {
    std::vector<GridBlock> kept;
    for (GridBlock b : selection_) {
        const bool wholeRows = b.col1 == -1;
        const bool wholeCols = b.row1 == -1;
        if (!wholeRows) {
            b.col1 = std::max(b.col1, 1);
            b.col2 = std::min(b.col2, cols_);
            if (b.col1 > b.col2)
                continue;
        }
        if (!wholeCols) {
            b.row1 = std::max(b.row1, 1);
            b.row2 = std::min(b.row2, rows_);
            if (b.row1 > b.row2)
                continue;
        }
        kept.push_back(b);
    }
    selection_ = std::move(kept);
    // 0 stands for no active cell, so the clamp runs from 0 rather than 1.
    activeCol_ = std::clamp(activeCol_, 0, cols_);
    activeRow_ = std::clamp(activeRow_, 0, rows_);
}

SpreadGrid::Cell* SpreadGrid::cell(int col, int row) {
    if (!contains(col, row))
        return nullptr;
    return &cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
}

const SpreadGrid::Cell* SpreadGrid::cell(int col, int row) const {
    if (!contains(col, row))
        return nullptr;
    return &cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
}

void SpreadGrid::changed(int col1, int row1, int col2, int row2) {
    // With no view and no watcher nothing is recorded, not even inside a batch.
    if (!view_ && watchers_.empty())
        return;
    if (updateDepth_ > 0) {
        if (!pending_) {
            pending_ = true;
            pendingCol1_ = col1;
            pendingRow1_ = row1;
            pendingCol2_ = col2;
            pendingRow2_ = row2;
        } else {
            // Later changes grow the pending rectangle to their bounding box: (2,2) then (5,1)
            // give (2,1) to (5,2), so the cells between them are repainted too.
            pendingCol1_ = std::min(pendingCol1_, col1);
            pendingRow1_ = std::min(pendingRow1_, row1);
            pendingCol2_ = std::max(pendingCol2_, col2);
            pendingRow2_ = std::max(pendingRow2_, row2);
        }
        return;
    }
    if (view_)
        view_->cellsChanged(col1, row1, col2, row2);
    watchers_.notify(col1, row1, col2, row2);
}

void SpreadGrid::endUpdate() {
    // Unbalanced endUpdate calls stop at zero; the pending rectangle goes out only when the
    // outermost batch closes.
    if (updateDepth_ > 0)
        --updateDepth_;
    if (updateDepth_ == 0 && pending_) {
        pending_ = false;
        if (view_)
            view_->cellsChanged(pendingCol1_, pendingRow1_, pendingCol2_, pendingRow2_);
        watchers_.notify(pendingCol1_, pendingRow1_, pendingCol2_, pendingRow2_);
    }
}

void SpreadGrid::setAnnotator(Annotator annotator) {
    annotator_ = std::move(annotator);
    // A new annotator can change what every cell shows, so the whole grid is marked changed.
    refreshAll();
}

std::string SpreadGrid::annotation(int col, int row) const {
    if (!annotator_ || !contains(col, row))
        return {};
    return annotator_(col, row);
}

void SpreadGrid::refreshAll() {
    if (cols_ > 0 && rows_ > 0)
        changed(1, 1, cols_, rows_);
}

void SpreadGrid::refreshRow(int row) {
    if (cols_ > 0 && row >= 1 && row <= rows_)
        changed(1, row, cols_, row);
}

void SpreadGrid::setColumnHeader(int col, std::string text) {
    if (col < 1 || col > cols_)
        return;
    headers_[static_cast<std::size_t>(col - 1)] = std::move(text);
    if (view_)
        view_->headersChanged();
}

std::string SpreadGrid::columnHeader(int col) const {
    if (col < 1 || col > cols_)
        return {};
    return headers_[static_cast<std::size_t>(col - 1)];
}

void SpreadGrid::setColumnHeaders(const std::vector<std::string>& texts) {
    // Texts beyond the column count are ignored; columns beyond the texts keep their headers.
    for (int c = 1; c <= cols_ && c <= static_cast<int>(texts.size()); ++c)
        headers_[static_cast<std::size_t>(c - 1)] = texts[static_cast<std::size_t>(c - 1)];
    if (view_)
        view_->headersChanged();
}

void SpreadGrid::setColumnEditable(int col, bool editable) {
    if (col >= 1 && col <= cols_)
        editable_[static_cast<std::size_t>(col - 1)] = editable;
}

bool SpreadGrid::columnEditable(int col) const {
    return col >= 1 && col <= cols_ && editable_[static_cast<std::size_t>(col - 1)];
}

std::string SpreadGrid::text(int col, int row) const {
    const Cell* c = cell(col, row);
    return c ? c->text : std::string();
}

void SpreadGrid::setText(int col, int row, std::string text) {
    Cell* c = cell(col, row);
    if (!c || c->text == text)
        return;
    c->text = std::move(text);
    changed(col, row, col, row);
}

void SpreadGrid::clearRange(int col1, int row1, int col2, int row2) {
    col1 = std::max(col1, 1);
    row1 = std::max(row1, 1);
    col2 = std::min(col2, cols_);
    row2 = std::min(row2, rows_);
    if (col1 > col2 || row1 > row2)
        return;
    // cell() cannot return null here because the rectangle was clamped to the grid; changed is
    // raised even if the texts were already empty.
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            cell(c, r)->text.clear();
    changed(col1, row1, col2, row2);
}

CellKind SpreadGrid::kind(int col, int row) const {
    const Cell* c = cell(col, row);
    return c ? c->kind : CellKind::Text;
}

void SpreadGrid::setKind(int col, int row, CellKind kind) {
    Cell* c = cell(col, row);
    if (!c || c->kind == kind)
        return;
    c->kind = kind;
    changed(col, row, col, row);
}

void SpreadGrid::setButton(int col, int row, std::string caption, Colour colour) {
    Cell* c = cell(col, row);
    if (!c)
        return;
    // Unchanged only when the cell is already a button with this caption and colour; otherwise the
    // kind becomes Button whatever it was.
    if (c->kind == CellKind::Button && c->caption == caption && c->buttonColour == colour)
        return;
    c->kind = CellKind::Button;
    c->caption = std::move(caption);
    c->buttonColour = colour;
    changed(col, row, col, row);
}

std::string SpreadGrid::buttonCaption(int col, int row) const {
    const Cell* c = cell(col, row);
    return c && c->kind == CellKind::Button ? c->caption : std::string();
}

Colour SpreadGrid::buttonColour(int col, int row) const {
    const Cell* c = cell(col, row);
    // Cells that are not buttons still report their stored colour, kSilver unless setButton set
    // another.
    return c ? c->buttonColour : kSilver;
}

void SpreadGrid::setCentred(int col, int row, bool centred) {
    Cell* c = cell(col, row);
    if (!c || c->centred == centred)
        return;
    c->centred = centred;
    changed(col, row, col, row);
}

bool SpreadGrid::centred(int col, int row) const {
    const Cell* c = cell(col, row);
    return c && c->centred;
}

void SpreadGrid::setColumnTip(int col, std::string tip) {
    // Tips live in a map keyed by any column number, inside the grid or not, and setShape leaves
    // them as they are.
    columnTips_[col] = std::move(tip);
    if (view_)
        view_->headersChanged();
}

std::string SpreadGrid::columnTip(int col) const {
    auto it = columnTips_.find(col);
    return it == columnTips_.end() ? std::string() : it->second;
}

void SpreadGrid::setMark(int col, int row, HealthMark mark, std::string tip) {
    Cell* c = cell(col, row);
    if (!c || (c->mark == mark && c->tip == tip))
        return;
    c->mark = mark;
    c->tip = std::move(tip);
    changed(col, row, col, row);
}

HealthMark SpreadGrid::mark(int col, int row) const {
    const Cell* c = cell(col, row);
    return c ? c->mark : HealthMark::None;
}

std::string SpreadGrid::tip(int col, int row) const {
    const Cell* c = cell(col, row);
    return c ? c->tip : std::string();
}

void SpreadGrid::setRowColour(int row, Colour colour) {
    if (row < 1 || row > rows_)
        return;
    auto& slot = rowColours_[static_cast<std::size_t>(row - 1)];
    // The optional is compared with the colour, so a row without a colour always takes one and
    // raises a change.
    if (slot == colour)
        return;
    slot = colour;
    if (cols_ > 0)
        changed(1, row, cols_, row);
}

void SpreadGrid::clearRowColour(int row) {
    if (row < 1 || row > rows_)
        return;
    auto& slot = rowColours_[static_cast<std::size_t>(row - 1)];
    if (!slot)
        return;
    slot.reset();
    if (cols_ > 0)
        changed(1, row, cols_, row);
}

std::optional<Colour> SpreadGrid::rowColour(int row) const {
    if (row < 1 || row > rows_)
        return std::nullopt;
    return rowColours_[static_cast<std::size_t>(row - 1)];
}

GridBlock SpreadGrid::selectionBlock(int n) const {
    if (n < 0 || n >= selectionCount())
        return {};
    return selection_[static_cast<std::size_t>(n)];
}

void SpreadGrid::takeSelection(std::vector<GridBlock> blocks) {
    // A block may arrive with its corners either way round (a drag up or to the left).
    for (GridBlock& b : blocks) {
        if (b.col1 > b.col2)
            std::swap(b.col1, b.col2);
        if (b.row1 > b.row2)
            std::swap(b.row1, b.row2);
    }
    // The -1 markers of whole rows or columns sit at both ends, so the swaps leave them as they
    // are.
    selection_ = std::move(blocks);
    clampSelection();
}

void SpreadGrid::setSelection(std::vector<GridBlock> blocks) {
    takeSelection(std::move(blocks));
    // Only this path tells the view of the selection; operatorSelect leaves out that call.
    if (view_)
        view_->selectionChanged();
}

void SpreadGrid::setActiveCell(int col, int row) {
    // Moving the active cell tells neither the view nor the watchers.
    activeCol_ = std::clamp(col, 0, cols_);
    activeRow_ = std::clamp(row, 0, rows_);
}

bool SpreadGrid::isRowVisible(int row) const {
    if (row < 1 || row > rows_ || !shown_)
        return false;
    // Without a view, every row in range of a shown grid counts as visible.
    return view_ ? view_->isRowVisible(row) : true;
}

void SpreadGrid::setShown(bool shown) {
    if (shown_ == shown)
        return;
    shown_ = shown;
    if (view_)
        view_->shownChanged(shown);
}

void SpreadGrid::operatorSelect(std::vector<GridBlock> blocks, int activeCol, int activeRow) {
    // Stored unclamped here; clampSelection, run by takeSelection, then clamps them together with
    // the blocks. No handler is called for a selection.
    activeCol_ = activeCol;
    activeRow_ = activeRow;
    takeSelection(std::move(blocks));
}

void SpreadGrid::operatorEdit(int col, int row, const std::string& text) {
    Cell* c = cell(col, row);
    // Only Text cells in an editable column take an edit; the edited handler runs even when the
    // text did not change.
    if (!c || c->kind != CellKind::Text || !columnEditable(col))
        return;
    setActiveCell(col, row);
    if (c->text != text) {
        c->text = text;
        changed(col, row, col, row);
    }
    if (events_.edited)
        events_.edited(col, row);
}

void SpreadGrid::operatorToggle(int col, int row) {
    Cell* c = cell(col, row);
    if (!c || c->kind != CellKind::CheckBox)
        return;
    setActiveCell(col, row);
    // Any text other than "1" is unchecked and becomes "1", so the text always changes and changed
    // is raised each time.
    c->text = c->text == "1" ? "0" : "1";
    changed(col, row, col, row);
    if (events_.checkChanged)
        events_.checkChanged(col, row);
}

void SpreadGrid::operatorPress(int col, int row) {
    const Cell* c = cell(col, row);
    if (!c || c->kind != CellKind::Button)
        return;
    setActiveCell(col, row);
    // A press changes nothing in the model but the active cell.
    if (events_.buttonPressed)
        events_.buttonPressed(col, row);
}

void SpreadGrid::operatorActivateRow(int row) {
    if (row < 1 || row > rows_)
        return;
    // The active column stays, or becomes 1 when there is none.
    setActiveCell(activeCol_ < 1 ? 1 : activeCol_, row);
    if (events_.rowActivated)
        events_.rowActivated(row);
}

void SpreadGrid::operatorRightClick(int col, int row, int kind) {
    // Passed on as reported, without a bounds check and without touching the model.
    if (events_.rightClick)
        events_.rightClick(col, row, kind);
}

} // namespace tessivar
