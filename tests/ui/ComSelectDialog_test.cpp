/*
 * Tests the Port Selection dialog against an in-memory settings store. The fixture builds the
 * dialog with a fake prompt, a connect callback that runs the connect sequence at once against
 * ActiveHost, a counter for ending the program, and a mapping from COM number to device path.
 * Together the tests cover how stored settings fill the boxes and enable one link's fields, how OK
 * validates only the chosen link before anything is stored or connected, how Cancel's question
 * decides whether the program ends, and how a command-line target fills the dialog.
 */
#include "common/SettingsStore.h"
#include "link/clsConnectionData.h"
#include "support/ConnectSequence.h"
#include "support/Fakes.h"
#include "ui/shell/frmCOMSelect.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tessivar {
namespace {

using testing::FakePrompt;

// Records the connection steps; the link always opens and the controller is active.
class ActiveHost : public IConnectionHost {
public:
    void replaceSettings() override { steps.push_back("replace"); }
    void discardChannel() override { steps.push_back("discard"); }
    bool openConnection() override {
        // Each step's name is pushed in call order, so tests can check the last step and whether
        // any step ran at all.
        steps.push_back("open");
        return true;
    }
    void turnOffVerbose() override {}
    std::string getActiveStatus() override { return "ACTIVE"; }
    void doTakeOver() override { steps.push_back("takeover"); }
    // Keeps the poll interval the connect sequence chose, so the OK test can compare it with the
    // link type.
    void setPollInterval(int ms) override { interval = ms; }
    void hideDialog() override { steps.push_back("hide"); }
    void runInventory() override { steps.push_back("inventory"); }

