/*
 * Connects the grid model to a QTableView. SpreadGridModel answers Qt's data, flag and header
 * queries by asking the grid, converting Qt's 0-based rows and columns to the grid's 1-based
 * numbers. CellDelegate paints check-box and push-button cells itself. SpreadGridView turns mouse,
 * key and selection gestures into the grid's operator calls. The grid talks back through the IView
 * callbacks, which reset or refresh the model and widen columns. All three hold the same grid
 * pointer, so gridDestroyed must repoint the delegate and model when the view swaps in its own
 * empty grid. The applyingSelection_ flag stops a selection pushed from the grid from being
 * reported straight back to it.
 */
#include "ui/controls/SpreadGrid.h"

#include "ui/controls/HealthMarks.h"
#include "ui/controls/Indicators.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tessivar::ui {

// Keeps no cell data of its own: every query reads straight from the grid, after adding 1 to Qt's
// row and column. For example, Qt row 0, column 2 is grid column 3, row 1.
class SpreadGridModel : public QAbstractTableModel {
public:
    explicit SpreadGridModel(SpreadGrid& grid, QObject* parent)
        : QAbstractTableModel(parent), grid_(&grid) {}

    // Swapping the grid inside a reset makes attached views drop every index and re-read the
    // counts from the new grid.
    void rebind(SpreadGrid& grid) {
        beginResetModel();
        grid_ = &grid;
        endResetModel();
    }

    // The table is flat: only the invisible root has rows or columns, and the counts are asked of
    // the grid on every call.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_->maxRows();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_->maxCols();
    }

    // Each role is answered from the cell's kind. Text cells give their text, button cells give
    // their caption, and check boxes give only a check state. A row colour fills every cell of
    // that row.
    QVariant data(const QModelIndex& index, int role) const override {
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        const CellKind kind = grid_->kind(col, row);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (kind == CellKind::Text) {
                QString text = QString::fromStdString(grid_->text(col, row));
                // The annotation is shown beside the text, never edited with it.
                if (role == Qt::DisplayRole)
                    if (const std::string note = grid_->annotation(col, row); !note.empty())
                        text += QStringLiteral("  ") + QString::fromStdString(note);
                return text;
            }
            if (kind == CellKind::Button)
                return QString::fromStdString(grid_->buttonCaption(col, row));
            return {};
        case Qt::CheckStateRole:
            if (kind == CellKind::CheckBox)
                return grid_->checked(col, row) ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            // Check-box and button cells are always centred; text cells are centred only when the
            // grid says so.
            if (grid_->centred(col, row) || kind != CellKind::Text)
                return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::DecorationRole:
            return healthMarkIcon(grid_->mark(col, row));
        case Qt::ToolTipRole: {
            const std::string tip = grid_->tip(col, row);
            return tip.empty() ? QVariant() : QVariant(QString::fromStdString(tip));
        }
        case Qt::BackgroundRole:
            if (auto c = grid_->rowColour(row))
                return QBrush(toQColor(*c));
            return {};
        case Qt::ForegroundRole:
            if (auto c = grid_->rowColour(row)) {
                const QColor bg = toQColor(*c);
                // Picks text that reads over the row colour. A lightness under 110 (on 0..255)
                // counts as dark and gets white text; for example, navy (0,0,128) has lightness
                // 64, so its text is white.
                return QBrush(bg.lightness() < 110 ? Qt::white : Qt::black);
            }
            return {};
        default:
            return {};
        }
    }

    // Only the edit role writes. The text goes to the grid as the operator's edit, and true is
    // returned whatever the grid then does with it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole)
            return false;
        grid_->operatorEdit(index.column() + 1, index.row() + 1, value.toString().toStdString());
        return true;
    }

    // Every cell can be selected. Only text cells in a column the grid marks editable can open an
    // editor, so check boxes and buttons change only through the view's own click and key
    // handling.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const int col = index.column() + 1;
        if (grid_->kind(col, index.row() + 1) == CellKind::Text && grid_->columnEditable(col))
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Column headings and their tips come from the grid, where section 0 is column 1. Row headings
    // are just the 1-based row number.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) {
            const std::string tip = grid_->columnTip(section + 1);
            return tip.empty() ? QVariant() : QVariant(QString::fromStdString(tip));
        }
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return QString::fromStdString(grid_->columnHeader(section + 1));
        return section + 1;
    }

    void reset() {
        beginResetModel();
        endResetModel();
    }
    // Clamps the block to the grid before signalling. For example, cells(0, 3, 99, 3) on a
    // 5-column grid becomes columns 1..5 of row 3. A block lying wholly outside leaves col1 > col2
    // or row1 > row2 and emits nothing.
    void cells(int col1, int row1, int col2, int row2) {
        col1 = std::max(col1, 1);
        row1 = std::max(row1, 1);
        col2 = std::min(col2, grid_->maxCols());
        row2 = std::min(row2, grid_->maxRows());
        if (col1 > col2 || row1 > row2)
            return;
        emit dataChanged(index(row1 - 1, col1 - 1), index(row2 - 1, col2 - 1));
    }
    // A grid with no columns has no valid section range to announce, so nothing is emitted.
    void headers() {
        if (grid_->maxCols() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, grid_->maxCols() - 1);
    }

