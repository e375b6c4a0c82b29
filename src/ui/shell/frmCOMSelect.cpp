/*
 * A modal dialog that chooses between a local serial port and a remote telnet link, reading its
 * start values from the settings store. The radio buttons switch which group of fields is enabled.
 * OK hands the fields to the connect callback together with a completion that re-enables OK and,
 * on success, hides the dialog with the result Accepted. The access code's state arrives from
 * outside through awaitCode, codeFound and codeMoved, and awaitingCode_ together with connecting_
 * decides when OK can be clicked. Cancel, Escape and closing either hand back through giveUp_ when
 * a frame is being added or end the program.
 */
#include "ui/shell/frmCOMSelect.h"

#include "common/OperatorPrompt.h"
#include "common/SettingsStore.h"
#include "link/clsConnectionData.h"
#include "link/modUtilities.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace tessivar::ui {

namespace {

// Shorthand to turn a std::string into a QString (read as UTF-8 by fromStdString).
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

frmCOMSelect::frmCOMSelect(ISettingsStore& store, IOperatorPrompt& prompt, Connect connectTo,
                           EndProgram endProgram, DevicePathFor devicePathFor, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      store_(store), prompt_(prompt), connect_(std::move(connectTo)),
      endProgram_(std::move(endProgram)), devicePathFor_(std::move(devicePathFor)) {
    setObjectName(QStringLiteral("frmCOMSelect"));
    setWindowTitle(QStringLiteral("Port Selection"));
    setModal(true);

    OptionCOM = new QRadioButton(QStringLiteral("Local"), this);
    OptionTelnet = new QRadioButton(QStringLiteral("Remote"), this);
    Label1 = new QLabel(QStringLiteral("Com Port:"), this);
    txtComPort = new QLineEdit(this);
    txtComPort->setAlignment(Qt::AlignCenter);
    txtComPort->setFixedWidth(56);
    lblDevicePath = new QLabel(this);
    lblDevicePath->setObjectName(QStringLiteral("lblDevicePath"));
    lblDevicePath->setMinimumWidth(140);
    QPalette muted = lblDevicePath->palette();
    muted.setColor(QPalette::WindowText, QColor(90, 90, 90));
    lblDevicePath->setPalette(muted);
    Label2 = new QLabel(QStringLiteral("Telnet Address:"), this);
    for (std::size_t i = 0; i < txtIP.size(); ++i) {
        txtIP[i] = new QLineEdit(this);
        // The boxes are named txtIP0, txtIP1 and so on, so --press can type into them, e.g.
        // "text:txtIP0=10".
        txtIP[i]->setObjectName(QStringLiteral("txtIP%1").arg(i));
        txtIP[i]->setAlignment(Qt::AlignCenter);
        txtIP[i]->setFixedWidth(44);
    }
    for (auto& dot : lblDot)
        dot = new QLabel(QStringLiteral("."), this);
    Label3 = new QLabel(QStringLiteral("Telnet Port:"), this);
    txtTelnetport = new QLineEdit(QStringLiteral("23"), this);
    txtTelnetport->setAlignment(Qt::AlignCenter);
    txtTelnetport->setFixedWidth(64);
    Label4 = new QLabel(QStringLiteral("Telnet Password:"), this);
    txtTelnetpass = new QLineEdit(this);
    lblCodeHome = new QLabel(this);
    lblCodeHome->setObjectName(QStringLiteral("lblCodeHome"));
    lblCodeHome->setWordWrap(true);
    lblCodeHome->setFixedWidth(300);
    lblCodeHome->setPalette(muted);
    lblLabel = new QLabel(QStringLiteral("Frame Label:"), this);
    txtLabel = new QLineEdit(this);
    txtLabel->setObjectName(QStringLiteral("txtLabel"));
    txtLabel->setPlaceholderText(QStringLiteral("its address or port"));
    txtLabel->setToolTip(QStringLiteral("The frame's name in the tree, the overview and the "
                                        "windows' titles"));
    // The frame label row stays hidden until addingFrame shows it.
    lblLabel->setVisible(false);
    txtLabel->setVisible(false);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(OptionCOM, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0, Qt::AlignRight);
    auto* comRow = new QHBoxLayout;
    comRow->addWidget(txtComPort);
    comRow->addWidget(lblDevicePath, 1);
    grid->addLayout(comRow, 1, 1);
    // Empty rows 2 and 8 serve only as 10-pixel gaps.
    grid->setRowMinimumHeight(2, 10);
    grid->addWidget(OptionTelnet, 3, 0, 1, 2);
    grid->addWidget(Label2, 4, 0, Qt::AlignRight);
    auto* ipRow = new QHBoxLayout;
    ipRow->setSpacing(2);
    for (std::size_t i = 0; i < txtIP.size(); ++i) {
        ipRow->addWidget(txtIP[i]);
        // A dot follows each box that has one, so with one dot fewer than boxes the last box ends
        // the row.
        if (i < lblDot.size())
            ipRow->addWidget(lblDot[i]);
    }
    ipRow->addStretch(1);
    grid->addLayout(ipRow, 4, 1);
    grid->addWidget(Label3, 5, 0, Qt::AlignRight);
    grid->addWidget(txtTelnetport, 5, 1, Qt::AlignLeft);
    grid->addWidget(Label4, 6, 0, Qt::AlignRight);
    grid->addWidget(txtTelnetpass, 6, 1);
    grid->addWidget(lblCodeHome, 7, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->setRowMinimumHeight(8, 10);
    grid->addWidget(lblLabel, 9, 0, Qt::AlignRight);
    grid->addWidget(txtLabel, 9, 1);
    grid->addLayout(buttons, 10, 0, 1, 2);
    // The dialog takes its layout's size and cannot be resized; the rows shown later by
    // addingFrame grow it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Only the button turning on reacts, so the other button's toggle-off does not run the
    // opposite handler.
    connect(OptionCOM, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptionCOM_Click();
    });
    connect(OptionTelnet, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OptionTelnet_Click();
    });
    connect(cmdOK, &QPushButton::clicked, this, &frmCOMSelect::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCOMSelect::cmdCancel_Click);
    connect(txtComPort, &QLineEdit::textChanged, this, &frmCOMSelect::showDevicePath);

    // Runs after the connects, so the stored port text already updates the device path through
    // textChanged.
    load();
}

frmCOMSelect::~frmCOMSelect() = default;

void frmCOMSelect::load() {
    // The connection data read from store_ is owned by the dialog for as long as it lives.
    data_ = std::make_unique<clsConnectionData>(store_);
    const clsConnectionData& stored = *data_;
    txtComPort->setText(QString::number(stored.ComPort()));
    const auto boxes = addressBoxesFor(stored.TelnetAddress());
    for (std::size_t i = 0; i < txtIP.size(); ++i)
        txtIP[i]->setText(q(boxes[i]));
    txtTelnetport->setText(QString::number(stored.TelnetPort()));
    txtTelnetpass->setText(q(stored.TelnetPassword()));
    // Only the exact string "Telnet" selects Remote; any other value, an empty one included, falls
    // to Local.
    if (stored.ConnectionType() == "Telnet") {
        OptionTelnet->setChecked(true);
        // Called directly as well, because setChecked does not emit toggled when the button is
        // already checked.
        OptionTelnet_Click();
    } else {
        OptionCOM->setChecked(true);
        OptionCOM_Click();
    }
    showDevicePath();
}

void frmCOMSelect::OptionCOM_Click() {
    enableLinkControls(true);
}

void frmCOMSelect::OptionTelnet_Click() {
    enableLinkControls(false);
}

void frmCOMSelect::enableLinkControls(bool local) {
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(txtComPort),
                       static_cast<QWidget*>(lblDevicePath)})
        w->setEnabled(local);
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(txtTelnetport), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(lblCodeHome)})
        w->setEnabled(!local);
    // The password box stays disabled on Remote while a code is awaited.
    txtTelnetpass->setEnabled(!local && !awaitingCode_);
    for (auto* box : txtIP)
        box->setEnabled(!local);
    for (auto* dot : lblDot)
        dot->setEnabled(!local);
}

