// The console with its access code in a keyring: the code reaches the frame's login with the
// connection request, and the settings file never holds it once the keyring has taken it.
// The keyring here answers a moment later on the user-interface thread, as the desktop's does;
// the real one is tried in tests/keyring.
#include "common/SecretStore.h"
#include "link/AccessCodeKeeper.h"
#include "monitor/clsEventRecorder.h"
#include "ui/RunningConsole.h"
#include "ui/shell/frmCOMSelect.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;
using Outcome = ISecretStore::Outcome;

class LaterKeyring : public ISecretStore {
public:
    void read(const std::string& key, Done done) override {
        if (silent)
            return;
        // The lambda holds this. Each test therefore declares the keyring before the
        // RunningConsole, so the keyring is still alive when a queued answer runs. An unknown key
        // answers NotFound with an empty value.
        QTimer::singleShot(0, [this, key, done] {
            auto it = held.find(key);
            done(it == held.end() ? Answer{Outcome::NotFound, {}, {}}
                                  : Answer{Outcome::Done, it->second, {}});
        });
    }
    // refuseWrites is checked when the timer fires, not when write is called. A refused write
    // leaves held untouched and puts "the keyring is locked" in the answer's third field, which
    // the refusal test expects to find in the dialog's label.
    void write(const std::string& key, const std::string& value, Done done) override {
        QTimer::singleShot(0, [this, key, value, done] {
            if (refuseWrites)
                return done({Outcome::Unavailable, {}, "the keyring is locked"});
            held[key] = value;
            done({Outcome::Done, {}, {}});
        });
    }

    std::map<std::string, std::string> held;
    bool refuseWrites = false;
    bool silent = false; // never answers a read
};

// Counts any write to "Parms/TelnetPass" since the store's log was last cleared, even one later
// removed. A test must therefore clear the log after seeding the file.
bool wroteTheCode(const MemorySettingsStore& store) {
    const auto writes = store.writes();
    return std::find(writes.begin(), writes.end(), "Parms/TelnetPass") != writes.end();
}

// Substring match, looking only at Link-category entries of the console's history.
bool hasEvent(RunningConsole& run, const std::string& words) {
    for (const auto& e : run.console->events().entries())
        if (e.category == EventCategory::Link && e.text.find(words) != std::string::npos)
            return true;
    return false;
}

// The code is seeded in the settings file, then the write log is cleared. Only the console's own
// writes count, and moving the code must remove it without writing it again.
TEST(AccessCodeInTheKeyring, AnEarlierRunsCodeMovesOnceAndOpensTheFrame) {
    LaterKeyring keyring;
    RunningConsole run(demoFrame(), nullptr, &keyring);
    run.store.write("Parms", "TelnetPass", "4711");
    run.store.clearWrites();
    ASSERT_TRUE(run.startAskingFor("4711")) << ::testing::PrintToString(run.prompt.messages());

    EXPECT_EQ(keyring.held["TelnetPass"], "4711");
    EXPECT_EQ(run.store.read("Parms", "TelnetPass"), std::nullopt);
    EXPECT_FALSE(wroteTheCode(run.store));
    EXPECT_TRUE(hasEvent(run, kMsgCodeMoved));
    EXPECT_EQ(run.console->dialog()->lblCodeHome->text().toStdString(), kMsgCodeMoved);
}

// startAskingFor returns false here because the stored "old" does not match "2718". The dialog
// stays open, pre-filled from the keyring.
TEST(AccessCodeInTheKeyring, ACodeTypedInTheDialogGoesToTheKeyringAndTheLogin) {
    LaterKeyring keyring;
    keyring.held["TelnetPass"] = "old";
    RunningConsole run(demoFrame(), nullptr, &keyring);
    // The keyring's old code is refused; the operator types the new one.
    ASSERT_FALSE(run.startAskingFor("2718"));
    auto* dialog = run.console->dialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->txtTelnetpass->text(), "old");
    EXPECT_EQ(dialog->lblCodeHome->text(), "The access code is kept in the desktop's keyring.");
    dialog->txtTelnetpass->setText("2718");
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    // The keyring write is queued, so the test must spin the event loop until the start completes.
    // The 30 s is only a ceiling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.console->isStarted(); }, 30000));

    EXPECT_EQ(keyring.held["TelnetPass"], "2718");
    EXPECT_FALSE(wroteTheCode(run.store));
    EXPECT_EQ(run.store.read("Parms", "TelnetPass"), std::nullopt);
    // The rest of the connection is stored as always.
    EXPECT_EQ(run.store.get("Parms", "ConnectType", ""), "Telnet");
}

// With the write refused, the code stays where it was. The label gives both the keyring's reason
// and the settings file's path.
TEST(AccessCodeInTheKeyring, AKeyringThatRefusesTheCodeLeavesItInTheSettingsFile) {
    LaterKeyring keyring;
    keyring.refuseWrites = true;
    RunningConsole run(demoFrame(), nullptr, &keyring);
    run.store.write("Parms", "TelnetPass", "4711");
    ASSERT_TRUE(run.startAskingFor("4711"));
    EXPECT_EQ(run.store.read("Parms", "TelnetPass"), "4711");
    EXPECT_TRUE(keyring.held.empty());
    const std::string where = run.console->dialog()->lblCodeHome->text().toStdString();
    EXPECT_NE(where.find("the keyring is locked"), std::string::npos) << where;
    EXPECT_NE(where.find("~/.config/Tessivar/Tessivar.conf"), std::string::npos) << where;
}

// Start-up is driven by hand, without startAskingFor, so the test can look at the dialog while the
// keyring read is still pending.
TEST(AccessCodeInTheKeyring, AKeyringThatNeverAnswersHoldsTheConnectionOnlyUntilStartUpGivesUp) {
    LaterKeyring keyring;
    keyring.silent = true;
    RunningConsole run(demoFrame(), nullptr, &keyring);
    run.store.write("Parms", "TelnetPass", "4711");
    ui::StartOptions options;
    options.showSplash = false;
    // Automatic polling is off, so that only the test moves the console on.
    run.console->engine().start();
    run.console->engine().setAutomaticPolling(false);
    run.console->Main(options);
    auto* dialog = run.console->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->awaitingCode());
    EXPECT_FALSE(dialog->cmdOK->isEnabled());
    EXPECT_FALSE(dialog->txtTelnetpass->isEnabled());
    EXPECT_TRUE(dialog->lblCodeHome->text().startsWith("Reading the access code"));

    // What the start-up timer does when its time is up.
    run.console->accessCode().giveUp("it did not answer within 10 s");
    EXPECT_FALSE(dialog->awaitingCode());
    EXPECT_TRUE(dialog->cmdOK->isEnabled());
    EXPECT_EQ(dialog->txtTelnetpass->text(), "4711");
    EXPECT_EQ(dialog->fields().codeHome, CodeHome::SettingsFile);
    EXPECT_NE(dialog->lblCodeHome->text().indexOf("did not answer within 10 s"), -1);
}

} // namespace
} // namespace tessivar