private:
    SpreadGrid* grid_;
};

// Check boxes are drawn centred and toggled by the view itself (not by Qt's own check
// handling), so only the operator's click reaches the model as a change; push-button cells
// are drawn as buttons in their colour.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(SpreadGrid& grid, QObject* parent) : QStyledItemDelegate(parent), grid_(&grid) {}

    // gridDestroyed calls this before the model's reset, so the repaint that the reset triggers
    // already goes through the new grid.
    void rebind(SpreadGrid& grid) { grid_ = &grid; }

    // Text cells take the standard path. Other kinds first draw the item's background (selection,
    // row colour) with its text and Qt's own check indicator removed, then draw their check box or
    // button over it.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        const CellKind kind = grid_->kind(col, row);
        if (kind == CellKind::Text) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, p, w);

        if (kind == CellKind::CheckBox) {
            QStyleOptionButton box;
            box.state = QStyle::State_Enabled |
                        (grid_->checked(col, row) ? QStyle::State_On : QStyle::State_Off);
            // The style supplies the indicator's size, and the indicator is centred on the cell.
            // For example, a 13x13 indicator in a cell centred at (100,40) gets its top-left
            // corner at (94,34).
            const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, w);
            box.rect =
                QRect(option.rect.center() - QPoint(r.width() / 2, r.height() / 2), r.size());
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, w);
            return;
        }
        QStyleOptionButton button;
        // The button is inset 2 pixels at each side and 1 at top and bottom, so buttons in
        // neighbouring cells do not touch.
        button.rect = option.rect.adjusted(2, 1, -2, -1);
        button.text = QString::fromStdString(grid_->buttonCaption(col, row));
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        const QColor face = toQColor(grid_->buttonColour(col, row));
        button.palette.setColor(QPalette::Button, face);
        // Uses the same lightness threshold as row text, so the caption stays readable on a dark
        // button face.
        button.palette.setColor(QPalette::ButtonText,
                                face.lightness() < 110 ? Qt::white : Qt::black);
        style->drawControl(QStyle::CE_PushButton, &button, p, w);
    }

private:
    SpreadGrid* grid_;
};

// Creates the model and delegate before any connections are made. It registers with the grid only
// once the widget is fully set up, then takes the grid's visibility and fits every column to its
// current content.
SpreadGridView::SpreadGridView(SpreadGrid& grid, QWidget* parent)
    : QTableView(parent), grid_(&grid) {
    model_ = new SpreadGridModel(*grid_, this);
    setModel(model_);
    delegate_ = new CellDelegate(*grid_, this);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing start an edit on an editable text cell. Enter, and Space on a
    // check box, are caught earlier in keyPressEvent.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Row height is fixed at one text line plus 8 pixels, so row positions never depend on cell
    // content.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(false);
    setWordWrap(false);

    // A header press sets the mode before reporting. This lets reportSelection turn a full-width
    // range into a whole-row block, or a full-height range into a whole-column block.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this] {
        mode_ = SelectMode::Rows;
        reportSelection();
    });
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this] {
        mode_ = SelectMode::Columns;
        reportSelection();
    });
    // Both selection changes and current-cell changes send the grid the complete selection, not
    // the difference.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { reportSelection(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { reportSelection(); });
    // A double click activates the row; a button or check-box cell acts on its own click.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (grid_->kind(index.column() + 1, index.row() + 1) == CellKind::Text)
            grid_->operatorActivateRow(index.row() + 1);
    });

    // Registered last: from here on the grid may call back into the view.
    grid_->setView(this);
    setVisible(grid_->shown());
    fitColumns(1, 1, grid_->maxCols(), grid_->maxRows());
}

