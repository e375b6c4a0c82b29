/*
 * Summary window for one output card's converter outputs. The form supplies the card number and
 * the grid model, and the view only shows that model. Load and activation both refill the form.
 * Choosing a row asks the form for a port and opens or raises that port's window. Resizing places
 * the label, grid and hint again.
 */
#include "ui/config/frmConvSummary.h"

#include "ui/base/FrameWindows.h"
#include "ui/base/WindowLayout.h"
#include "ui/base/mdiMain.h"
#include "ui/config/frmConvPort.h"
#include "ui/controls/SpreadGrid.h"

#include <QHeaderView>
#include <QLabel>

namespace tessivar::ui {

frmConvSummary::frmConvSummary(WindowContext& context)
    : ChildWindow(context, QStringLiteral("frmConvSummary")),
      form_(frameCalls(), context.selectedCardNumber) {
    // The title is built once, from the card read at construction.
    setWindowTitle(QString::fromStdString(convSummaryTitle(form_.card())));
    lblCard = named(new QLabel(this), "lblCard");
    lblCard->setAlignment(Qt::AlignCenter);
    QFont bold = lblCard->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    lblCard->setFont(bold);
    // A card number below 1 means no card was chosen, and the label says so instead of showing a
    // number.
    lblCard->setText(form_.card() >= 1 ? QStringLiteral("Output Card %1").arg(form_.card())
                                       : QStringLiteral("No output card chosen"));
    lblHint =
        named(new QLabel(QStringLiteral("Double-click an output to change its options"), this),
              "lblHint");
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setEnabled(false);
    fpSpreadSum = named(new SpreadGridView(form_.grid(), this), "fpSpreadSum");
    fpSpreadSum->verticalHeader()->setVisible(false);
    fpSpreadSum->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed widths: column 0 is 80 pixels and every other column is 120. The grid's width in
    // placeGrid is derived from these widths.
    for (int col = 0; col < form_.grid().maxCols(); ++col)
        fpSpreadSum->setColumnWidth(col, col == 0 ? 80 : 120);
    // Row activation from the model goes through guarded, so a failure while opening the port
    // window is handled by the window base.
    form_.grid().events().rowActivated = [this](int row) {
        guarded([this, row] { rowChosen(row); });
    };
}

void frmConvSummary::load() {
    form_.fill();
}

// The window refills on each activation as well as on load, so coming back to it shows the form's
// current values.
void frmConvSummary::activated() {
    form_.fill();
}

void frmConvSummary::rowChosen(int row) {
    const std::optional<std::int16_t> port = form_.chooseRow(row);
    // The form returns no port for a row it will not open. In that case nothing happens.
    if (!port)
        return;
    const std::string title = convPortTitle(*port);
    // Port windows are matched by title, so a port that already has a window is raised rather than
    // opened a second time.
    if (QMdiSubWindow* open = context_.frameWindows().IsLoaded("frmConvPort", title)) {
        mdiMain::bringToFront(open);
        return;
    }
    context_.frameWindows().showChild(new frmConvPort(context_, form_.getPortNumber()));
}

// The grid is as wide as its columns, centred, and 60% of the window's height.
void frmConvSummary::placeGrid() {
    const QRect inner = contentsRect();
    // Header length plus a frame on each side. For example, 5 columns give 80 + 4 × 120 = 560,
    // plus 2 × 1 = 562 pixels.
    const int width = fpSpreadSum->horizontalHeader()->length() + 2 * fpSpreadSum->frameWidth();
    const int height = inner.height() * 6 / 10;
    const int left = inner.left() + std::max(0, (inner.width() - width) / 2);
    const int labelHeight = lblCard->sizeHint().height();
    lblCard->setGeometry(inner.left(), inner.top() + 16, inner.width(), labelHeight);
    // The grid starts 8 pixels below the label, because the label sits 16 below the top.
    const int gridTop = inner.top() + 24 + labelHeight;
    fpSpreadSum->setGeometry(left, gridTop, std::min(width, inner.width()), height);
    lblHint->setGeometry(inner.left(), gridTop + height + 8, inner.width(),
                         lblHint->sizeHint().height());
}

void frmConvSummary::resizeEvent(QResizeEvent* event) {
    ChildWindow::resizeEvent(event);
    // Layout is done only here, so the grid is placed after the base class has handled the new
    // size.
    placeGrid();
}

} // namespace tessivar::ui
