/*
 * Builds the switching window around a core panel, tessivar::frmSwitch, that holds the pattern
 * fields, the status grid model and the switching actions. The widget lays out controls and
 * forwards: edit boxes and check boxes write the panel's fields, buttons and popup items call
 * panel methods inside guarded, and the panel calls back through fieldsChanged, the host's
 * progress and timer, and the guarded prompt. load opens the panel on the inventory's matrix
 * range, fills the range labels and subscribes to name and protection changes, and each refresh
 * tick is handed to the panel.
 */
#include "ui/switching/frmSwitch.h"

#include "common/FileChoice.h"

#include "common/FileSystem.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"
#include "ui/controls/SpreadGrid.h"
#include "ui/switching/SwitchingHost.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tessivar::ui {

// calls_, host_ and prompt_ are built in the initializer list because the panel, made below, takes
// references to them; host_ sends the panel's progress to showProgress and prompt_ shows the
// panel's boxes inside guarded.
frmSwitch::frmSwitch(WindowContext& context, QWidget* parent)
    : ChildWindow(context, QStringLiteral("frmSwitch"), parent), calls_(context.frameCalls()),
      host_(std::make_unique<SwitchingHost>(*this,
                                            [this](int n, int total) { showProgress(n, total); })),
      prompt_(std::make_unique<GuardedPrompt>(*this, context.prompt)) {
    setWindowTitle(QString::fromUtf8(tessivar::frmSwitch::kTitle));
    panel_ = std::make_unique<tessivar::frmSwitch>(
        tessivar::frmSwitch::Services{*calls_, *prompt_, context.files, context.clock,
                                      context.formatter, *host_, &context.routing});
    // The panel changes its own fields, for instance when stepping; this callback copies them back
    // into the boxes.
    panel_->fieldsChanged = [this] { showFields(); };
    setRefreshInterval(tessivar::frmSwitch::kStatusInterval);
    // Continual status goes on while a box or a file dialog of the panel is up.
    setTicksDuringHandlers(true);

    menuBar = new QMenuBar(this);
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));
    // Exit closes the surrounding MDI frame when there is one, as exitPanel shows.
    connect(mnuExit, &QAction::triggered, this, &frmSwitch::exitPanel);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(buildRangeFrame());
    left->addWidget(buildPatternFrame());
    left->addStretch(1);
    columns->addLayout(left, 0);
    columns->addWidget(buildStatusFrame(), 0);
    columns->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar);
    outer->addLayout(columns);

    // The controls answer to their names (tests, the screenshot job's button presses).
    const std::pair<QObject*, const char*> names[] = {
        {txtStartInput, "txtStartInput"},
        {txtStartOutput, "txtStartOutput"},
        {txtBlockSize, "txtBlockSize"},
        {txtStepSize, "txtStepSize"},
        {chkUseSynch2, "chkUseSynch2"},
        {chkDiagonalWrap, "chkDiagonalWrap"},
        {chkGetStatusAfter, "chkGetStatusAfter"},
        {cmdAllCallInc, "cmdAllCallInc"},
        {cmdAllCall, "cmdAllCall"},
        {cmdAllCallDec, "cmdAllCallDec"},
        {cmdDiagonalInc, "cmdDiagonalInc"},
        {cmdDiagonal, "cmdDiagonal"},
        {cmdDiagonalDec, "cmdDiagonalDec"},
        {grdStatus, "grdStatus"},
        {cmdStop, "cmdStop"},
        {cmdGetStatus, "cmdGetStatus"},
        {cmdSaveStatus, "cmdSaveStatus"},
        {cmdMoveStatus, "cmdMoveStatus"},
        {chkContinualStatus, "chkContinualStatus"},
        {cmdTakeSelected, "cmdTakeSelected"},
        {cmdTakeAll, "cmdTakeAll"},
        {cmdClearSelected, "cmdClearSelected"},
        {cmdClearAll, "cmdClearAll"},
        {cmdLoad, "cmdLoad"},
        {cmdSave, "cmdSave"},
        {cmdProtect, "cmdProtect"},
        {lblProtection, "lblProtection"},
    };
    // This has to follow the build calls above: the array reads the member pointers, which are
    // null until the frames are built.
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));
}

