/*
 * Builds the crosspoint window: a row of buttons with a colour legend and a pending count, the
 * line naming the protection in force, the CrosspointView grid, a progress strip with Stop, and a
 * hover line. The core is built in the constructor from this window's own frame calls, a guarded
 * prompt, a SwitchingHost whose progress reports go to showProgress, and the routing state shared
 * with the switch panel. Most buttons go through button(), which runs the core action as a guarded
 * handler and then refreshes the pending count and Take. Route changes made in any window reach
 * showState through a subscription, and protection changes reach lblProtection. load() opens the
 * core over the inventory's matrix range before sizing the grid.
 */
#include "ui/switching/frmXYCrosspoints.h"

#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"
#include "switching/ProtectedOutputs.h"
#include "ui/controls/Indicators.h"
#include "ui/switching/CrosspointView.h"
#include "ui/switching/SwitchingHost.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessivar::ui {

namespace {

// A small block of the given colour followed by the caption, as HTML; the legend label, whose text
// format is left at its default, shows it as rich text.
QString swatch(const QString& colour, const QString& caption) {
    return QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>"
                          "&nbsp;%2")
        .arg(colour, caption);
}

} // namespace

// Members are initialised in declaration order: calls_, host_ and prompt_ come before core_, which
// is handed references to all three, so that order must be kept.
frmXYCrosspoints::frmXYCrosspoints(WindowContext& context, QWidget* parent)
    : ChildWindow(context, QStringLiteral("frmXYCrosspoints"), parent),
      calls_(context.frameCalls()),
      host_(std::make_unique<SwitchingHost>(*this,
                                            [this](int n, int total) { showProgress(n, total); })),
      prompt_(std::make_unique<GuardedPrompt>(*this, context.prompt)),
      core_(std::make_unique<tessivar::frmXYCrosspoints>(
          tessivar::frmXYCrosspoints::Services{*calls_, *prompt_, *host_, context.routing})) {
    setWindowTitle(QString::fromUtf8(kXYTitle));

    cmdGetStatus =
        button(QStringLiteral("&Get Status"), "cmdGetStatus", [this] { core_->getStatus(); });
    cmdTake = button(QStringLiteral("&Take"), "cmdTake", [this] { core_->take(); });
    cmdClearScratch = button(QStringLiteral("Clear Scratch"), "cmdClearScratch",
                             [this] { core_->clearScratch(); });
    // Ctrl+Z brings back what the last clear of the scratchpad emptied, in either window.
    auto* undoClear = new QAction(QStringLiteral("Undo Clear"), this);
    undoClear->setObjectName(QStringLiteral("mnuUndoClear"));
    undoClear->setShortcut(QKeySequence::Undo);
    // The shortcut fires only while focus is in this window or its children, so each open window's
    // Ctrl+Z stays its own.
    undoClear->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(undoClear, &QAction::triggered, this, [this] {
        // The clear is undone on the shared routing state, not on this core, which is why it shows
        // in either window; showState is skipped once the window is closing.
        guarded([this] { core_->routing().undoClear(); });
        if (!isClosing())
            showState();
    });
    addAction(undoClear);
    cmdZoomOut =
        button(QStringLiteral("\u2212"), "cmdZoomOut", [this] { grdCrosspoints->zoomOut(); });
    cmdZoomIn = button(QStringLiteral("+"), "cmdZoomIn", [this] { grdCrosspoints->zoomIn(); });
    cmdFit = button(QStringLiteral("Fit"), "cmdFit",
                    [this] { grdCrosspoints->setCellSize(grdCrosspoints->fittingCellSize()); });
    cmdGetStatus->setToolTip(QStringLiteral("Read the route of every output"));
    cmdTake->setToolTip(QStringLiteral("Send the routes waiting in the scratchpad"));
    cmdZoomOut->setToolTip(QStringLiteral("Smaller crosspoints (Ctrl + wheel)"));
    cmdZoomIn->setToolTip(QStringLiteral("Larger crosspoints (Ctrl + wheel)"));
    cmdFit->setToolTip(QStringLiteral("As much of the frame as the window holds"));
    // Makes the zoom buttons roughly square: as wide as their preferred height plus 6 pixels.
    for (QPushButton* b : {cmdZoomOut, cmdZoomIn})
        b->setFixedWidth(b->sizeHint().height() + 6);

    auto* legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("lblLegend"));
    legend->setText(swatch(QStringLiteral("#1e9e3e"), QStringLiteral("routed")) +
                    QStringLiteral("&nbsp;&nbsp;&nbsp;") +
                    swatch(QStringLiteral("#8fd19e"), QStringLiteral("sent, not read back")) +
                    QStringLiteral("&nbsp;&nbsp;&nbsp;") +
                    swatch(QStringLiteral("#1565c0"), QStringLiteral("pending")) +
                    QStringLiteral("&nbsp;&nbsp;&nbsp;") +
                    swatch(toQColor(kProtectedColour).name(), QStringLiteral("protected")));
    lblPending = new QLabel(this);
    lblPending->setObjectName(QStringLiteral("lblPending"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdGetStatus);
    buttons->addWidget(cmdTake);
    buttons->addWidget(cmdClearScratch);
    buttons->addSpacing(16);
    buttons->addWidget(cmdZoomOut);
    buttons->addWidget(cmdZoomIn);
    buttons->addWidget(cmdFit);
    buttons->addSpacing(16);
    buttons->addWidget(legend);
    buttons->addStretch(1);
    buttons->addWidget(lblPending);

    // The view holds a reference to the core, which is why the destructor removes it before core_
    // goes.
    grdCrosspoints = new CrosspointView(*core_, this);

    lblHover = new QLabel(this);
    lblHover->setObjectName(QStringLiteral("lblHover"));
    // Reserves two text lines of height for the hover line.
    lblHover->setMinimumHeight(fontMetrics().height() * 2);
    lblHover->setTextFormat(Qt::PlainText);

    fraProgress = new QWidget(this);
    auto* progress = new QHBoxLayout(fraProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    lblProgress = new QLabel(fraProgress);
    prgStatus = new QProgressBar(fraProgress);
    prgStatus->setTextVisible(false);
    cmdStop = new QPushButton(QStringLiteral("Stop"), fraProgress);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    // Stop calls the core directly: it is not wrapped by guarded and does not call showState.
    connect(cmdStop, &QPushButton::clicked, this, [this] { core_->stopReading(); });
    progress->addWidget(lblProgress);
    progress->addWidget(prgStatus, 1);
    progress->addWidget(cmdStop);
    // Hidden until showProgress gets a total above 0.
    fraProgress->hide();

    lblProtection = new QLabel(this);
    lblProtection->setObjectName(QStringLiteral("lblProtection"));
    lblProtection->setTextFormat(Qt::PlainText);
    const auto showProtection = [this] {
        lblProtection->setText(QString::fromStdString(context_.routing.protectionInForce()));
    };
    // Shown once now, then on each change of the protection, for as long as protectionChanged_
    // holds the subscription.
    showProtection();
    protectionChanged_ = context_.routing.protection().changed.subscribe(showProtection);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(lblProtection);
    layout->addWidget(grdCrosspoints, 1);
    layout->addWidget(fraProgress);
    layout->addWidget(lblHover);

    connect(grdCrosspoints, &CrosspointView::hovered, this,
            [this](const QString& tip) { lblHover->setText(tip); });
    connect(grdCrosspoints, &CrosspointView::placed, this, [this](const QString& message) {
        // An empty message leaves the hover text as it was; the pending count is refreshed either
        // way.
        if (!message.isEmpty())
            lblHover->setText(message);
        showState();
    });
    // The pending count and the buttons follow every change of the routes, whichever window
    // made it; many changes in a row are counted once.
    auto* recount = new QTimer(this);
    recount->setSingleShot(true);
    recount->setInterval(0);
    connect(recount, &QTimer::timeout, this, [this] { showState(); });
    // Each row change restarts the zero-interval single-shot timer, so a burst of changes handled
    // before control returns to the event loop ends in a single showState; the row and column
    // arguments are ignored.
    rowsChanged_ = core_->routing().watchRows([recount](int, int) { recount->start(); });
}

// Members are destroyed after this body but before the QObject base deletes the children, so
// without this delete the view would outlive core_, which it draws from.
frmXYCrosspoints::~frmXYCrosspoints() {
    // The view draws the core's routing state: it goes first.
    delete grdCrosspoints;
    grdCrosspoints = nullptr;
}

QPushButton* frmXYCrosspoints::button(const QString& caption, const char* name,
                                      const std::function<void()>& action) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // The action is captured by value; after it runs, showState is skipped if the window is
    // closing.
    connect(b, &QPushButton::clicked, this, [this, action] {
        guarded(action);
        if (!isClosing())
            showState();
    });
    return b;
}

