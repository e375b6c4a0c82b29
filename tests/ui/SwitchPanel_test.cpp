#include "support/TempDir.h"
#include "switching/SwitchGrid.h"
#include "ui/RunningConsole.h"
#include "ui/controls/SpreadGrid.h"
#include "ui/shell/PressJob.h"
#include "ui/shell/ScreenshotJob.h"
#include "ui/switching/frmSwitch.h"
#include "ui/switching/frmXYCrosspoints.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;
using Texts = std::vector<std::string>;

// The console on the demo frame (128 inputs, 128 outputs) with the switch panel opened from
// its tree node.
struct PanelFixture {
    PanelFixture() : run(demoFrame()) {
        EXPECT_TRUE(run.start());
        EXPECT_TRUE(run.console->openNodeByText("Router/Switch Status"));
        QMdiSubWindow* sub = run.console->main().IsLoaded("frmSwitch", "");
        window = sub ? qobject_cast<ui::frmSwitch*>(sub->widget()) : nullptr;
    }
    SpreadGrid& grid() { return window->panel().grdStatus(); }
    // The commands the simulator received since the last call, of one kind ("SS", "SW").
    Texts received(const std::string& word) {
        Texts found;
        const auto log = run.commandLog();
        for (std::size_t i = seen; i < log.size(); ++i)
            if (log[i].command.rfind(word + " ", 0) == 0)
                found.push_back(log[i].command);
        seen = log.size();
        return found;
    }
    // Clicks and waits until what the click asked of the frame has come back (a Get Status
    // After included).
    void clickAndWait(QAbstractButton* button) {
        button->click();
        waitForFrame();
    }
    void waitForFrame() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->panel().busy(); }, 60000));
        run.sync();
    }
    // The simulated controller waits this long before each reply, so that a test can act
    // while the first command of a run is on the wire.
    void slowReplies(int milliseconds) {
        ASSERT_EQ(run.drill("delay " + std::to_string(milliseconds)), "OK");
    }

    RunningConsole run;
    ui::frmSwitch* window = nullptr;
    std::size_t seen = 0;
};

Texts actionTexts(QMenu* menu) {
    Texts texts;
    for (QAction* a : menu->actions())
        texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return texts;
}

TEST(SwitchPanelWindow, OpensFromTheTreeWithTheFramesRangeTimersAndMenus) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Router/Switch Status"));
    EXPECT_EQ(f.grid().maxRows(), 128);
    EXPECT_EQ(f.window->lblRange[1]->text(), QStringLiteral("Last Input: 128"));
    EXPECT_EQ(f.window->lblRange[3]->text(), QStringLiteral("Last Output: 128"));
    EXPECT_EQ(f.window->txtBlockSize->text(), QStringLiteral("128"));
    EXPECT_EQ(f.window->txtStepSize->text(), QStringLiteral("1"));
    EXPECT_TRUE(f.window->chkDiagonalWrap->isChecked());
    EXPECT_EQ(f.window->tmrUpdate.interval(), 150);
    EXPECT_EQ(f.window->mnuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(actionTexts(f.window->mnuFile), (Texts{"E&xit"}));
    EXPECT_EQ(actionTexts(f.window->mnuPopup),
              (Texts{"Load Diagonal", "Fill Up", "Fill Down", "Reverse", "-", "Delete",
                     "Undo Clear", "-", "Take"}));

    // Opening it again brings the same panel forward.
    EXPECT_TRUE(f.run.console->openNodeByText("Router/Switch Status"));
    EXPECT_EQ(f.run.console->main().IsLoaded("frmSwitch", "")->widget(), f.window);
}

TEST(SwitchPanelWindow, OnlyAPlainRightClickOpensThePopupMenu) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    f.grid().operatorRightClick(3, 2, kRightClickPress);
    EXPECT_FALSE(f.window->mnuPopup->isVisible());
    f.grid().operatorRightClick(3, 2, kRightClickPlain);
    EXPECT_TRUE(f.window->mnuPopup->isVisible());
    f.window->mnuPopup->hide();
}