frmSwitch::~frmSwitch() {
    // The grid's widget lets go of the grid model it shows, which the panel owns: it must go
    // before the panel does, not with the other child widgets after it.
    delete grdStatus;
    grdStatus = nullptr;
}

QGroupBox* frmSwitch::buildRangeFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Matrix Parameters"), this);
    auto* layout = new QVBoxLayout(frame);
    // Every label in lblRange is made here; load then sets the text of the first four from the
    // panel's rangeLabel.
    for (QLabel*& label : lblRange) {
        label = new QLabel(frame);
        layout->addWidget(label);
    }
    return frame;
}

QGroupBox* frmSwitch::buildPatternFrame() {
    auto* frame = new QGroupBox(QStringLiteral("All Call/Diagonals"), this);
    auto* layout = new QVBoxLayout(frame);
    auto* form = new QFormLayout;
    // Each edit writes its text into the given PatternFields member of the panel on every
    // keystroke. textEdited fires only for the operator's typing, not for setText, so showFields
    // copying the panel's values back does not write them into the fields again.
    auto field = [&](const QString& caption, std::string PatternFields::*text) {
        auto* edit = new QLineEdit(frame);
        edit->setMaximumWidth(90);
        form->addRow(caption, edit);
        connect(edit, &QLineEdit::textEdited, this,
                [this, text](const QString& typed) { panel_->fields.*text = typed.toStdString(); });
        return edit;
    };
    txtStartInput = field(QStringLiteral("Start Input:"), &PatternFields::startInput);
    txtStartOutput = field(QStringLiteral("Start Output:"), &PatternFields::startOutput);
    txtBlockSize = field(QStringLiteral("Block Size:"), &PatternFields::blockSize);
    txtStepSize = field(QStringLiteral("Step Size:"), &PatternFields::stepSize);
    // Focus leaving these two boxes runs the panel's leaveBlockSize or leaveStepSize, through
    // eventFilter below.
    txtBlockSize->installEventFilter(this);
    txtStepSize->installEventFilter(this);
    layout->addLayout(form);

    auto check = [&](const QString& caption, bool PatternFields::*flag) {
        auto* box = new QCheckBox(caption, frame);
        layout->addWidget(box);
        // toggled fires for setChecked as well as for clicks, so when load or showFields sets a
        // box its field is written too.
        connect(box, &QCheckBox::toggled, this,
                [this, flag](bool on) { panel_->fields.*flag = on; });
        return box;
    };
    chkUseSynch2 = check(QStringLiteral("Use Synch 2"), &PatternFields::useSynch2);
    chkDiagonalWrap = check(QStringLiteral("Diagonal Wrap"), &PatternFields::diagonalWrap);
    chkGetStatusAfter = check(QStringLiteral("Get Status After"), &PatternFields::getStatusAfter);

    auto* buttons = new QGridLayout;
    // Each action runs inside guarded through button, so a close that comes during the panel's
    // call waits until it returns.
    cmdAllCallInc = button(QStringLiteral("All Call Inc"), [this] { panel_->allCallInc(); });
    cmdAllCall = button(QStringLiteral("All Call"), [this] { panel_->allCall(); });
    cmdAllCallDec = button(QStringLiteral("All Call Dec"), [this] { panel_->allCallDec(); });
    cmdDiagonalInc = button(QStringLiteral("Diagonal  Inc"), [this] { panel_->diagonalInc(); });
    cmdDiagonal = button(QStringLiteral("&Diagonal"), [this] { panel_->diagonal(); });
    cmdDiagonalDec = button(QStringLiteral("Diagonal Dec"), [this] { panel_->diagonalDec(); });
    cmdAllCall->setToolTip(QStringLiteral("Switch the block of outputs to one input"));
    cmdDiagonal->setToolTip(QStringLiteral("Switch the block of outputs to consecutive inputs"));
    for (QPushButton* b : {cmdAllCallInc, cmdDiagonalInc})
        b->setToolTip(QStringLiteral("Step the start input up, then switch"));
    for (QPushButton* b : {cmdAllCallDec, cmdDiagonalDec})
        b->setToolTip(QStringLiteral("Step the start input down, then switch"));
    chkUseSynch2->setToolTip(QStringLiteral("Take on the second sync reference"));
    chkGetStatusAfter->setToolTip(QStringLiteral("Read the outputs again 300 ms after the "
                                                 "switch"));
    buttons->addWidget(cmdAllCallInc, 0, 0);
    buttons->addWidget(cmdAllCall, 0, 1);
    buttons->addWidget(cmdAllCallDec, 0, 2);
    buttons->addWidget(cmdDiagonalInc, 1, 0);
    buttons->addWidget(cmdDiagonal, 1, 1);
    buttons->addWidget(cmdDiagonalDec, 1, 2);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    return frame;
}

