/*
 * Shows the frames saved from the last run as checked rows and sends the operator's choice to one
 * of three callbacks. The constructor adds one row per saved frame, labelled by describe, which
 * reads that frame's link settings through a store scoped to it. Row i always stands for
 * frames_[i]: openChecked copies the checked rows by index, hides the dialog and passes them to
 * open. One Frame hides the dialog and calls oneFrame. Cancel and Escape end the program only
 * after confirmExit, but the close box ends it without asking. Every callback may be empty and is
 * tested before it is called.
 */
#include "ui/shell/frmFrameList.h"

#include "common/OperatorPrompt.h"
#include "link/ComSelect.h"
#include "link/clsConnectionData.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivar::ui {

std::string frmFrameList::describe(ISettingsStore& store, const SavedFrame& frame) {
    // The connection data is read through a store built with this frame's scope, so each row names
    // that frame's own link.
    ScopedSettingsStore scoped(store, frame.scope);
    const clsConnectionData link(scoped);
    const std::string where =
        link.ConnectionType() == "Telnet"
            ? "Telnet " + link.TelnetAddress() + ":" + std::to_string(link.TelnetPort())
            : "serial COM" + std::to_string(link.ComPort());
    // The label and link are joined by an em dash, e.g. "Main — serial COM3".
    return frame.label + " \u2014 " + where;
}

frmFrameList::frmFrameList(ISettingsStore& store, IOperatorPrompt& prompt,
                           std::vector<SavedFrame> frames, Actions actions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      prompt_(prompt), frames_(std::move(frames)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("frmFrameList"));
    setWindowTitle(QStringLiteral("Open Frames"));
    setModal(true);

    auto* intro = new QLabel(QStringLiteral("The frames open when the console last ran:"), this);
    lstFrames = new QListWidget(this);
    lstFrames->setObjectName(QStringLiteral("lstFrames"));
    // Rows are added in frames_ order; openChecked depends on row i matching frames_[i].
    for (const SavedFrame& f : frames_) {
        auto* item = new QListWidgetItem(QString::fromStdString(describe(store, f)), lstFrames);
        // The rows can be checked but not selected. They all start checked, so Open starts
        // enabled.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    lstFrames->setMinimumWidth(380);
    cmdOpen = new QPushButton(QStringLiteral("&Open"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setDefault(true);
    cmdOneFrame = new QPushButton(QStringLiteral("One &Frame..."), this);
    cmdOneFrame->setObjectName(QStringLiteral("cmdOneFrame"));
    cmdOneFrame->setToolTip(QStringLiteral("The connection dialog of one frame instead"));
    // Only Open is the default button, so Enter opens the checked frames.
    cmdOneFrame->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOneFrame);
    buttons->addStretch(1);
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(intro);
    column->addWidget(lstFrames, 1);
    column->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, &frmFrameList::openChecked);
    connect(cmdOneFrame, &QPushButton::clicked, this, [this] {
        // hide() does not send a close event, so closeEvent does not end the program here.
        hide();
        if (actions_.oneFrame)
            actions_.oneFrame();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &frmFrameList::reject);
    // itemChanged fires on each check change, and Open is re-tested against the new states.
    connect(lstFrames, &QListWidget::itemChanged, this, &frmFrameList::enableOpen);
}

void frmFrameList::enableOpen() {
    bool any = false;
    for (int i = 0; i < lstFrames->count(); ++i)
        any = any || lstFrames->item(i)->checkState() == Qt::Checked;
    cmdOpen->setEnabled(any);
}

void frmFrameList::openChecked() {
    std::vector<SavedFrame> chosen;
    for (int i = 0; i < lstFrames->count(); ++i)
        if (lstFrames->item(i)->checkState() == Qt::Checked)
            chosen.push_back(frames_[static_cast<std::size_t>(i)]);
    // If nothing is checked, or there are no frames, the click does nothing and the dialog stays
    // open.
    if (chosen.empty())
        return;
    hide();
    if (actions_.open)
        actions_.open(std::move(chosen));
}

// Escape and Cancel ask, as the connection dialog does.
void frmFrameList::reject() {
    // QDialog::reject is never called. If the operator declines, or endProgram is empty, the
    // dialog stays as it was.
    if (confirmExit(prompt_) && actions_.endProgram)
        actions_.endProgram();
}

void frmFrameList::closeEvent(QCloseEvent* event) {
    // The close is ignored so the dialog is not closed. The program ends without the question that
    // Cancel asks.
    event->ignore();
    if (actions_.endProgram)
        actions_.endProgram();
}

} // namespace tessivar::ui