void frmCOMSelect::showDevicePath() {
    // Without a devicePathFor callback the label stays empty.
    if (!devicePathFor_) {
        lblDevicePath->clear();
        return;
    }
    const std::string text = txtComPort->text().toStdString();
    const auto checked = checkSerialFields(text);
    // Text that checkSerialFields rejects clears the label rather than leaving a stale path.
    if (!checked.value) {
        lblDevicePath->clear();
        return;
    }
    lblDevicePath->setText(QStringLiteral("\u2192 ") + q(devicePathFor_(checked.value->comPort)));
}

ComSelectFields frmCOMSelect::fields() const {
    ComSelectFields f;
    // Reads the widgets as they are, without checking them; codeHome_ is whatever codeFound or
    // codeMoved set last.
    f.kind = OptionTelnet->isChecked() ? LinkKind::Remote : LinkKind::Local;
    f.comPort = txtComPort->text().toStdString();
    for (std::size_t i = 0; i < txtIP.size(); ++i)
        f.address[i] = txtIP[i]->text().toStdString();
    f.telnetPort = txtTelnetport->text().toStdString();
    f.password = txtTelnetpass->text().toStdString();
    f.codeHome = codeHome_;
    return f;
}

// Blocks OK and the password box until codeFound, and clears any password already typed.
void frmCOMSelect::awaitCode(const QString& where) {
    awaitingCode_ = true;
    txtTelnetpass->clear();
    txtTelnetpass->setEnabled(false);
    cmdOK->setEnabled(false);
    lblCodeHome->setText(where);
}