QGroupBox* frmSwitch::buildStatusFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Status/Scratchpad"), this);
    auto* layout = new QGridLayout(frame);

    grdStatus = new SpreadGridView(panel_->grdStatus(), frame);
    layout->addWidget(grdStatus, 0, 0);
    layout->setRowStretch(0, 1);
    // The grid reports a right click with row, column and a click kind; row and column are unused
    // here.
    panel_->grdStatus().events().rightClick = [this](int, int, int kind) {
        // The popup belongs to a plain right click only.
        if (kind == kRightClickPlain)
            mnuPopup->popup(QCursor::pos());
    };

    // The progress of a read or a take, under the grid while it runs.
    fraProgress = new QWidget(frame);
    auto* progress = new QHBoxLayout(fraProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    lblProgress = new QLabel(fraProgress);
    // The label is as wide as its widest expected text, five-digit numbers included, so the bar
    // beside it doesn't shift as the counts grow.
    lblProgress->setMinimumWidth(
        lblProgress->fontMetrics().horizontalAdvance(QStringLiteral("Output 00000 of 00000")));
    prgStatus = new QProgressBar(fraProgress);
    prgStatus->setTextVisible(false);
    cmdStop = new QPushButton(QStringLiteral("Stop"), fraProgress);
    connect(cmdStop, &QPushButton::clicked, this, [this] { panel_->stopRefresh(); });
    progress->addWidget(lblProgress);
    progress->addWidget(prgStatus, 1);
    progress->addWidget(cmdStop);
    // Hidden until showProgress gets a positive total.
    fraProgress->hide();
    layout->addWidget(fraProgress, 1, 0, 1, 2);
    lblProtection = new QLabel(frame);
    // Plain text, so the routing's description of the protection in force is never read as rich
    // text markup.
    lblProtection->setTextFormat(Qt::PlainText);
    layout->addWidget(lblProtection, 2, 0, 1, 2);

    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    cmdGetStatus = button(QStringLiteral("&Get Status"), [this] { panel_->cmdGetStatus(); });
    cmdSaveStatus = button(QStringLiteral("Save Status... "), [this] { chooseFile(true, true); });
    cmdMoveStatus = button(QStringLiteral("Move Status"), [this] { panel_->moveStatus(); });
    chkContinualStatus = new QCheckBox(QStringLiteral("Continual Status"), frame);
    connect(chkContinualStatus, &QCheckBox::toggled, this,
            [this](bool on) { panel_->continualStatus = on; });
    cmdGetStatus->setToolTip(QStringLiteral("Read the input on every output into Status"));
    cmdSaveStatus->setToolTip(QStringLiteral("Save the Status column as a scratchpad file"));
    cmdMoveStatus->setToolTip(QStringLiteral("Copy every output's Status into Scratch, to "
                                             "edit the frame's routes from where they are"));
    chkContinualStatus->setToolTip(QStringLiteral("Read the rows on screen again and again, one "
                                                  "every 150 ms"));
    side->addWidget(cmdGetStatus);
    side->addWidget(cmdSaveStatus);
    side->addWidget(cmdMoveStatus);
    side->addWidget(chkContinualStatus);
    side->addSpacing(16);
    side->addWidget(new QLabel(QStringLiteral("Scratchpad Functions:"), frame));
    cmdTakeSelected = button(QStringLiteral("Take Selected"), [this] { panel_->takeSelected(); });
    cmdTakeAll = button(QStringLiteral("Take All"), [this] { panel_->takeAll(); });
    cmdClearSelected =
        button(QStringLiteral("Clear Selected"), [this] { panel_->clearSelected(); });
    cmdClearAll = button(QStringLiteral("Clear All"), [this] { panel_->clearScratch(); });
    cmdLoad = button(QStringLiteral("Load..."), [this] { chooseFile(false, false); });
    cmdSave = button(QStringLiteral("Save..."), [this] { chooseFile(true, false); });
    cmdTakeSelected->setToolTip(QStringLiteral("Switch the selected rows' outputs to their "
                                               "Scratch inputs"));
    cmdTakeAll->setToolTip(QStringLiteral("Switch every output with a Scratch input to it"));
    cmdClearSelected->setToolTip(QStringLiteral("Empty Scratch in the selected rows"));
    cmdClearAll->setToolTip(QStringLiteral("Empty Scratch in every row"));
    for (QPushButton* b : {cmdTakeSelected, cmdTakeAll, cmdClearSelected, cmdClearAll})
        side->addWidget(b);
    side->addSpacing(8);
    cmdProtect =
        button(QStringLiteral("Protect/Unprotect"), [this] { panel_->toggleProtectSelected(); });
    cmdProtect->setToolTip(QStringLiteral("Protect the selected outputs against every take, "
                                          "all-call, diagonal and scratchpad load, or free "
                                          "them when all are protected"));
    side->addWidget(cmdProtect);
    side->addSpacing(8);
    side->addWidget(cmdLoad);
    side->addWidget(cmdSave);
    side->addStretch(1);
    layout->addLayout(side, 0, 1);

    mnuPopup = new QMenu(this);
    auto item = [this](const QString& caption, const std::function<void()>& action) {
        QAction* a = mnuPopup->addAction(caption);
        // Menu items run inside guarded, like the buttons.
        connect(a, &QAction::triggered, this, [this, action] { guarded(action); });
        return a;
    };
    mnuLoadDiagonal = item(QStringLiteral("Load Diagonal"), [this] { panel_->loadDiagonal(); });
    mnuFillUp = item(QStringLiteral("Fill Up"), [this] { panel_->fillGrid(false); });
    mnuFillDown = item(QStringLiteral("Fill Down"), [this] { panel_->fillGrid(true); });
    mnuReverse = item(QStringLiteral("Reverse"), [this] { panel_->reverse(); });
    mnuPopup->addSeparator();
    mnuDelete = item(QStringLiteral("Delete"), [this] { panel_->clearSelected(); });
    mnuUndoClear = item(QStringLiteral("Undo Clear"), [this] { panel_->undoClear(); });
    // The standard Undo key, live only while the focus is inside this window; the action is added
    // to the window too, so the key works without the popup open.
    mnuUndoClear->setShortcut(QKeySequence::Undo);
    mnuUndoClear->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnuUndoClear);
    // Offered only while a clear can be undone: a clear, an undo and a new grid change it.
    mnuUndoClear->setEnabled(false);
    // Any change to the grid's rows asks the panel again whether a clear can be undone; the handle
    // is kept in rowsChanged_.
    rowsChanged_ = panel_->routing().watchRows(
        [this](int, int) { mnuUndoClear->setEnabled(panel_->canUndoClear()); });
    mnuPopup->addSeparator();
    mnuTake = item(QStringLiteral("Take"), [this] { panel_->takeSelected(); });
    return frame;
}

