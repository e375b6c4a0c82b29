#pragma once
// The spreadsheet grid every grid window shares (switch panel, summaries, communication
// summary, converter summary, watchdog diagnostics), without widgets. It holds the cells,
// their kinds, row colours, the operator's selection and the active cell; windows write and
// read it and receive the operator's actions as notifications. The widget
// (ui/SpreadGrid.h) renders it and reports mouse and keyboard gestures through the
// operatorXxx calls, so a window's behaviour is tested on this model alone.
//
// Rows and columns count from 1. Program writes never raise notifications: only the
// operatorXxx calls do, which is what lets a window tell an operator's check-box change from
// its own fill.

#include "common/Colours.h"
#include "common/Notifier.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

enum class CellKind { Text, CheckBox, Button };

// A selected block. A block of whole rows has col1 == col2 == -1, a block of whole columns
// row1 == row2 == -1. Otherwise col1 <= col2 and row1 <= row2.
struct GridBlock {
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;
    bool operator==(const GridBlock&) const = default;
};

// The kinds of right click the grid reports. Windows that open a popup menu do so for a
// plain click only.
inline constexpr int kRightClickPress = 1;
inline constexpr int kRightClickPlain = 2;
inline constexpr int kRightClickDouble = 3;

class SpreadGrid {
public:
    // What the widget needs to know to repaint; the model calls it after each change (or once
    // for a batch, see beginUpdate).
    class IView {
    public:
        virtual ~IView() = default;
        virtual void shapeChanged() = 0;
        // Cells, their kinds or row colours changed inside this rectangle.
        virtual void cellsChanged(int col1, int row1, int col2, int row2) = 0;
        virtual void headersChanged() = 0;
        virtual void selectionChanged() = 0;
        virtual void shownChanged(bool shown) = 0;
        // Whether the row is at least partly on screen.
        virtual bool isRowVisible(int row) const = 0;
        // The model is going away while the view still exists; the view must stop using it.
        virtual void gridDestroyed() {}
    };

    // The operator's actions, delivered after the model has applied them.
    struct Events {
        std::function<void(int col, int row, int kind)> rightClick;
        std::function<void(int row)> rowActivated;
        std::function<void(int col, int row)> buttonPressed;
        std::function<void(int col, int row)> checkChanged;
        std::function<void(int col, int row)> edited;
    };

    SpreadGrid() = default;
    SpreadGrid(int cols, int rows) { setShape(cols, rows); }
    ~SpreadGrid() {
        if (view_)
            view_->gridDestroyed();
    }
    SpreadGrid(const SpreadGrid&) = delete;
    SpreadGrid& operator=(const SpreadGrid&) = delete;

    void setView(IView* view) { view_ = view; }
    Events& events() { return events_; }

    // Told of every change of cells, kinds or row colours inside a rectangle (the whole grid
    // after a change of shape), program writes included, so a second view of the same grid
    // (the crosspoint view of the switch panel's grid) follows it. Batched like the view.
    using CellWatcher = std::function<void(int col1, int row1, int col2, int row2)>;
    [[nodiscard]] Subscription watchCells(CellWatcher watcher) {
        return watchers_.subscribe(std::move(watcher));
    }

    // Display-only text shown beside a cell's text (a port's name beside its number). It is
    // never part of text(), so nothing that reads, writes, saves or takes a cell sees it.
    using Annotator = std::function<std::string(int col, int row)>;
    void setAnnotator(Annotator annotator);
    std::string annotation(int col, int row) const;
    // What annotations depend on changed outside the grid: every cell is shown again.
    void refreshAll();
    // The same for one row.
    void refreshRow(int row);

    // Shape. Cells inside both the old and the new shape keep their contents, kinds and
    // colours; the selection and the active cell are clamped into the new shape.
    void setShape(int cols, int rows);
    void setMaxRows(int rows) { setShape(cols_, rows); }
    void setMaxCols(int cols) { setShape(cols, rows_); }
    int maxRows() const { return rows_; }
    int maxCols() const { return cols_; }
    bool contains(int col, int row) const {
        return col >= 1 && col <= cols_ && row >= 1 && row <= rows_;
    }