TEST(SwitchPanelWindow, GetStatusShowsTheFramesRoutesWithProgressWhileItRuns) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    f.received("SS");
    std::vector<int> values;
    QObject::connect(f.window->prgStatus, &QProgressBar::valueChanged, f.window,
                     [&values](int value) { values.push_back(value); });
    f.slowReplies(5);
    f.window->cmdGetStatus->click();
    // The panel is not held while the frame answers: the progress shows under the grid.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->fraProgress->isVisibleTo(f.window); }));
    EXPECT_EQ(f.window->lblProgress->text(),
              QStringLiteral("Output %1 of 128").arg(f.window->prgStatus->value()));
    EXPECT_EQ(f.window->prgStatus->maximum(), 128);
    f.waitForFrame();
    f.slowReplies(0);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 1);
    EXPECT_EQ(values.back(), 128);
    EXPECT_FALSE(f.window->fraProgress->isVisibleTo(f.window));
    // Routes of the demo frame: 1 and 2 from input 5, 3 from 17, 4 from 128, 100 from 3,
    // the others straight through.
    EXPECT_EQ(f.grid().text(2, 1), "5");
    EXPECT_EQ(f.grid().text(2, 3), "17");
    EXPECT_EQ(f.grid().text(2, 4), "128");
    EXPECT_EQ(f.grid().text(2, 100), "3");
    EXPECT_EQ(f.grid().text(2, 128), "128");
    EXPECT_EQ(f.received("SS").size(), 128U);
    EXPECT_FALSE(f.window->panel().busy());
}

// The frame does one thing at a time: a continual status tick during Get Status reads its
// row once Get Status is through.
TEST(SwitchPanelWindow, ContinualStatusDuringGetStatusReadsAfterIt) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    f.window->chkContinualStatus->setChecked(true);
    f.window->tmrUpdate.stop(); // the test gives the one tick
    f.received("SS");
    f.window->cmdGetStatus->click();
    f.window->tick();
    f.waitForFrame();
    const Texts read = f.received("SS");
    ASSERT_EQ(read.size(), 129U);
    EXPECT_EQ(read[0], "SS 1");
    EXPECT_EQ(read[1], "SS 2");
    EXPECT_EQ(read[127], "SS 128");
    // The first row on screen.
    EXPECT_EQ(read[128], "SS 1");
}

TEST(SwitchPanelWindow, ClosingOrStoppingThePanelDuringGetStatusEndsIt) {
    struct Case {
        const char* name;
        std::function<void(ui::frmSwitch&)> action;
        bool closes;
    } cases[] = {
        {"E&xit", [](ui::frmSwitch& w) { w.mnuExit->trigger(); }, true},
        {"close box", [](ui::frmSwitch& w) { w.subWindow()->close(); }, true},
        {"Stop", [](ui::frmSwitch& w) { w.cmdStop->click(); }, false},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        ASSERT_NE(f.window, nullptr);
        QPointer<ui::frmSwitch> alive = f.window;
        f.received("SS");
        f.slowReplies(200);
        // While the first output's command is on the wire.
        f.window->cmdGetStatus->click();
        c.action(*f.window);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !alive == c.closes;
            },
            5000))
            << c.name;
        f.run.sync();
        EXPECT_EQ(f.received("SS").size(), 1U) << c.name;
        EXPECT_EQ(!alive, c.closes) << c.name;
        if (alive) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !alive->panel().busy(); })) << c.name;
            EXPECT_FALSE(alive->fraProgress->isVisibleTo(alive)) << c.name;
        }
        f.slowReplies(0);
    }
}