    std::vector<std::string> steps;
    int interval = 0;
};

// dialog is declared last, so prompt and host already exist when the dialog's constructor receives
// them and the connect callback captures this.
struct DialogFixture {
    explicit DialogFixture(MemorySettingsStore& s)
        : dialog(
              s, prompt,
              // The sequence runs at once here; in the console the frame engine runs it.
              [this, &s](const ComSelectFields& fields, std::function<void(bool)> done) {
                  // A fresh connection data object over the same store is built for each attempt,
                  // so it reads what the dialog has just written.
                  clsConnectionData data(s);
                  done(testing::connectAnswering(fields, data, host, prompt));
              },
              [this] { ++ended; },
              [](int port) { return "/dev/ttyS" + std::to_string(port - 1); }) {}
    FakePrompt prompt;
    ActiveHost host;
    int ended = 0;
    ui::frmCOMSelect dialog;
};

void retype(QLineEdit* box, const QString& text) {
    box->clear();
    // Typing key by key, rather than calling setText, runs the dialog's text-change handling just
    // as an operator's typing would.
    QTest::keyClicks(box, text);
}

TEST(PortSelectionDialog, LoadsTheStoredSettingsAndEnablesTheChosenLink) {
    MemorySettingsStore store;
    store.write("Parms", "ConnectType", "Telnet");
    store.write("Parms", "TelnetAddress", "10.001.2.3");
    store.write("Parms", "TelnetPort", "2323");
    store.write("Parms", "TelnetPass", "code");
    store.write("Parms", "COMPort", "4");
    DialogFixture f(store);
    auto& d = f.dialog;
    EXPECT_EQ(d.windowTitle(), "Port Selection");
    EXPECT_TRUE(d.OptionTelnet->isChecked());
    EXPECT_EQ(d.txtComPort->text(), "4");
    EXPECT_EQ(d.txtIP[0]->text(), "10");
    EXPECT_EQ(d.txtIP[1]->text(), "1");
    EXPECT_EQ(d.txtIP[2]->text(), "2");
    EXPECT_EQ(d.txtIP[3]->text(), "3");
    EXPECT_EQ(d.txtTelnetport->text(), "2323");
    EXPECT_EQ(d.txtTelnetpass->text(), "code");
    // With Telnet stored, the COM box is disabled and the address and Telnet boxes are enabled.
    EXPECT_FALSE(d.txtComPort->isEnabled());
    EXPECT_TRUE(d.txtIP[2]->isEnabled());
    EXPECT_TRUE(d.txtTelnetpass->isEnabled());

    QTest::mouseClick(d.OptionCOM, Qt::LeftButton);
    EXPECT_TRUE(d.txtComPort->isEnabled());
    EXPECT_TRUE(d.Label1->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(d.Label2), static_cast<QWidget*>(d.txtIP[0]),
                       static_cast<QWidget*>(d.txtIP[3]), static_cast<QWidget*>(d.Label3),
                       static_cast<QWidget*>(d.txtTelnetport), static_cast<QWidget*>(d.Label4),
                       static_cast<QWidget*>(d.txtTelnetpass)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // the device behind the COM number follows what is typed
    EXPECT_EQ(d.lblDevicePath->text(), QStringLiteral("\u2192 /dev/ttyS3"));
    retype(d.txtComPort, "12");
    EXPECT_EQ(d.lblDevicePath->text(), QStringLiteral("\u2192 /dev/ttyS11"));
    retype(d.txtComPort, "0");
    // COM 0 is outside 1 to 255, so no device path is shown.
    EXPECT_TRUE(d.lblDevicePath->text().isEmpty());
}

TEST(PortSelectionDialog, AnUnknownStoredTypeShowsLocal) {
    MemorySettingsStore store;
    // The stored type is matched case-sensitively. "telnet" is not recognised, and the dialog
    // falls back to the serial link.
    store.write("Parms", "ConnectType", "telnet");
    DialogFixture f(store);
    EXPECT_TRUE(f.dialog.OptionCOM->isChecked());
    EXPECT_FALSE(f.dialog.txtTelnetport->isEnabled());
}

struct Typed {
    bool remote;
    QString comPort;
    QString telnetPort;
    QStringList address;
    std::string message; // empty: accepted
};

TEST(PortSelectionDialog, OkChecksWhatWasTypedInTheChosenLinkOnly) {
    // Each row is typed into a fresh dialog and store. The rows show, for example, that a serial
    // port typed as "0255" is refused, while an address whose boxes are all zero is accepted when
    // the first is typed as "00".
    const Typed cases[] = {
        {false, "0255", "23", {"1", "2", "3", "4"}, "Invalid Serial Port Specified. (1-255)"},
        {false, "256", "23", {"1", "2", "3", "4"}, "Invalid Serial Port Specified.  (1-255)"},
        {false, "", "23", {"1", "2", "3", "4"}, "Invalid Serial Port Specified. (1-255)"},
        // the Telnet boxes are not looked at on the serial path
        {false, "007", "x", {"", "", "", ""}, ""},
        {true, "999", "0", {"10", "0", "0", "1"}, "Invalid Telnet Port Specified. (1-32000)"},
        {true, "999", "23", {"0", "0", "0", "0"}, "Invalid IP address."},
        {true, "999", "23", {"10", "256", "0", "1"}, "Invalid IP address."},
        {true, "999", "23", {"00", "0", "0", "0"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.remote ? "remote " : "local ") + c.comPort.toStdString() + " " +
                     c.telnetPort.toStdString() + " " + c.address.join('.').toStdString());
        MemorySettingsStore store;
        DialogFixture f(store);
        auto& d = f.dialog;
        QTest::mouseClick(c.remote ? d.OptionTelnet : d.OptionCOM, Qt::LeftButton);
        if (c.remote) {
            for (int i = 0; i < 4; ++i)
                retype(d.txtIP[static_cast<std::size_t>(i)], c.address[i]);
            retype(d.txtTelnetport, c.telnetPort);
        } else {
            retype(d.txtComPort, c.comPort);
        }
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        if (c.message.empty()) {
            // On an accepted row no box is shown, the dialog is accepted, the connect sequence ran
            // through to inventory, and the link type was written to the store.
            EXPECT_TRUE(f.prompt.boxes.empty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(f.host.steps.back(), "inventory");
            // The poll interval is 200 ms for Telnet and 75 ms for serial.
            EXPECT_EQ(f.host.interval, c.remote ? 200 : 75);
            EXPECT_EQ(store.get("Parms", "ConnectType", ""), c.remote ? "Telnet" : "Serial");
        } else {
            ASSERT_EQ(f.prompt.messages(), std::vector<std::string>{c.message});
            // On a refused row only the one message is shown, no connection step runs and nothing
            // is written to the store.
            EXPECT_TRUE(f.host.steps.empty());
            EXPECT_TRUE(store.writes().empty());
        }
    }
}

TEST(PortSelectionDialog, CancelAsksAndOnlyTheCancelButtonEndsTheProgram) {
    MemorySettingsStore store;
    store.write("Parms", "COMPort", "9");
    DialogFixture f(store);
    // Choices are consumed one per question: 0 picks Back, -1 stands for the box being closed
    // another way, and 1 picks Cancel. Only 1 ends the program.
    f.prompt.choices = {0, -1, 1};
    QTest::mouseClick(f.dialog.cmdCancel, Qt::LeftButton); // Back
    QTest::mouseClick(f.dialog.cmdCancel, Qt::LeftButton); // box closed another way
    EXPECT_EQ(f.ended, 0);
    // Going Back leaves the dialog as it was, with the stored COM port still shown.
    EXPECT_EQ(f.dialog.txtComPort->text(), "9");
    QTest::mouseClick(f.dialog.cmdCancel, Qt::LeftButton); // Cancel
    EXPECT_EQ(f.ended, 1);
    ASSERT_EQ(f.prompt.boxes.size(), 3U);
    EXPECT_EQ(f.prompt.boxes[0].first, "Back");
    EXPECT_EQ(f.prompt.boxes[0].second, "Cancel");

    // Closing the dialog itself ends the program without asking, raising the count from 1 to 2.
    f.dialog.close(); // the close box ends the program too
    EXPECT_EQ(f.ended, 2);
}

TEST(PortSelectionDialog, CommandLineTargetFillsTheDialogAndKeepsTheStoredAccessCode) {
    MemorySettingsStore store;
    store.write("Parms", "TelnetPass", "kept");
    DialogFixture f(store);
    auto target = parseConnectTarget("telnet://192.168.7.20:2300");
    ASSERT_TRUE(target.value);
    // fill puts the target's link, address and port into the dialog. The target carries no access
    // code, so the stored one is written back unchanged.
    f.dialog.fill(*target.value);
    QTest::mouseClick(f.dialog.cmdOK, Qt::LeftButton);
    EXPECT_EQ(store.get("Parms", "ConnectType", ""), "Telnet");
    EXPECT_EQ(store.get("Parms", "TelnetAddress", ""), "192.168.7.20");
    EXPECT_EQ(store.get("Parms", "TelnetPort", ""), "2300");
    EXPECT_EQ(store.get("Parms", "TelnetPass", ""), "kept");
}

} // namespace
} // namespace tessivar
