/*
 * Watchdog diagnostics window. RedundantForm holds the state and does the work: the buttons and
 * checkbox call straight into it, and its changed hook calls follow. follow copies the form's
 * lamps, watchdog flag and switchover state onto the widgets and enables OK/Cancel only while the
 * form is not filling. The switchover radios only display state and are never edited. OK closes
 * the window only if the form accepts.
 */
#include "ui/config/frmRedundant.h"

#include "ui/base/WindowLayout.h"
#include "ui/controls/Indicators.h"
#include "ui/controls/SpreadGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tessivar::ui {

namespace {

// A colour lights the LED. An empty optional turns it off.
void showLamp(LedIndicator* led, const std::optional<Colour>& colour) {
    if (colour)
        led->setColour(*colour);
    else
        led->setOff();
}

} // namespace

frmRedundant::frmRedundant(WindowContext& context)
    : ChildWindow(context, QStringLiteral("frmRedundant")), form_(frameCalls(), context.prompt) {
    setWindowTitle(QString::fromUtf8(kWatchdogTitle));

    fraAll = named(new QGroupBox(QStringLiteral("Set All Matrix"), this), "fraAll");
    btnEntireMatrix =
        named(new QPushButton(QStringLiteral("Set All Matrix"), fraAll), "btnEntireMatrix");
    ledAll = named(new LedIndicator(fraAll), "ledAll");
    chkWatchdog = named(new QCheckBox(QStringLiteral("Matrix Watchdog"), fraAll), "chkWatchdog");
    auto* all = new QHBoxLayout(fraAll);
    all->addWidget(btnEntireMatrix);
    all->addWidget(ledAll);
    all->addSpacing(16);
    all->addWidget(chkWatchdog);
    all->addStretch(1);

    fraSwitchover = named(new QGroupBox(QStringLiteral("Switchover"), this), "fraSwitchover");
    optAutoSwitch = named(new QRadioButton(QStringLiteral("Automatic Switchover"), fraSwitchover),
                          "optAutoSwitch");
    optManualSwitch = named(new QRadioButton(QStringLiteral("Manual Switchover"), fraSwitchover),
                            "optManualSwitch");
    auto* switchover = new QHBoxLayout(fraSwitchover);
    switchover->addWidget(optAutoSwitch);
    switchover->addWidget(optManualSwitch);
    switchover->addStretch(1);
    // The frame is disabled, so switchover can only be shown here, not chosen.
    fraSwitchover->setEnabled(false);
    // Shown as read from the frame; neither is selected while the frame has not said.
    auto* switchGroup = new QButtonGroup(this);
    // An exclusive group would keep a checked button on when setChecked(false) is called.
    // Non-exclusive lets both buttons be cleared.
    switchGroup->setExclusive(false);
    switchGroup->addButton(optAutoSwitch);
    switchGroup->addButton(optManualSwitch);

    fraSlot = named(new QGroupBox(QStringLiteral("Set by Matrix Card Position"), this), "fraSlot");
    btnGroup = named(new QPushButton(QStringLiteral("Set Matrix Slot"), fraSlot), "btnGroup");
    ledGroup = named(new LedIndicator(fraSlot), "ledGroup");
    grdCards = named(new SpreadGridView(form_.grid(), fraSlot), "grdCards");
    grdCards->verticalHeader()->setVisible(false);
    grdCards->horizontalHeader()->setStretchLastSection(true);
    grdCards->setColumnWidth(0, 90);
    auto* slotTop = new QHBoxLayout;
    slotTop->addWidget(btnGroup);
    slotTop->addWidget(ledGroup);
    slotTop->addSpacing(16);
    auto* legend = new QVBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("Check indicates redundant card active"), fraSlot));
    legend->addWidget(new QLabel(QStringLiteral("Unchecked means primary card active"), fraSlot));
    slotTop->addLayout(legend);
    slotTop->addStretch(1);
    auto* slot = new QVBoxLayout(fraSlot);
    slot->addLayout(slotTop);
    slot->addWidget(grdCards, 1);
    grdCards->setMinimumHeight(220);

    for (QPushButton* b : {btnEntireMatrix, btnGroup})
        b->setMinimumWidth(130);
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");

    auto* panel = new QVBoxLayout;
    panel->addWidget(fraAll);
    panel->addWidget(fraSwitchover);
    panel->addWidget(fraSlot);
    panel->addLayout(buttonRow({btnOK, btnCancel}));
    placeCentred(this, panel, 520);

    // Every change the form reports is copied back to the widgets. Nothing else sets them.
    form_.changed = [this] { follow(); };
    connect(btnEntireMatrix, &QPushButton::clicked, this, [this] { form_.btnEntireMatrix(); });
    // clicked fires only for user clicks, so the form hears only the user's changes to the
    // checkbox, not follow's.
    connect(chkWatchdog, &QCheckBox::clicked, this,
            [this](bool checked) { form_.chkWatchdogClick(checked); });
    connect(btnGroup, &QPushButton::clicked, this, [this] { form_.btnGroup(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOK_Click(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { closeWindow(*this); });
    // Run once here so the widgets match the form before load has read anything from the frame.
    follow();
}

void frmRedundant::load() {
    form_.load();
    follow();
}

void frmRedundant::follow() {
    // OK and Cancel wait until the grid shows what the frame has.
    btnOK->setEnabled(!form_.filling());
    btnCancel->setEnabled(!form_.filling());
    showLamp(ledAll, form_.ledAll());
    showLamp(ledGroup, form_.ledGroup());
    // Stops the programmatic setChecked from emitting toggled or stateChanged while the box copies
    // the form.
    const QSignalBlocker quiet(chkWatchdog);
    chkWatchdog->setChecked(form_.chkWatchdog);
    // Compared against an optional: true checks automatic, false checks manual, and no value
    // leaves both cleared.
    optAutoSwitch->setChecked(form_.autoSwitch() == std::optional<bool>(true));
    optManualSwitch->setChecked(form_.autoSwitch() == std::optional<bool>(false));
}

void frmRedundant::btnOK_Click() {
    // The window closes only if the form's ok() succeeds. isClosing keeps it from being closed
    // twice.
    if (form_.ok() && !isClosing())
        closeWindow(*this);
}

} // namespace tessivar::ui