    void setColumnHeader(int col, std::string text);
    std::string columnHeader(int col) const;
    void setColumnHeaders(const std::vector<std::string>& texts);
    // What a pointer resting on the column's heading shows (a terse heading explained).
    void setColumnTip(int col, std::string tip);
    std::string columnTip(int col) const;

    // Whether the operator may type into the column's text cells (off unless set).
    void setColumnEditable(int col, bool editable);
    bool columnEditable(int col) const;

    // Cells outside the grid read as empty and ignore writes.
    std::string text(int col, int row) const;
    void setText(int col, int row, std::string text);
    // Empties the texts of the rectangle (clamped to the grid), keeping kinds and colours.
    void clearRange(int col1, int row1, int col2, int row2);

    CellKind kind(int col, int row) const;
    void setKind(int col, int row, CellKind kind);
    // Check box cells read "1" when checked; anything else is unchecked.
    bool checked(int col, int row) const { return text(col, row) == "1"; }
    void setChecked(int col, int row, bool on) { setText(col, row, on ? "1" : "0"); }
    // A push-button cell with its caption and button colour.
    void setButton(int col, int row, std::string caption, Colour colour);
    std::string buttonCaption(int col, int row) const;
    Colour buttonColour(int col, int row) const;

    void setCentred(int col, int row, bool centred);
    bool centred(int col, int row) const;

    // A display-only mark beside a cell's text, with the words a pointer resting on the cell
    // shows; neither is part of text().
    void setMark(int col, int row, HealthMark mark, std::string tip = {});
    HealthMark mark(int col, int row) const;
    std::string tip(int col, int row) const;

    // Row background; a row never coloured has none (the widget's default).
    void setRowColour(int row, Colour colour);
    // Back to no colour of its own.
    void clearRowColour(int row);
    std::optional<Colour> rowColour(int row) const;

    // Selection as the operator made it.
    int selectionCount() const { return static_cast<int>(selection_.size()); }
    bool isBlockSelected() const { return !selection_.empty(); }
    // The n-th block (from 0); a block of zeros when there is none.
    GridBlock selectionBlock(int n) const;
    const std::vector<GridBlock>& selection() const { return selection_; }
    int activeCol() const { return activeCol_; }
    int activeRow() const { return activeRow_; }
    // Programs and tests may set these too; they raise no notification.
    void setSelection(std::vector<GridBlock> blocks);
    void setActiveCell(int col, int row);

    bool isRowVisible(int row) const;

    // Hidden while a window fills it, so the operator never sees half a refresh.
    void setShown(bool shown);
    bool shown() const { return shown_; }

    // Changes between beginUpdate and endUpdate reach the view as one repaint.
    void beginUpdate() { ++updateDepth_; }
    void endUpdate();

    // The operator's gestures, as the widget reports them.
    void operatorSelect(std::vector<GridBlock> blocks, int activeCol, int activeRow);
    void operatorEdit(int col, int row, const std::string& text);
    void operatorToggle(int col, int row);
    void operatorPress(int col, int row);
    void operatorActivateRow(int row);
    void operatorRightClick(int col, int row, int kind);

private:
    struct Cell {
        std::string text;
        CellKind kind = CellKind::Text;
        std::string caption;
        Colour buttonColour = kSilver;
        bool centred = false;
        HealthMark mark = HealthMark::None;
        std::string tip;
    };

    Cell* cell(int col, int row);
    const Cell* cell(int col, int row) const;
    void changed(int col1, int row1, int col2, int row2);
    void takeSelection(std::vector<GridBlock> blocks);
    void clampSelection();

    int cols_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_; // row-major, (row - 1) * cols_ + (col - 1)
    std::vector<std::optional<Colour>> rowColours_;
    std::vector<std::string> headers_;
    std::map<int, std::string> columnTips_;
    std::vector<bool> editable_;
    std::vector<GridBlock> selection_;
    int activeCol_ = 0;
    int activeRow_ = 0;
    bool shown_ = true;

    IView* view_ = nullptr;
    Events events_;
    Notifier<int, int, int, int> watchers_;
    Annotator annotator_;
    int updateDepth_ = 0;
    bool pending_ = false;
    int pendingCol1_ = 0;
    int pendingRow1_ = 0;
    int pendingCol2_ = 0;
    int pendingRow2_ = 0;
};

} // namespace tessivar
