#pragma once
// The spreadsheet grid's widget: a QTableView over the one grid model (views/SpreadGrid.h).
// It renders cells, check boxes, push-button cells and row colours, and reports the
// operator's gestures to the model: selections (whole rows from the row headers, whole
// columns from the column headers, several blocks with Ctrl), typing, check-box clicks,
// button presses, row activation (double click or Enter) and right clicks.

#include "views/SpreadGrid.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <memory>

namespace tessivar::ui {

class SpreadGridModel;
class CellDelegate;

class SpreadGridView : public QTableView, private SpreadGrid::IView {
    Q_OBJECT
public:
    explicit SpreadGridView(SpreadGrid& grid, QWidget* parent = nullptr);
    ~SpreadGridView() override;

    SpreadGrid& grid() { return *grid_; }

    // The widget's row and column of a grid cell (both from 1).
    QModelIndex indexOf(int col, int row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class SelectMode { Cells, Rows, Columns };

    void shapeChanged() override;
    void cellsChanged(int col1, int row1, int col2, int row2) override;
    void headersChanged() override;
    void selectionChanged() override;
    void shownChanged(bool shown) override;
    bool isRowVisible(int row) const override;
    void gridDestroyed() override;

    void reportSelection();
    static constexpr int kMeasuredRows = 512;
    void fitColumns(int col1, int row1, int col2, int row2);

    SpreadGrid* grid_;
    std::unique_ptr<SpreadGrid> orphan_;
    SpreadGridModel* model_ = nullptr;
    CellDelegate* delegate_ = nullptr;
    SelectMode mode_ = SelectMode::Cells;
    bool applyingSelection_ = false;
};

} // namespace tessivar::ui