TEST(SwitchPanelWindow, ADiagonalBuiltInTheScratchpadAndTakenChangesTheFramesRoutes) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    f.grid().operatorEdit(3, 1, "20");
    f.grid().operatorSelect({{3, 1, 3, 8}}, 3, 1);
    f.window->mnuLoadDiagonal->trigger();
    f.grid().operatorToggle(4, 2);
    f.received("SW");
    f.clickAndWait(f.window->cmdTakeSelected);
    EXPECT_EQ(f.received("SW"), (Texts{"SW 1,20", "SW 2,21,1", "SW 3,22", "SW 4,23", "SW 5,24",
                                       "SW 6,25", "SW 7,26", "SW 8,27"}));
    f.clickAndWait(f.window->cmdGetStatus);
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(f.grid().text(2, row), std::to_string(19 + row));
    EXPECT_EQ(f.grid().text(2, 9), "9");
}

// Buttons pressed one after another by name (the hidden --press option): each press waits
// for the frame work of the one before, however long the frame takes, so Move Status copies a
// Status column Get Status has filled and Take All sends every output's route.
TEST(SwitchPanelWindow, PressedInTurnEachButtonWaitsForTheFrameWorkBeforeIt) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    f.slowReplies(2);
    Texts told;
    bool done = false;
    ui::PressSteps steps;
    steps.spacingMs = 1;
    steps.pressing = [&told](const QString& name) {
        told.push_back("pressing " + name.toStdString());
    };
    steps.pressed = [&told](const QString& name) {
        told.push_back("pressed " + name.toStdString());
    };
    steps.done = [&done] { done = true; };
    ui::pressInTurn(*f.run.console, {"cmdGetStatus", "cmdMoveStatus", "cmdTakeAll"},
                    std::move(steps));
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 60000));
    f.slowReplies(0);
    EXPECT_EQ(told,
              (Texts{"pressing cmdGetStatus", "pressed cmdGetStatus", "pressing cmdMoveStatus",
                     "pressed cmdMoveStatus", "pressing cmdTakeAll", "pressed cmdTakeAll"}));
    std::size_t reads = 0;
    Texts switched;
    for (const auto& logged : f.run.commandLog()) {
        reads += logged.command.rfind("SS ", 0) == 0 ? 1 : 0;
        if (logged.command.rfind("SW ", 0) == 0) {
            // Every read came back before the first switch went out.
            EXPECT_EQ(reads, 128U);
            switched.push_back(logged.command);
        }
    }
    ASSERT_EQ(switched.size(), 128U);
    EXPECT_EQ(switched.front(), "SW 1,5");
    EXPECT_EQ(switched.back(), "SW 128,128");
    EXPECT_EQ(f.grid().text(3, 100), "3");
    EXPECT_TRUE(f.run.prompt.boxes.empty());
}

// The Telnet session dropped in the middle of a status read or of a take: the link is lost at
// once. The read stops there and marks the outputs it did not read as not current; the take
// stops at its switch and the operator is told what was taken. Nothing goes out again by
// itself; once the link is back, a read brings every output back and clears the marks.
TEST(SwitchPanelWindow, ASessionDroppedDuringGetStatusOrATakeStopsItThereAndSaysSo) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    f.received("SS");
    f.slowReplies(2);
    f.window->cmdGetStatus->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->prgStatus->value() >= 3; }));
    EXPECT_EQ(f.run.drill("drop next"), "OK");
    f.waitForFrame();
    f.slowReplies(0);
    EXPECT_EQ(f.run.console->link().state, LinkState::Lost);
    ASSERT_EQ(f.run.prompt.boxes.size(), 1U);
    EXPECT_EQ(f.run.prompt.boxes[0].message,
              "The link is lost: the outputs not read are not current.");
    EXPECT_EQ(f.grid().annotation(2, 1).find("(not current)"), std::string::npos);
    EXPECT_NE(f.grid().annotation(2, 128).find("(not current)"), std::string::npos);
    const std::size_t read = f.received("SS").size();
    EXPECT_LT(read, 128U * 2);

    // A Get Status with the link down reads nothing and says so.
    f.run.prompt.boxes.clear();
    f.clickAndWait(f.window->cmdGetStatus);
    EXPECT_TRUE(f.received("SS").empty());
    ASSERT_EQ(f.run.prompt.messages(),
              std::vector<std::string>{"The link is lost: nothing was read."});

    ASSERT_TRUE(f.run.waitForLink());
    f.run.prompt.boxes.clear();
    f.clickAndWait(f.window->cmdGetStatus);
    for (int row = 1; row <= 128; ++row)
        EXPECT_EQ(f.grid().annotation(2, row).find("(not current)"), std::string::npos) << row;
    EXPECT_EQ(f.grid().text(2, 100), "3");

    for (int row = 1; row <= 4; ++row)
        f.grid().operatorEdit(3, row, std::to_string(40 + row));
    f.grid().operatorSelect({{3, 1, 3, 4}}, 3, 1);
    f.received("SW");
    ASSERT_EQ(f.run.drill("drop after 2"), "OK");
    f.clickAndWait(f.window->cmdTakeSelected);
    EXPECT_EQ(f.received("SW"), (Texts{"SW 1,41", "SW 2,42", "SW 3,43"}));
    ASSERT_EQ(f.run.prompt.boxes.size(), 1U);
    EXPECT_EQ(f.run.prompt.boxes[0].title, "Routes Not Taken");
    EXPECT_NE(f.run.prompt.boxes[0].message.find("The frame did not answer the switch of output 3"),
              std::string::npos)
        << f.run.prompt.boxes[0].message;
    EXPECT_FALSE(f.window->panel().busy());
    // Nothing of the take goes out behind the operator's back when the link is back.
    ASSERT_EQ(f.run.drill("faults clear"), "OK");
    ASSERT_TRUE(f.run.waitForLink());
    f.run.tickRounds(5);
    EXPECT_TRUE(f.received("SW").empty());
}

