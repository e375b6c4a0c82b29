// The console started as the operator starts it, against a simulated frame over Telnet on
// loopback: connection, inventory, tree, watchdog menu and the running poll cycle.
#include "common/Clock.h"
#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "link/frmDebug.h"
#include "platform/QtSerialPort.h"
#include "platform/QtTelnetClient.h"
#include "sim/FrameSimulator.h"
#include "support/Fakes.h"
#include "ui/RunningConsole.h"
#include "ui/base/mdiMain.h"
#include "ui/shell/Console.h"
#include "ui/shell/DemoFrame.h"
#include "ui/shell/frmTree.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::FakePrompt;
using testing::MemoryFileSystem;
using testing::RunningConsole;

// Replaces only the first occurrence of from. If from is missing, the current test fails through
// EXPECT_NE and the text comes back unchanged, so the caller still gets a frame to start. Example:
// swapping "mode": "yes" for "mode": "no".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// These are the tree text colours the tests compare against: black for a card that is present and
// answering, silver for an absent slot or a card that has gone offline.
const QColor kSilver(192, 192, 192);
const QColor kBlack(Qt::black);

// Counts progress boxes being shown.
class ShowCounter : public QObject {
public:
    // Only a reference to the caller's int is kept, so that int must outlive the filter while it
    // is installed.
    explicit ShowCounter(int& shown) : shown_(shown) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only Show events on progress dialogs are counted. Returning false lets every event go on
        // to its target, so installing this on the whole application changes no behaviour.
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched))
            ++shown_;
        return false;
    }

private:
    int& shown_;
};

TEST(ConsoleStartup, ConnectsOverTelnetAndShowsTheDemoFrameInTheTree) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.prompt.boxes.empty()) << run.prompt.messages().front();
    EXPECT_EQ(run.store.get("Parms", "ConnectType", ""), "Telnet");
    EXPECT_EQ(run.console->inventory().pollInterval(), 200);
    EXPECT_TRUE(run.console->main().isVisible());
    ASSERT_NE(run.console->logFile(), nullptr);
    ASSERT_NE(run.console->logging(), nullptr);
    ASSERT_NE(run.console->voltages(), nullptr);

    // Collects the node keys in table order. The expected list is built in the same order: Root,
    // FCStatus, Input, IC1–IC8, Output, OC1–OC8, Matrix, MC1–MC4, Power, PC1–PC16, then the eight
    // fixed keys, which makes 50 keys in all.
    std::vector<std::string> keys;
    for (const auto& node : run.console->tree()->table().nodes())
        keys.push_back(node.key);
    std::vector<std::string> expected = {"Root", "FCStatus", "Input"};
    for (int n = 1; n <= 8; ++n)
        expected.push_back("IC" + std::to_string(n));
    expected.push_back("Output");
    for (int n = 1; n <= 8; ++n)
        expected.push_back("OC" + std::to_string(n));
    expected.push_back("Matrix");
    for (int n = 1; n <= 4; ++n)
        expected.push_back("MC" + std::to_string(n));
    expected.push_back("Power");
    for (int n = 1; n <= 16; ++n)
        expected.push_back("PC" + std::to_string(n));
    for (const char* k : {"OutputMonitor", "FC18", "FC19", "CommSummary", "RouterStatus",
                          "XYCrosspoints", "CommandLine", "Logging"})
        expected.push_back(k);
    EXPECT_EQ(keys, expected);

    EXPECT_EQ(run.colour("IC7"), kBlack);
    EXPECT_EQ(run.colour("IC8"), kSilver); // absent slot
    // A card with a fault (a stopped fan) is red, one with errors since they were last cleared
    // amber, calmer; the empty slots carry no mark.
    const QColor red(0xD0, 0, 0);
    const QColor amber(0xA8, 0x54, 0);
    EXPECT_EQ(run.colour("OC8"), amber);
    EXPECT_EQ(run.colour("PC4"), red);
    EXPECT_EQ(run.colour("PC5"), kSilver);
    EXPECT_EQ(run.colour("PC16"), kSilver);
    EXPECT_EQ(run.colour("FC19"), red);
    // A faulted controller carries an icon and an empty slot carries none, matching the colour
    // checks above.
    EXPECT_FALSE(run.console->tree()->item("FC19")->icon(0).isNull());
    EXPECT_TRUE(run.console->tree()->item("PC16")->icon(0).isNull());
    EXPECT_EQ(run.console->tree()->item("FC19")->text(0), "Fan Controller 2");
    // the watchdog item for a frame that answers YES
    EXPECT_TRUE(run.console->main().mnuRedundantMatrix->isVisible());
    EXPECT_TRUE(run.console->main().mnuRedundantMatrix->isEnabled());
}