void frmXYCrosspoints::load() {
    core_->open(matrixRangeOf(context_.inventory));
    grdCrosspoints->relayout();
    // The whole frame when it fits at a readable size, otherwise readable cells to scroll.
    grdCrosspoints->setCellSize(std::clamp(grdCrosspoints->fittingCellSize(), 6, 20));
    showState();
}

void frmXYCrosspoints::refresh() {
    showState();
}

void frmXYCrosspoints::showState() {
    const int pending = core_->pendingCount();
    // Example: 1 gives "1 route pending", while 0 or 5 take the plural form.
    lblPending->setText(pending == 1 ? QStringLiteral("1 route pending")
                                     : QStringLiteral("%1 routes pending").arg(pending));
    // While another operation talks to the frame, Take and Get Status do nothing, as the
    // panel's buttons do; they are not greyed, since the flag may be freed by another window.
    cmdTake->setEnabled(pending > 0);
}

// A total of 0 or less hides the strip; total 64 with n 5 fills the bar 5/64 and reads "Output 5
// of 64".
void frmXYCrosspoints::showProgress(int n, int total) {
    if (total <= 0) {
        fraProgress->hide();
        return;
    }
    prgStatus->setMaximum(total);
    prgStatus->setValue(n);
    lblProgress->setText(QStringLiteral("Output %1 of %2").arg(n).arg(total));
    fraProgress->show();
}

} // namespace tessivar::ui
