/*
 * Draws the card summary windows. Each one holds a core form and shows the form's grid in a
 * SpreadGridView. Its columns are made equal in width, so the grid's natural width covers every
 * column without a horizontal scroll bar. Every resize places the grid through summaryGridRect.
 * Refresh is handed to the form. The power summary also lays out the overall power and a trend
 * plot below the grid. Activating a row reaches context.openCardWindow through summaryOpener,
 * inside the window's guarded handler.
 */
#include "ui/views/frmSummary.h"

#include "monitor/clsCardInventory.h"
#include "ui/base/mdiMain.h"
#include "ui/controls/TrendPlot.h"

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace tessivar::ui {

int naturalGridWidth(SpreadGridView& view) {
    // Row numbers up to three digits, whatever the grid holds now: a grid that grows later
    // must not need a horizontal scroll bar.
    const int rowNumbers = std::max(
        view.verticalHeader()->sizeHint().width(),
        view.verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 10);
    // The total is the frame on both sides, the row numbers, the vertical scroll bar and every
    // column. Example: frame 1, row numbers 30, scroll bar 16 and five columns of 80 give 2 + 30 +
    // 16 + 400 = 448.
    int width = 2 * view.frameWidth() + rowNumbers + view.verticalScrollBar()->sizeHint().width();
    for (int col = 0; col < view.grid().maxCols(); ++col)
        width += view.columnWidth(col);
    return width;
}

void fitColumns(SpreadGridView& view) {
    const QFontMetrics metrics = view.horizontalHeader()->fontMetrics();
    // One width serves all columns: at least 72, or the widest heading plus 24. Headings are
    // fetched by column number from 1, while widths are set by index from 0.
    int width = 72;
    for (int col = 1; col <= view.grid().maxCols(); ++col)
        width = std::max(
            width,
            metrics.horizontalAdvance(QString::fromStdString(view.grid().columnHeader(col))) + 24);
    for (int col = 0; col < view.grid().maxCols(); ++col)
        view.setColumnWidth(col, width);
    // The horizontal bar can stay off because naturalGridWidth already counts every column.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CardWindowOpener summaryOpener(ChildWindow& window, WindowContext& context) {
    // The window and context are captured by reference, so the opener must not be called after
    // either of them is gone.
    return [&window, &context](const CardWindowRequest& r) {
        // A box saying the kind is not available yet runs a nested event loop.
        window.guarded([&] { context.openCardWindow(r.kind, r.category, r.number, r.title); });
    };
}

namespace {

void placeGrid(SpreadGridView& view, const QSize& client) {
    // The rectangle depends on the client size and the natural width, so the grid keeps the width
    // it needs for its columns.
    const WindowRect r = summaryGridRect(client.width(), client.height(), naturalGridWidth(view));
    view.setGeometry(r.x, r.y, r.width, r.height);
}

} // namespace

frmSummary::frmSummary(WindowContext& context, QWidget* parent)
    : ChildWindow(context, QStringLiteral("frmSummary"), parent),
      form_(context.inventory, context.selectedTreeKey ? context.selectedTreeKey() : std::string(),
            summaryOpener(*this, context)) {
    form_.setHealth({context.health, &context.formatter});
    setWindowTitle(QString::fromStdString(form_.caption()));
    fpSpreadSum = new SpreadGridView(form_.fpSpreadSum(), this);
    fpSpreadSum->setObjectName(QStringLiteral("fpSpreadSum"));
    fpSpreadSum->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns are fitted before the resize, so the starting width already uses their final
    // widths.
    fitColumns(*fpSpreadSum);
    resize(naturalGridWidth(*fpSpreadSum) + 40, 600);
    // The grid's width, the area's height: a wider window would leave the grid floating.
    setProperty(mdiMain::kContentSize, QStringLiteral("width"));
}

QSize frmSummary::sizeHint() const {
    // This is the same size the constructor gives the window.
    return {naturalGridWidth(*fpSpreadSum) + 40, 600};
}

void frmSummary::load() {
    form_.refresh();
}

void frmSummary::refresh() {
    form_.refresh();
}

void frmSummary::resizeEvent(QResizeEvent* event) {
    ChildWindow::resizeEvent(event);
    // The grid is placed from the size carried by the event.
    placeGrid(*fpSpreadSum, event->size());
}

frmPowerSummary::frmPowerSummary(WindowContext& context, QWidget* parent)
    : ChildWindow(context, QStringLiteral("frmPowerSummary"), parent),
      form_(context.inventory, summaryOpener(*this, context)) {
    form_.setHealth({context.health, &context.formatter});
    setWindowTitle(QStringLiteral("Power Summary"));
    fpSpreadSum = new SpreadGridView(form_.fpSpreadSum(), this);
    fpSpreadSum->setObjectName(QStringLiteral("fpSpreadSum"));
    fpSpreadSum->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumns(*fpSpreadSum);
    lblOverallPowerCaption = new QLabel(QStringLiteral("Overall Power"), this);
    lblOverallPower = new QLabel(this);
    lblOverallPower->setObjectName(QStringLiteral("lblOverallPower"));
    lblOverallPower->setFrameShape(QFrame::Box);
    lblOverallPower->setAlignment(Qt::AlignCenter);
    lblOverallPower->setMinimumWidth(
        lblOverallPower->fontMetrics().horizontalAdvance(QStringLiteral("000000 W")) + 16);
    trendPlot = new TrendPlot(
        context, powerSummaryTrendChoices(supplyRows(context.inventory.powerCount())), this);
    resize(naturalGridWidth(*fpSpreadSum) + 40, 600);
}

void frmPowerSummary::load() {
    // Load goes through refresh, so the overall power label is filled at once as well.
    refresh();
}

void frmPowerSummary::refresh() {
    form_.refresh();
    // The label is read after the form refreshes, so it matches the grid.
    lblOverallPower->setText(QString::fromStdString(form_.lblOverallPower()));
}

void frmPowerSummary::resizeEvent(QResizeEvent* event) {
    ChildWindow::resizeEvent(event);
    placeGrid(*fpSpreadSum, event->size());
    // The overall power sits under the grid, centred with it.
    const QRect grid = fpSpreadSum->geometry();
    const QSize caption = lblOverallPowerCaption->sizeHint();
    const int valueWidth = lblOverallPower->minimumWidth();
    const int height = std::max(caption.height(), lblOverallPower->sizeHint().height()) + 6;
    const int total = caption.width() + 10 + valueWidth;
    // Example: with the grid at x 20 and 448 wide, a caption 90 wide and a value 70 wide, total is
    // 170 and x is 20 + 139 = 159.
    const int x = grid.x() + (grid.width() - total) / 2;
    const int y = grid.bottom() + 14;
    lblOverallPowerCaption->setGeometry(x, y, caption.width(), height);
    lblOverallPower->setGeometry(x + caption.width() + 10, y, valueWidth, height);
    // The trends take what is left below, as wide as the window.
    const int top = y + height + 10;
    const QSize client = event->size();
    trendPlot->setGeometry(10, top, std::max(client.width() - 20, 0),
                           std::max(client.height() - top - 10, 0));
}

} // namespace tessivar::ui