// Unregisters so the grid no longer calls back into a widget being destroyed.
SpreadGridView::~SpreadGridView() {
    grid_->setView(nullptr);
}

void SpreadGridView::gridDestroyed() {
    // A window may destroy its grid model before the widget (member order, or Qt deleting
    // children later): carry on over an empty grid of our own so that nothing the view
    // still does on its way out reaches freed memory.
    orphan_ = std::make_unique<SpreadGrid>();
    grid_ = orphan_.get();
    // The view registers with the orphan too, so the destructor's setView(nullptr) lands on the
    // orphan and not on the freed grid.
    grid_->setView(this);
    delegate_->rebind(*grid_);
    // The delegate is repointed first and the model reset comes last, so the repaint caused by the
    // reset reads the orphan.
    model_->rebind(*grid_);
}

// An index outside the model's rows or columns comes back invalid.
QModelIndex SpreadGridView::indexOf(int col, int row) const {
    return model_->index(row - 1, col - 1);
}

// Converts Qt's selection ranges into grid blocks numbered from 1. In row mode, a range spanning
// every column becomes a whole-row block with col1 and col2 of -1. In column mode, a range
// spanning every row gets row1 and row2 of -1. For example, on a 4-column grid, pressing row
// header 3 gives left 0, right 3, top 2, bottom 2, which is reported as {-1, 3, -1, 3}. The
// current cell goes along as well, as 0 and 0 when there is none.
void SpreadGridView::reportSelection() {
    // Skips the echo while selectionChanged is applying the grid's own selection.
    if (applyingSelection_)
        return;
    std::vector<GridBlock> blocks;
    const int cols = grid_->maxCols();
    const int rows = grid_->maxRows();
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        GridBlock b{r.left() + 1, r.top() + 1, r.right() + 1, r.bottom() + 1};
        if (mode_ == SelectMode::Rows && r.left() == 0 && r.right() == cols - 1)
            b.col1 = b.col2 = -1;
        else if (mode_ == SelectMode::Columns && r.top() == 0 && r.bottom() == rows - 1)
            b.row1 = b.row2 = -1;
        blocks.push_back(b);
    }
    const QModelIndex current = currentIndex();
    grid_->operatorSelect(std::move(blocks), current.isValid() ? current.column() + 1 : 0,
                          current.isValid() ? current.row() + 1 : 0);
}

// A right press goes to the grid and is accepted without reaching QTableView, so it neither
// selects nor moves the current cell.
void SpreadGridView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (index.isValid())
            grid_->operatorRightClick(index.column() + 1, index.row() + 1, kRightClickPress);
        event->accept();
        return;
    }
    // A plain press leaves header mode. The base class runs before the toggle or press, so the
    // selection and current cell are updated and reported first.
    mode_ = SelectMode::Cells;
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    // Check boxes and buttons act on the press itself, not on the release.
    switch (grid_->kind(col, row)) {
    case CellKind::CheckBox:
        grid_->operatorToggle(col, row);
        break;
    case CellKind::Button:
        grid_->operatorPress(col, row);
        break;
    case CellKind::Text:
        break;
    }
}

void SpreadGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            grid_->operatorRightClick(index.column() + 1, index.row() + 1, kRightClickPlain);
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

// A right double click is passed to the grid as its own kind of right click and goes no further.
void SpreadGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            grid_->operatorRightClick(index.column() + 1, index.row() + 1, kRightClickDouble);
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // A second click on a check box is a second toggle, not an edit.
    if (index.isValid() && grid_->kind(index.column() + 1, index.row() + 1) == CellKind::CheckBox) {
        grid_->operatorToggle(index.column() + 1, index.row() + 1);
        event->accept();
        return;
    }
    // Other cells take the base path, which opens an editor on editable text cells and emits
    // doubleClicked for row activation.
    QTableView::mouseDoubleClickEvent(event);
}