// The frame stops answering in the middle of a take: the take ends at the switch that went
// unanswered, the operator is told once what was switched and what was not, both windows show
// the routes switched, and nothing of the rest goes out later, when the frame answers again.
TEST(SwitchPanelWindow, AFrameThatStopsAnsweringMidTakeEndsItThereAndTheOperatorIsTold) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    ASSERT_TRUE(f.run.console->openNodeByText("XY Crosspoints"));
    auto* xy = qobject_cast<ui::frmXYCrosspoints*>(
        f.run.console->main().IsLoaded("frmXYCrosspoints", "")->widget());
    ASSERT_NE(xy, nullptr);
    constexpr int kRows = 40;
    for (int row = 1; row <= kRows; ++row)
        f.grid().operatorEdit(3, row, "60");
    f.received("SW");
    f.slowReplies(20);
    f.window->cmdTakeAll->click();
    // Some routes are switched, then the frame goes silent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->prgStatus->value() >= 3; }));
    f.slowReplies(0);
    ASSERT_EQ(f.run.drill("silent on"), "OK");
    f.waitForFrame();
    ASSERT_EQ(f.run.drill("silent off"), "OK");

    const Texts sent = f.received("SW");
    ASSERT_GE(sent.size(), 4U);
    ASSERT_LT(sent.size(), static_cast<std::size_t>(kRows));
    const int unanswered = static_cast<int>(sent.size()); // the last one sent
    EXPECT_EQ(sent.back(), "SW " + std::to_string(unanswered) + ",60");
    ASSERT_EQ(f.run.prompt.boxes.size(), 1U) << f.run.prompt.boxes.back().message;
    EXPECT_EQ(f.run.prompt.boxes[0].title, "Routes Not Taken");
    EXPECT_EQ(f.run.prompt.boxes[0].message,
              "The frame did not answer the switch of output " + std::to_string(unanswered) +
                  ", so its route is not known; nothing after it was sent.\rTaken: 1-" +
                  std::to_string(unanswered - 1) +
                  "\rNot taken: " + std::to_string(unanswered + 1) + "-" + std::to_string(kRows));
    for (int row = 1; row < unanswered; ++row) {
        EXPECT_EQ(f.grid().text(2, row), "60") << row;
        EXPECT_EQ(xy->core().mark(60, row), CrosspointMark::Routed) << row;
    }
    EXPECT_EQ(xy->core().mark(60, unanswered + 1), CrosspointMark::Pending);

    // The frame answers again: nothing of the rest goes out by itself, nor a read after.
    const std::size_t quiet = f.run.commandLog().size();
    QTest::qWait(2 * tessivar::frmSwitch::kStatusAfterDelay);
    f.run.sync();
    EXPECT_EQ(f.run.commandLog().size(), quiet);
    EXPECT_EQ(f.run.prompt.boxes.size(), 1U);
    EXPECT_EQ(f.run.answer("SS " + std::to_string(unanswered + 1)).find("Input: 60"),
              std::string::npos);
}