// Buttons are children of the window; each click runs action inside guarded, so a close that comes
// during it waits until it returns.
QPushButton* frmSwitch::button(const QString& caption, const std::function<void()>& action) {
    auto* b = new QPushButton(caption, this);
    connect(b, &QPushButton::clicked, this, [this, action] { guarded(action); });
    return b;
}

void frmSwitch::load() {
    // The panel is opened first: the range labels and the column widths read what it and the
    // routing hold afterwards.
    panel_->open(matrixRangeOf(context_.inventory));
    for (int i = 0; i < 4; ++i)
        lblRange[static_cast<std::size_t>(i)]->setText(
            QString::fromStdString(panel_->rangeLabel(i)));
    // Wrap starts checked on each load, and toggled writes it into the panel's fields as well.
    chkDiagonalWrap->setChecked(true);
    grdStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is always shown so fitColumns can count its width once and the grid never
    // changes size as rows fill it.
    grdStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fitColumns();
    // Names widen or narrow the columns, so they are fitted again whenever any name changes.
    namesChanged_ = context_.routing.names().changed.subscribe([this] { fitColumns(); });
    showProtection();
    protectionChanged_ =
        context_.routing.protection().changed.subscribe([this] { showProtection(); });
}

void frmSwitch::showProtection() {
    lblProtection->setText(QString::fromStdString(context_.routing.protectionInForce()));
}

