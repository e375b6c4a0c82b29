#pragma once

#include "link/ComSelect.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessivar {
class clsConnectionData;
class IOperatorPrompt;
class ISettingsStore;
} // namespace tessivar

namespace tessivar::ui {

// "Port Selection": the only place where the connection settings are edited. Its OK button
// hands the whole connection sequence to the frame engine and waits for its answer without
// holding anything; the dialog is hidden, never closed, once it succeeds.
class frmCOMSelect : public QDialog {
    Q_OBJECT
public:
    // Shows the serial device a COM number maps to, beside the port box.
    using DevicePathFor = std::function<std::string(int comPort)>;
    // Ends the program at once (the close box and "Cancel" in the exit box).
    using EndProgram = std::function<void()>;
    // Runs the connection sequence for the typed fields; done(connected) comes later.
    using Connect =
        std::function<void(const ComSelectFields& fields, std::function<void(bool)> done)>;

    ~frmCOMSelect() override;
    frmCOMSelect(ISettingsStore& store, IOperatorPrompt& prompt, Connect connectTo,
                 EndProgram endProgram, DevicePathFor devicePathFor = {},
                 QWidget* parent = nullptr);

    // Hides the dialog with an accepted result.
    void finishConnected();
    // The sequence started by OK is still running.
    bool connecting() const { return connecting_; }

    // Fills the fields a command-line target names, as an operator would type them.
    void fill(const ConnectTarget& target);
    ComSelectFields fields() const;

    // The dialog of a frame added beside the others ("File > Add Frame..."): titled so, with
    // a box for the frame's label, and leaving it (Cancel, Escape, its close box) only gives
    // the frame up, without a question: the console goes on watching the others.
    void addingFrame(std::function<void()> giveUp);
    bool isAddingFrame() const { return giveUp_ != nullptr; }
    // The label typed; empty: the frame is named by its address or port.
    std::string label() const;

    // The access code is being looked for (the keyring answers later): its box and OK wait.
    void awaitCode(const QString& where);
    // The code was found where home says; where tells the operator.
    void codeFound(const std::string& code, CodeHome home, const QString& where);
    // The code is kept elsewhere from now on (a keyring that refused it).
    void codeMoved(CodeHome home, const QString& where);
    bool awaitingCode() const { return awaitingCode_; }

    QRadioButton* OptionCOM = nullptr;
    QRadioButton* OptionTelnet = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtComPort = nullptr;
    QLabel* lblDevicePath = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QLineEdit*, 4> txtIP{};
    std::array<QLabel*, 3> lblDot{};
    QLabel* Label3 = nullptr;
    QLineEdit* txtTelnetport = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtTelnetpass = nullptr;
    // Where the access code is kept: the desktop's keyring or the settings file.
    QLabel* lblCodeHome = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    // Shown only for a frame added beside others.
    QLabel* lblLabel = nullptr;
    QLineEdit* txtLabel = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void OptionCOM_Click();
    void OptionTelnet_Click();
    // "Local" enables the serial controls and disables the Telnet ones; "Remote" the opposite.
    void enableLinkControls(bool local);
    void cmdOK_Click();
    void cmdCancel_Click();
    void showDevicePath();

    ISettingsStore& store_;
    std::unique_ptr<clsConnectionData> data_;
    IOperatorPrompt& prompt_;
    Connect connect_;
    bool connecting_ = false;
    bool awaitingCode_ = false;
    CodeHome codeHome_ = CodeHome::SettingsFile;
    EndProgram endProgram_;
    DevicePathFor devicePathFor_;
    std::function<void()> giveUp_;
};

} // namespace tessivar::ui
