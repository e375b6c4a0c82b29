/*
 * Top watchdog window. One checkbox is handed to RedundantMainForm on OK, and a Diagnostics button
 * opens the detailed window. The form drives the rest through two hooks. close lets it shut the
 * window when it is done. changed disables OK while it reports blocks moving.
 */
#include "ui/config/frmRedundantMain.h"

#include "config/frmRedundant.h"

#include "ui/base/FrameWindows.h"
#include "ui/base/WindowLayout.h"
#include "ui/base/mdiMain.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessivar::ui {

frmRedundantMain::frmRedundantMain(WindowContext& context)
    : ChildWindow(context, QStringLiteral("frmRedundantMain")),
      form_(frameCalls(), context.prompt) {
    setWindowTitle(QString::fromUtf8(kWatchdogMainTitle));

    fraEntire = named(new QGroupBox(QStringLiteral("Switch Entire Matrix"), this), "fraEntire");
    chkWatchdog = named(new QCheckBox(QStringLiteral("Matrix Watchdog"), fraEntire), "chkWatchdog");
    lblTextEnable = named(new QLabel(QStringLiteral("Check to switch all matrix cards from the "
                                                    "primary matrix cards to the backup matrix "
                                                    "cards"),
                                     fraEntire),
                          "lblTextEnable");
    lblTextEnable->setAlignment(Qt::AlignCenter);
    lblTextEnable->setWordWrap(true);
    auto* entire = new QVBoxLayout(fraEntire);
    entire->addWidget(chkWatchdog, 0, Qt::AlignHCenter);
    entire->addWidget(lblTextEnable);

    btnDiagnostics = named(new QPushButton(QStringLiteral("Diagnostics"), this), "btnDiagnostics");
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");

    auto* buttons = buttonRow({btnOK, btnCancel});
    btnDiagnostics->setMinimumWidth(88);
    // Index 0 puts Diagnostics at the start of the row, ahead of OK and Cancel.
    buttons->insertWidget(0, btnDiagnostics);

    auto* panel = new QVBoxLayout;
    panel->addWidget(fraEntire);
    panel->addSpacing(8);
    panel->addLayout(buttons);
    placeCentred(this, panel, 380);

    connect(btnDiagnostics, &QPushButton::clicked, this, [this] {
        context_.frameWindows().openSingle("frmRedundant",
                                           QStringLiteral("Matrix Watchdog Diagnostics"));
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOK_Click(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { closeWindow(*this); });
    // The form closes the window through this hook. The isClosing check stops a second close if
    // the window is already going.
    form_.close = [this] {
        if (!isClosing())
            closeWindow(*this);
    };
    // OK waits while the frame moves the blocks.
    form_.changed = [this] { btnOK->setEnabled(!form_.moving()); };
}

void frmRedundantMain::btnOK_Click() {
    // The checkbox is read only at OK. ok() does not close the window itself; closing happens only
    // if the form calls the close hook.
    form_.chkWatchdog = chkWatchdog->isChecked();
    form_.ok();
}

} // namespace tessivar::ui