TEST(ConsoleStartup, WatchdogMenuItemFollowsTheFramesAnswer) {
    struct Case {
        const char* mode;
        bool visible;
        bool enabled;
    };
    // Each case rewrites the demo frame's watchdog answer. "capable" shows the item but disabled,
    // and "no" hides it; the demo's own "yes" is covered by the previous test.
    const Case cases[] = {{"capable", true, false}, {"no", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        RunningConsole run(
            replaced(demoFrame(), R"("mode": "yes")", std::string(R"("mode": ")") + c.mode + "\""));
        ASSERT_TRUE(run.start());
        EXPECT_EQ(run.console->main().mnuRedundantMatrix->isVisible(), c.visible);
        EXPECT_EQ(run.console->main().mnuRedundantMatrix->isEnabled(), c.enabled);
    }
}

TEST(ConsoleStartup, PollCycleReportsAnOutputCardGoingOfflineOnceAndRecolours) {
    RunningConsole run(demoFrame());
    // Set before start() so the offline report arrives as a message box in run.prompt, where
    // boxes() can count it.
    run.console->setAlertMode(AlertMode::Boxes);
    ASSERT_TRUE(run.start());
    ASSERT_EQ(run.drill("offline output 3"), "OK");
    const std::string box = "Output card 3 has gone offline";
    // Counts every prompt message that matches the offline text exactly, so a repeated report
    // would show up as a count above 1.
    auto boxes = [&] {
        const auto m = run.prompt.messages();
        return std::count(m.begin(), m.end(), box);
    };
    ASSERT_TRUE(run.tickUntil([&] { return boxes() > 0; }));
    EXPECT_EQ(run.colour("OC3"), kSilver);
    EXPECT_EQ(run.colour("IC3"), kBlack);
    EXPECT_EQ(run.colour("MC3"), kBlack);
    // Keeping the card silent for 60 rounds checks that the report is raised once per outage, not
    // once per poll.
    run.tickRounds(60); // more than a whole round while the card stays silent
    EXPECT_EQ(boxes(), 1);
    EXPECT_EQ(run.colour("OC3"), kSilver);

    ASSERT_EQ(run.drill("online output 3"), "OK");
    ASSERT_TRUE(run.tickUntil([&] { return run.colour("OC3") == kBlack; }));
    // Going back online recolours the card but adds no message, and no other box appeared during
    // the whole test.
    EXPECT_EQ(boxes(), 1); // coming back raises no box
    EXPECT_EQ(run.prompt.boxes.size(), 1U);
}

TEST(ConsoleStartup, ConnectsOverASerialLink) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.startSerial());
    EXPECT_TRUE(run.prompt.boxes.empty()) << run.prompt.messages().front();
    EXPECT_EQ(run.store.get("Parms", "ConnectType", ""), "Serial");
    EXPECT_EQ(run.store.get("Parms", "COMPort", ""), "7");
    // The serial link polls at 75, against 200 over Telnet in the first test.
    EXPECT_EQ(run.console->inventory().pollInterval(), 75);
    EXPECT_EQ(run.console->inventory().outputCount(), 8);
    EXPECT_EQ(run.colour("IC8"), kSilver);
}

// Reading a frame over a fast link takes milliseconds: no progress box flashes up for it. A
// read the operator waits on shows the box, naming what is being read, until it is through.
TEST(ConsoleStartup, TheProgressBoxShowsOnlyForAReadTheOperatorWaitsOn) {
    RunningConsole run(demoFrame());
    int boxesShown = 0;
    ShowCounter counter(boxesShown);
    // The filter is installed before start(), so a box shown during startup would also be counted.
    qApp->installEventFilter(&counter);
    ASSERT_TRUE(run.start());
    EXPECT_EQ(boxesShown, 0);

    // Slowing the simulator's replies makes the reinitialise read take long enough for the
    // progress box to appear.
    ASSERT_EQ(run.drill("delay 20"), "OK");
    run.console->main().mnuReinitialize->trigger();
    QPointer<QProgressDialog> box;
    // qWaitFor runs the event loop for up to 10000 ms, looking for a visible top-level progress
    // dialog. QPointer becomes null if that dialog is deleted, which the check after sync() relies
    // on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&box] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
                    box = p;
            return !box.isNull();
        },
        10000));
    EXPECT_TRUE(box->labelText().startsWith(QStringLiteral("Reading the frame")))
        << box->labelText().toStdString();
    EXPECT_EQ(boxesShown, 1);
    // After the engine has finished the read, the box must be hidden or already deleted.
    run.sync();
    ASSERT_EQ(run.drill("delay 0"), "OK");
    EXPECT_TRUE(box.isNull() || !box->isVisible());
    // Removed before counter goes out of scope, so the application never calls a destroyed filter.
    qApp->removeEventFilter(&counter);
}

TEST(ConsoleStartup, ReinitializeRebuildsTheTreeFromTheNewInventory) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.colour("IC8"), kSilver);
    // The simulator gains input 8 only after startup, so IC8 turns black only if Reinitialize
    // reads a new inventory and rebuilds the tree.
    ASSERT_EQ(run.drill("present input 8 on"), "OK");
    run.console->main().mnuReinitialize->trigger();
    run.sync();
    EXPECT_EQ(run.colour("IC8"), kBlack);
    // Reinitializing must leave the engine's poll timer running again.
    EXPECT_TRUE(run.onEngine([](engine::FrameWorker& w) { return w.pollTimerActive(); }));

    run.console->main().mnuFrameType->trigger();
    ASSERT_EQ(run.prompt.boxes.size(), 1U);
    // The frame type box is expected to name the 128x128 size.
    EXPECT_NE(run.prompt.boxes[0].message.find("128x128"), std::string::npos)
        << run.prompt.boxes[0].message;
}

} // namespace
} // namespace tessivar