void frmCOMSelect::codeFound(const std::string& code, CodeHome home, const QString& where) {
    awaitingCode_ = false;
    codeHome_ = home;
    txtTelnetpass->setText(q(code));
    // The password box is re-enabled only on Remote, as enableLinkControls would do; OK is
    // re-enabled only when no connect is in flight.
    txtTelnetpass->setEnabled(OptionTelnet->isChecked());
    cmdOK->setEnabled(!connecting_);
    lblCodeHome->setText(where);
}

void frmCOMSelect::codeMoved(CodeHome home, const QString& where) {
    codeHome_ = home;
    lblCodeHome->setText(where);
}

// Only the chosen kind's fields are overwritten; the other kind's boxes keep their text, and
// setChecked updates the enabled fields through toggled.
void frmCOMSelect::fill(const ConnectTarget& target) {
    if (target.kind == LinkKind::Remote) {
        OptionTelnet->setChecked(true);
        for (std::size_t i = 0; i < txtIP.size(); ++i)
            txtIP[i]->setText(q(target.address[i]));
        txtTelnetport->setText(q(target.telnetPort));
    } else {
        OptionCOM->setChecked(true);
        txtComPort->setText(q(target.comPort));
    }
}

void frmCOMSelect::cmdOK_Click() {
    // Ignores a second click while a connect is in flight or a code is awaited.
    if (connecting_ || awaitingCode_)
        return;
    connecting_ = true;
    cmdOK->setEnabled(false);
    setCursor(Qt::BusyCursor);
    QPointer<frmCOMSelect> self = this;
    // The completion may run at once or later; self is null once the dialog has been destroyed,
    // and then nothing is touched.
    connect_(fields(), [self](bool connected) {
        if (!self)
            return;
        self->connecting_ = false;
        // A failed connect leaves the dialog open with OK enabled again (unless a code is
        // awaited), so another try is possible.
        self->cmdOK->setEnabled(!self->awaitingCode_);
        self->unsetCursor();
        if (connected)
            self->finishConnected();
    });
}

void frmCOMSelect::finishConnected() {
    // Sets the result and hides, without emitting the accepted and finished signals that accept()
    // would.
    setResult(QDialog::Accepted);
    hide();
}

void frmCOMSelect::addingFrame(std::function<void()> giveUp) {
    // With giveUp_ set, Cancel and closing hand control back to the caller instead of ending the
    // program.
    giveUp_ = std::move(giveUp);
    setWindowTitle(QStringLiteral("Add Frame"));
    lblLabel->setVisible(true);
    txtLabel->setVisible(true);
    // A frame added beside the first keeps its access code with its own settings.
    lblCodeHome->setText(QStringLiteral("Kept with this frame's settings in the settings file, "
                                        "readable by its owner only."));
}

std::string frmCOMSelect::label() const {
    // A label of only spaces comes back empty.
    return txtLabel->text().trimmed().toStdString();
}

void frmCOMSelect::cmdCancel_Click() {
    if (giveUp_) {
        hide();
        giveUp_();
        return;
    }
    // The program ends only if the operator confirms; otherwise the dialog stays open.
    if (confirmExit(prompt_))
        endProgram_();
}

// Escape asks, like the Cancel button, instead of silently leaving the dialog.
void frmCOMSelect::reject() {
    cmdCancel_Click();
}

void frmCOMSelect::closeEvent(QCloseEvent* event) {
    // Qt never closes the window itself. Unlike Cancel, closing ends the program without asking
    // when no frame is being added.
    event->ignore();
    if (giveUp_) {
        hide();
        giveUp_();
        return;
    }
    endProgram_();
}

} // namespace tessivar::ui
