/*
 * Tests the Command Line window in a running console on the demo frame. The fixture opens the
 * window from the tree. sent() counts how many times a command reached the simulator since the
 * start, and response() reads the reply box once the engine has caught up. The tests cover the
 * three ways of sending a command, pressing steps from a script, pasted text, history recall, and
 * the question asked before switching a protected output.
 */
#include "switching/RoutingState.h"
#include "ui/RunningConsole.h"
#include "ui/link/frmCmdScreen.h"
#include "ui/shell/PressJob.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

struct CommandLineFixture {
    CommandLineFixture() : run(demoFrame()) {
        EXPECT_TRUE(run.start());
        run.console->main().show();
        EXPECT_TRUE(run.console->openNodeByText("Command Line"));
        QMdiSubWindow* sub = run.console->main().area()->activeSubWindow();
        // window stays null if the Command Line node did not make a frmCmdScreen the active
        // window. Every test asserts it is non-null first.
        window = sub ? qobject_cast<ui::frmCmdScreen*>(sub->widget()) : nullptr;
    }
    // Once the engine has done what it was asked.
    int sent(const std::string& command) {
        run.sync();
        // The log is never cleared here, so counts are cumulative. For example, AL counts 2 after
        // being typed once and recalled once.
        const auto log = run.commandLog();
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const auto& c) { return c.command == command; }));
    }
    // Once the reply of what was sent is in.
    QString response() {
        run.sync();
        return window->txtResponse->toPlainText();
    }

    RunningConsole run;
    ui::frmCmdScreen* window = nullptr;
};

TEST(CommandLineWindow, ATypedCommandGoesOutOnceAndItsReplyIsShownOnTop) {
    struct Case {
        const char* how;
        std::function<void(ui::frmCmdScreen&)> send;
    };
    // Return, keypad Enter and the Send button must each send the typed command exactly once.
    const Case cases[] = {
        {"Enter", [](ui::frmCmdScreen& w) { QTest::keyClick(w.txtCommand, Qt::Key_Return); }},
        {"keypad Enter", [](ui::frmCmdScreen& w) { QTest::keyClick(w.txtCommand, Qt::Key_Enter); }},
        {"Send", [](ui::frmCmdScreen& w) { w.cmdSend->click(); }},
    };
    for (const Case& c : cases) {
        CommandLineFixture f;
        ASSERT_NE(f.window, nullptr);
        EXPECT_EQ(f.window->focusWidget(), f.window->txtCommand);
        QTest::keyClicks(f.window->txtCommand, "AL");
        c.send(*f.window);
        // Waiting for the first reply before typing the next command keeps the two replies in
        // order.
        f.run.sync(); // the reply is in before the operator sends again
        QTest::keyClicks(f.window->txtCommand, "VE");
        c.send(*f.window);
        EXPECT_EQ(f.sent("VE"), 1) << c.how;
        EXPECT_EQ(f.sent("AL"), 1) << c.how;
        // The VE reply comes first in the box, ahead of the earlier AL reply, so the newest reply
        // is shown on top.
        EXPECT_TRUE(f.response().startsWith(QStringLiteral("Firmware Version 4.2.1\nFPGA Version "
                                                           "3.07\n>\n")))
            << c.how << ": " << f.response().toStdString();
        EXPECT_TRUE(f.response().contains(QStringLiteral("Alarms:"))) << c.how;
        // The command box is emptied after each send.
        EXPECT_TRUE(f.window->txtCommand->text().isEmpty()) << c.how;
    }
}

// What the picture script presses: text typed into a box, a button, a pause that lets time
// pass for the frame's drills, and a choice in another window's list box.
TEST(CommandLineWindow, TheScriptsPressesTypeWaitAndChooseAsTheOperatorWould) {
    CommandLineFixture f;
    ASSERT_NE(f.window, nullptr);
    std::vector<std::string> told;
    bool done = false;
    ui::PressSteps steps;
    // A 1 ms spacing keeps the script fast. Only the explicit wait step adds real time.
    steps.spacingMs = 1;
    steps.pressed = [&told](const QString& name) { told.push_back(name.toStdString()); };
    steps.done = [&done] { done = true; };
    QElapsedTimer clock;
    clock.start();
    std::map<std::string, qint64> at;
    // Records when each step begins, keyed by its text, so the gap after the wait step can be
    // measured.
    steps.pressing = [&](const QString& name) { at.emplace(name.toStdString(), clock.elapsed()); };
    ui::pressInTurn(*f.run.console,
                    {"text:txtCommand=VE", "cmdSend", "wait:300", "text:txtCommand=AL", "cmdSend",
                     "text:noSuchBox=x"},
                    std::move(steps));
    // qWaitFor gives the whole script up to 30 seconds to report done.
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 30000));
    EXPECT_EQ(f.sent("VE"), 1);
    EXPECT_EQ(f.sent("AL"), 1);
    // The step after "wait:300" began at least 300 ms after the wait began.
    EXPECT_GE(at["text:txtCommand=AL"] - at["wait:300"], 300);
    // Six steps are reported, including the one naming a box that does not exist, so an unknown
    // name still counts as pressed and does not stop the script.
    EXPECT_EQ(told.size(), 6U);

    // The choose step acts on the active window, so the Power Supplies summary is opened first.
    ASSERT_TRUE(f.run.console->openNodeByText("Power Supplies"));
    done = false;
    ui::PressSteps choose;
    choose.spacingMs = 1;
    choose.done = [&done] { done = true; };
    ui::pressInTurn(*f.run.console, {"choose:cboQuantity=Temperature"}, std::move(choose));
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 30000));
    QWidget* summary = f.run.console->main().area()->activeSubWindow()->widget();
    auto* quantity = summary->findChild<QComboBox*>(QStringLiteral("cboQuantity"));
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(quantity->currentText(), "Temperature");
}