TEST(SwitchPanelWindow, TypedPatternFieldsDriveAllCallAndTheLeaveCheck) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    f.window->txtStartInput->clear();
    QTest::keyClicks(f.window->txtStartInput, "7");
    f.window->txtBlockSize->clear();
    QTest::keyClicks(f.window->txtBlockSize, "3");
    f.window->chkGetStatusAfter->setChecked(true);
    f.received("SW");
    f.window->cmdAllCall->click();
    // The panel waits for the frame to make the routes before it reads them, on a timer.
    EXPECT_TRUE(f.window->panel().busy());
    f.waitForFrame();
    EXPECT_EQ(f.received("SW"), (Texts{"SW 1,7", "SW 2,7", "SW 3,7"}));
    EXPECT_EQ(f.grid().text(2, 3), "7"); // read back after the wait

    f.clickAndWait(f.window->cmdAllCallDec);
    EXPECT_EQ(f.window->txtStartInput->text(), QStringLiteral("6"));

    f.window->txtBlockSize->clear();
    QTest::keyClicks(f.window->txtBlockSize, "0");
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(f.window->txtBlockSize, &popup);
    EXPECT_TRUE(f.run.prompt.boxes.empty());
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f.window->txtBlockSize, &tab);
    EXPECT_EQ(f.run.prompt.messages(), (Texts{"0 Is not a valid block size!"}));
}

// A click on the "Scratch" header selects every output: Take Selected then asks before it
// switches any of them, and No sends nothing.
TEST(SwitchPanelWindow, TakeSelectedAfterAClickOnTheScratchHeaderAsksFirst) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    f.grid().operatorEdit(3, 2, "12");
    f.grid().operatorEdit(3, 9, "30");
    QHeaderView* header = f.window->grdStatus->horizontalHeader();
    const int scratch = kColScratch - 1;
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(scratch) + header->sectionSize(scratch) / 2,
               header->height() / 2));
    ASSERT_TRUE(wholeColumnsSelected(f.grid()));
    f.received("SW");
    f.clickAndWait(f.window->cmdTakeSelected);
    EXPECT_TRUE(f.received("SW").empty());
    EXPECT_EQ(f.run.prompt.messages(), (Texts{"Take all 2 outputs?"}));
    f.run.prompt.answers = {PromptAnswer::Yes};
    f.clickAndWait(f.window->cmdTakeSelected);
    EXPECT_EQ(f.received("SW"), (Texts{"SW 2,12", "SW 9,30"}));
}