void frmSwitch::fitColumns() {
    // Columns as wide as their numbers need, wider for the names beside them (up to a
    // limit: longer names are cut short); the grid no wider than its columns.
    const QFontMetrics metrics = grdStatus->fontMetrics();
    // Width of the longest name after a five-digit number and two spaces, plus 16 pixels, at most
    // 240: a table with no names gives 16, a name measuring 300 pixels gives 240.
    const auto widest = [&metrics](const NameTable& names) {
        int width = 0;
        for (const auto& [number, name] : names)
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("00000  ") +
                                                              QString::fromStdString(name)));
        return std::min(width + 16, 240);
    };
    const PortNames& names = context_.routing.names();
    const int inputs = widest(names.all(PortKind::Input));
    QHeaderView* header = grdStatus->horizontalHeader();
    header->setStretchLastSection(false);
    // Column 0 is sized for output names and columns 1 and 2 for input names, with floors of 72,
    // 72 and 80 pixels; column 3 is always 56. With no names at all the widths are 72, 72, 80 and
    // 56, 280 in all.
    const int widths[] = {std::max(72, widest(names.all(PortKind::Output))), std::max(72, inputs),
                          std::max(80, inputs), 56};
    int width = 0;
    for (int col = 0; col < 4; ++col) {
        header->resizeSection(col, widths[col]);
        width += widths[col];
    }
    // The row header fits a five-digit row number plus 12 pixels.
    const int rowNumbers = metrics.horizontalAdvance(QStringLiteral("00000")) + 12;
    grdStatus->verticalHeader()->setFixedWidth(rowNumbers);
    // The fixed width adds the row header, the always-on vertical bar, both frame edges and 2
    // spare pixels, so the columns fit with the horizontal bar turned off.
    width += rowNumbers + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdStatus) +
             2 * grdStatus->frameWidth() + 2;
    grdStatus->setFixedWidth(width);
}

void frmSwitch::refresh() {
    // The refresh tick does nothing here but pass on to the panel's statusTick.
    panel_->statusTick();
}