// Enter activates the current row, and Space toggles a current check box, both only when no editor
// is open. Any other key goes to QTableView, where a printable key may start an edit.
void SpreadGridView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && index.isValid() &&
        state() != EditingState) {
        grid_->operatorActivateRow(index.row() + 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && index.isValid() && state() != EditingState &&
        grid_->kind(index.column() + 1, index.row() + 1) == CellKind::CheckBox) {
        grid_->operatorToggle(index.column() + 1, index.row() + 1);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// A change in row or column count needs a full model reset, after which every column is refit.
void SpreadGridView::shapeChanged() {
    model_->reset();
    fitColumns(1, 1, grid_->maxCols(), grid_->maxRows());
}

// Only the changed block is refreshed and measured.
void SpreadGridView::cellsChanged(int col1, int row1, int col2, int row2) {
    model_->cells(col1, row1, col2, row2);
    fitColumns(col1, row1, col2, row2);
}

// Passing 0 as the last row leaves the row loop empty once row1 is clamped to 1, so only the
// heading widths are measured.
void SpreadGridView::headersChanged() {
    model_->headers();
    fitColumns(1, 1, grid_->maxCols(), 0);
}

// A column grows to show the longest text and heading put in it, and never shrinks below the
// width its window gave it. Only the cells that changed are measured, and of a whole grid
// its first kMeasuredRows rows, so a big grid's refresh stays cheap.
void SpreadGridView::fitColumns(int col1, int row1, int col2, int row2) {
    col1 = std::max(col1, 1);
    col2 = std::min(col2, grid_->maxCols());
    row1 = std::max(row1, 1);
    // Limits how many rows are measured; for example, rows 1..2000 become 1..512.
    row2 = std::min({row2, grid_->maxRows(), row1 + kMeasuredRows - 1});
    for (int col = col1; col <= col2; ++col) {
        // Every column starts from its heading's own width, so a column is never narrower than its
        // heading.
        int need = horizontalHeader()->sectionSizeHint(col - 1);
        // The grid line takes a pixel of the cell.
        const int line = showGrid() ? 1 : 0;
        for (int row = row1; row <= row2; ++row)
            if (grid_->kind(col, row) == CellKind::Text)
                need = std::max(need, sizeHintForIndex(indexOf(col, row)).width() + line);
        // Columns are only ever widened here, never narrowed.
        if (need > columnWidth(col - 1))
            setColumnWidth(col - 1, need);
    }
}

// Pushes the grid's selection into the widget. A -1 in col1 or row1 means a whole row or column
// and expands to 1..cols or 1..rows. Blocks that start below 1 or run backwards are dropped.
// ClearAndSelect replaces whatever the operator had selected. The flag set around this stops the
// signal it raises from being reported back to the grid.
void SpreadGridView::selectionChanged() {
    applyingSelection_ = true;
    QItemSelection selection;
    const int cols = grid_->maxCols();
    const int rows = grid_->maxRows();
    for (const GridBlock& b : grid_->selection()) {
        const int c1 = b.col1 == -1 ? 1 : b.col1;
        const int c2 = b.col1 == -1 ? cols : b.col2;
        const int r1 = b.row1 == -1 ? 1 : b.row1;
        const int r2 = b.row1 == -1 ? rows : b.row2;
        if (c1 >= 1 && r1 >= 1 && c2 >= c1 && r2 >= r1)
            selection.select(indexOf(c1, r1), indexOf(c2, r2));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    applyingSelection_ = false;
}

void SpreadGridView::shownChanged(bool shown) {
    setVisible(shown);
}

// A row counts as visible when any part of it lies inside the viewport; for example, a 24-pixel
// row at y = -10 still shows 14 pixels. A hidden widget, a row number out of range and a
// zero-height row are all treated as not visible.
bool SpreadGridView::isRowVisible(int row) const {
    if (!isVisible() || row < 1 || row > grid_->maxRows())
        return false;
    const int y = rowViewportPosition(row - 1);
    const int h = rowHeight(row - 1);
    return h > 0 && y + h > 0 && y < viewport()->height();
}

} // namespace tessivar::ui