// The protected outputs stored for the frame are in force from the connection on, also when
// the frame is reached another way than before: the console asks which stored frame it is,
// links the path, and the switching windows say whose protection is in force.
TEST(SwitchPanelWindow, TheStoredProtectionOfTheFrameReachedIsInForceAndNamed) {
    struct Case {
        const char* name;
        const char* storedUnder;
        std::deque<int> picks;
        std::size_t questions;
        bool isProtected;
        const char* inForce;
    } cases[] = {
        {"its own address",
         "127.0.0.1",
         {},
         0,
         true,
         "Protection in force: 127.0.0.1 (2 outputs protected)"},
        {"reached before over serial, the same frame",
         "COM7",
         {0},
         1,
         true,
         "Protection in force: COM7 (2 outputs protected), reached through 127.0.0.1"},
        {"reached before over serial, another frame",
         "COM7",
         {-1},
         1,
         false,
         "Protection in force: 127.0.0.1 (no outputs protected)"},
    };
    for (const Case& c : cases) {
        RunningConsole run(demoFrame());
        run.store.write("Protected", c.storedUnder, "3-4");
        run.prompt.picks = c.picks;
        ASSERT_TRUE(run.start()) << c.name;
        ASSERT_EQ(run.prompt.boxes.size(), c.questions) << c.name;
        if (c.questions > 0) {
            EXPECT_EQ(run.prompt.boxes[0].title, "Which Frame?");
            EXPECT_EQ(run.prompt.boxes[0].choices, (Texts{"COM7: 2 protected outputs"}));
        }
        EXPECT_EQ(run.console->routing().protection().isProtected(3), c.isProtected) << c.name;
        ASSERT_TRUE(run.console->openNodeByText("Router/Switch Status"));
        auto* panel =
            qobject_cast<ui::frmSwitch*>(run.console->main().IsLoaded("frmSwitch", "")->widget());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->lblProtection->text().toStdString(), c.inForce) << c.name;
        ASSERT_TRUE(run.console->openNodeByText("XY Crosspoints"));
        auto* xy = qobject_cast<ui::frmXYCrosspoints*>(
            run.console->main().IsLoaded("frmXYCrosspoints", "")->widget());
        ASSERT_NE(xy, nullptr);
        EXPECT_EQ(xy->lblProtection->text().toStdString(), c.inForce) << c.name;
        // A Take All leaves the protected outputs alone.
        panel->panel().grdStatus().operatorEdit(kColScratch, 3, "9");
        panel->cmdTakeAll->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->panel().busy(); }));
        run.sync();
        EXPECT_EQ(run.answer("SS 3").find("Input: 9") == std::string::npos, c.isProtected)
            << c.name;
    }
}

// The screenshot job presses its buttons one after another, each once what the one before
// asked of the frame has come back: Move Status copies every status Get Status read, however
// long the read takes.
TEST(SwitchPanelWindow, TheScreenshotJobMovesTheStatusOnceGetStatusIsBack) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    testing::TempDir folder;
    const std::string picture = folder.file("switch-panel.png");
    f.slowReplies(20); // 128 outputs: well over the job's pause between two steps
    ui::scheduleScreenshot(*f.run.console, QString::fromStdString(picture),
                           {QStringLiteral("cmdGetStatus"), QStringLiteral("cmdMoveStatus")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(picture); }, 60000));
    f.slowReplies(0);
    EXPECT_EQ(f.grid().text(kColScratch, 3), "17");
    EXPECT_EQ(f.grid().text(kColScratch, 128), "128");
}

// A Clear All or Clear Selected at the wrong moment is taken back by Ctrl+Z or the grid's
// popup menu.
TEST(SwitchPanelWindow, AClearIsUndoneByCtrlZOrThePopupMenu) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    f.grid().operatorEdit(3, 2, "12");
    f.grid().operatorEdit(3, 7, "40");
    EXPECT_FALSE(f.window->mnuUndoClear->isEnabled());
    f.window->cmdClearAll->click();
    EXPECT_EQ(f.grid().text(3, 2), "");
    EXPECT_TRUE(f.window->mnuUndoClear->isEnabled());
    QMainWindow& main = f.run.console->main();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    f.window->grdStatus->setFocus();
    QTest::keyClick(f.window->grdStatus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.grid().text(3, 2), "12");
    EXPECT_EQ(f.grid().text(3, 7), "40");
    EXPECT_FALSE(f.window->mnuUndoClear->isEnabled());

    f.grid().operatorSelect({{3, 7, 3, 7}}, 3, 7);
    f.window->cmdClearSelected->click();
    EXPECT_EQ(f.grid().text(3, 7), "");
    f.window->mnuUndoClear->trigger();
    EXPECT_EQ(f.grid().text(3, 7), "40");
}