TEST(CommandLineWindow, APastedBlockSendsOnlyItsFirstLine) {
    CommandLineFixture f;
    ASSERT_NE(f.window, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("VE\nAL\n"));
    f.window->txtCommand->paste();
    QTest::keyClick(f.window->txtCommand, Qt::Key_Return);
    EXPECT_EQ(f.sent("VE"), 1);
    // Only the first pasted line, VE, is sent. AL never goes out.
    EXPECT_EQ(f.sent("AL"), 0);
    EXPECT_TRUE(f.response().startsWith(QStringLiteral("Firmware Version")))
        << f.response().toStdString();
    // The reply of that one command is the whole reply: the next poll reads its own.
    f.run.tickRounds(3);
    EXPECT_TRUE(f.run.prompt.boxes.empty());
}

TEST(CommandLineWindow, UpAndDownRecallEarlierCommands) {
    CommandLineFixture f;
    ASSERT_NE(f.window, nullptr);
    for (const char* c : {"VE", "AL"}) {
        QTest::keyClicks(f.window->txtCommand, c);
        QTest::keyClick(f.window->txtCommand, Qt::Key_Return);
        f.run.sync();
    }
    // ET is typed but not sent. It is the text that pressing Down past the newest entry brings
    // back.
    QTest::keyClicks(f.window->txtCommand, "ET");
    QTest::keyClick(f.window->txtCommand, Qt::Key_Up);
    EXPECT_EQ(f.window->txtCommand->text(), "AL");
    QTest::keyClick(f.window->txtCommand, Qt::Key_Up);
    EXPECT_EQ(f.window->txtCommand->text(), "VE");
    QTest::keyClick(f.window->txtCommand, Qt::Key_Down);
    QTest::keyClick(f.window->txtCommand, Qt::Key_Down);
    EXPECT_EQ(f.window->txtCommand->text(), "ET");
    QTest::keyClick(f.window->txtCommand, Qt::Key_Up);
    QTest::keyClick(f.window->txtCommand, Qt::Key_Return);
    // Up recalls AL, the newest entry, and Enter sends it again, so AL has now gone out twice.
    EXPECT_EQ(f.sent("AL"), 2);
}

// "SW 1,5" typed for a protected output asks first, naming the output; No sends nothing and
// the frame keeps its route.
TEST(CommandLineWindow, ATypedSwitchOfAProtectedOutputIsAskedAboutFirst) {
    CommandLineFixture f;
    ASSERT_NE(f.window, nullptr);
    FrameRouting& routing = f.run.console->routing();
    // Output 1 is marked protected and given a name, so the question can name it.
    routing.protection().setProtected({1}, true);
    routing.names().replaceAll(PortKind::Output, {{1, "PGM OUT"}});
    QTest::keyClicks(f.window->txtCommand, "SW 1,9");
    QTest::keyClick(f.window->txtCommand, Qt::Key_Return);
    EXPECT_EQ(f.sent("SW 1,9"), 0);
    ASSERT_EQ(f.run.prompt.boxes.size(), 1U);
    // The question names the output with its name in brackets and quotes the command, with \r
    // between the two sentences.
    EXPECT_EQ(f.run.prompt.boxes[0].message,
              "Output 1 (PGM OUT) is protected.\rSend \"SW 1,9\" anyway?");
    // After No the command stays in the box, so Enter asks again.
    EXPECT_EQ(f.window->txtCommand->text(), QStringLiteral("SW 1,9"));
    // The frame's SS 1 reply does not show input 9, so the route was left unchanged.
    EXPECT_EQ(f.run.answer("SS 1").find("Input: 9"), std::string::npos);

    f.run.prompt.answers = {PromptAnswer::Yes};
    QTest::keyClick(f.window->txtCommand, Qt::Key_Return);
    EXPECT_EQ(f.sent("SW 1,9"), 1);
    EXPECT_NE(f.run.answer("SS 1").find("Input: 9"), std::string::npos);
    // An output that is not protected goes out at once.
    QTest::keyClicks(f.window->txtCommand, "SW 2,9");
    QTest::keyClick(f.window->txtCommand, Qt::Key_Return);
    EXPECT_EQ(f.sent("SW 2,9"), 1);
    // The SW 2,9 send added no box. The second box is the repeated question for SW 1,9.
    EXPECT_EQ(f.run.prompt.boxes.size(), 2U);
}

} // namespace
} // namespace tessivar