void frmSwitch::showFields() {
    const PatternFields& f = panel_->fields;
    auto show = [](QLineEdit* edit, const std::string& text) {
        const QString t = QString::fromStdString(text);
        // Only a changed text is set, so a box the operator is typing in keeps its cursor where it
        // is.
        if (edit->text() != t)
            edit->setText(t);
    };
    show(txtStartInput, f.startInput);
    show(txtStartOutput, f.startOutput);
    show(txtBlockSize, f.blockSize);
    show(txtStepSize, f.stepSize);
    // These fire toggled, which writes the same values back into the panel's fields.
    chkUseSynch2->setChecked(f.useSynch2);
    chkDiagonalWrap->setChecked(f.diagonalWrap);
    chkGetStatusAfter->setChecked(f.getStatusAfter);
}

void frmSwitch::showProgress(int n, int total) {
    // A total of zero or less ends the run: the progress row is hidden.
    if (total <= 0) {
        fraProgress->hide();
        return;
    }
    // Redraws are held to one per 50 ms, but step 1 and the last step always show: with 200
    // outputs read 10 ms apart, step 1 shows, steps 2 to 5 are skipped, step 6 shows, and step 200
    // shows however soon it comes.
    if (n > 1 && n < total && progressShown_.isValid() && progressShown_.elapsed() < 50)
        return;
    progressShown_.start();
    prgStatus->setMaximum(total);
    prgStatus->setValue(n);
    lblProgress->setText(QStringLiteral("Output %1 of %2").arg(n).arg(total));
    fraProgress->show();
}

bool frmSwitch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !leaving_ &&
        (watched == txtBlockSize || watched == txtStepSize)) {
        // A box or a menu taking the focus is not the operator leaving the field; the check's
        // own box must not check again.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Set until the panel's check returns and cleared afterwards, so the next real leave
            // of either box is checked again.
            leaving_ = true;
            guarded([this, watched] {
                if (watched == txtBlockSize)
                    panel_->leaveBlockSize();
                else
                    panel_->leaveStepSize();
            });
            leaving_ = false;
        }
    }
    // The event is always passed on, so the box still handles its own focus loss.
    return ChildWindow::eventFilter(watched, event);
}

QFileDialog* frmSwitch::fileDialog(bool save, bool fromStatus) {
    auto* dialog = new QFileDialog(this);
    // The unique_ptr in chooseFile deletes the dialog; deleting it on close as well would free it
    // twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(save ? QStringLiteral("Save Scratchpad")
                                : QStringLiteral("Load Scratchpad"));
    // "*", not "*.*": a scratchpad saved without an extension must be listed to be loaded.
    dialog->setNameFilters(
        {QStringLiteral("Scratchpad Files (*.spd)"), QStringLiteral("All Files (*)")});
    dialog->setDirectory(QString::fromStdString(context_.startFolder("Scratchpad")));
    if (save)
        dialog->selectFile(QString::fromStdString(
            context_.suggestedName(fromStatus ? "status" : "scratchpad", ".spd")));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts any name, loading only an existing file.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The panel asks its own "Preset Save" question, for every existing name.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    // The dialog adds no extension itself: chooseFile adds ".spd" to a name typed without one.
    dialog->setDefaultSuffix(QString());
    return dialog;
}

void frmSwitch::chooseFile(bool save, bool fromStatus) {
    // exec runs the dialog modally, and the unique_ptr deletes it on every path out of this
    // method.
    std::unique_ptr<QFileDialog> dialog(fileDialog(save, fromStatus));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The window may have been closed during exec; a cancel or an empty selection also stops here,
    // before any folder is remembered.
    if (isClosing() || !accepted || dialog->selectedFiles().isEmpty())
        return;
    std::string name = dialog->selectedFiles().constFirst().toStdString();
    if (name.empty())
        return;
    if (save)
        name = withDefaultExtension(name, ".spd");
    // The folder is remembered before the panel saves or loads.
    rememberFolder(context_.store, "Scratchpad", name);
    if (save)
        panel_->saveFile(name, fromStatus);
    else
        panel_->loadScratch(name);
}

void frmSwitch::exitPanel() {
    // Inside an MDI area the frame around the window is closed, otherwise the window itself.
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

} // namespace tessivar::ui