// Answers the next file dialog with a name, after checking how it was set up.
void answerFileDialog(PanelFixture& f, const QString& name, QString* folderSeen,
                      QString* offered = nullptr) {
    QTimer::singleShot(0, f.window, [name, folderSeen, offered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("Scratchpad Files (*.spd)"),
                                                      QStringLiteral("All Files (*)")}));
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        *folderSeen = dialog->directory().absolutePath();
        if (offered)
            *offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->selectFile(name);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST(SwitchPanelWindow, SaveClearAndLoadThroughTheDialogsRestoreTheScratchpad) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    testing::TempDir folder;
    // The first dialog opens in the documents folder, offering a name that says what and when.
    f.run.console->context().userFolders = {folder.path().string(), "/"};
    const std::string path = folder.file("preset.spd");
    f.grid().operatorEdit(3, 2, "12");
    f.grid().operatorEdit(3, 128, "1");
    f.grid().operatorToggle(4, 5);

    QString folderSeen;
    QString offered;
    answerFileDialog(f, QString::fromStdString(path), &folderSeen, &offered);
    f.window->cmdSave->click();
    EXPECT_EQ(folderSeen.toStdString(), folder.path().string());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^scratchpad-\\d{4}-\\d\\d-\\d\\d-\\d{4}\\.spd$"))
                    .match(offered)
                    .hasMatch())
        << offered.toStdString();
    ASSERT_EQ(f.run.files.files.count(path), 1U);
    const std::string saved = f.run.files.files[path];
    EXPECT_EQ(saved.rfind("#Scratchpad File for ZVK utility,  created: ", 0), 0U);
    EXPECT_NE(saved.find("\r\nSYN,2,0\r\nSWX,2,12,1\r\n"), std::string::npos);

    f.window->cmdClearAll->click();
    EXPECT_EQ(f.grid().text(3, 2), "");
    // The open dialog looks for the file on disk; the console reads it from its file system.
    std::ofstream(path, std::ios::binary) << saved;
    answerFileDialog(f, QString::fromStdString(path), &folderSeen);
    f.window->cmdLoad->click();
    EXPECT_EQ(f.grid().text(3, 2), "12");
    EXPECT_EQ(f.grid().text(3, 128), "1");
    EXPECT_EQ(f.grid().text(4, 5), "1");

    // Saving onto it again asks, and No leaves it alone.
    f.run.prompt.answers = {PromptAnswer::No};
    f.grid().operatorEdit(3, 2, "99");
    answerFileDialog(f, QString::fromStdString(path), &folderSeen);
    f.window->cmdSave->click();
    ASSERT_EQ(f.run.prompt.boxes.size(), 1U);
    EXPECT_EQ(f.run.prompt.boxes[0].title, "Preset Save");
    EXPECT_EQ(f.run.files.files[path], saved);
}

// A scratchpad saved under a name without an extension is listed under "All Files" and
// loads.
TEST(SwitchPanelWindow, AScratchpadSavedWithoutAnExtensionIsListedAndLoads) {
    PanelFixture f;
    ASSERT_NE(f.window, nullptr);
    testing::TempDir folder;
    f.run.store.write("Folders", "Scratchpad", folder.path().string());
    const std::string path = folder.file("preset");
    const std::string text = "#Scratchpad File\r\nSYN,1,0\r\nSWX,1,9,1\r\n";
    std::ofstream(path, std::ios::binary) << text;
    std::ofstream(folder.file("other.spd"), std::ios::binary) << text;
    f.run.files.files[path] = text;

    std::unique_ptr<QFileDialog> dialog(f.window->fileDialog(false));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    dialog->show();
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    const auto listed = [list] {
        QStringList names;
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
            names << model->index(row, 0, list->rootIndex()).data().toString();
        return names;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed().contains(QStringLiteral("other.spd")); }));
    EXPECT_TRUE(listed().contains(QStringLiteral("preset"))) << listed().join(' ').toStdString();
    dialog->hide();

    QString folderSeen;
    answerFileDialog(f, QString::fromStdString(path), &folderSeen);
    f.window->cmdLoad->click();
    EXPECT_EQ(f.grid().text(3, 1), "9");
}

} // namespace
} // namespace tessivar
