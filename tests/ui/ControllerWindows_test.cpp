// The frame controller status and output monitor windows in the running console against the
// simulated demo frame: what they show, what they send and how they follow the simulator's
// fault drills.

#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"
#include "ui/RunningConsole.h"
#include "ui/controls/Indicators.h"
#include "ui/controls/ValueBox.h"
#include "ui/views/frmFCStatus.h"
#include "ui/views/frmOutMonitor.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

// Opens the window and waits for what it asked the frame when it opened.
template <typename Window> Window* openWindow(RunningConsole& run, const std::string& node) {
    if (!run.console->openNodeByText(node))
        return nullptr;
    run.sync();
    QMdiSubWindow* sub = run.console->main().area()->activeSubWindow();
    return sub ? qobject_cast<Window*>(sub->widget()) : nullptr;
}

// Once the engine has done what it was asked.
std::vector<std::string> commandsSince(RunningConsole& run, std::size_t from) {
    // A click may take two trips to the frame: a read, then what the operator chose from it.
    run.sync();
    run.sync();
    std::vector<std::string> out;
    const auto log = run.commandLog();
    for (std::size_t i = from; i < log.size(); ++i)
        out.push_back(log[i].command);
    return out;
}

std::string text(const QLabel* box) {
    return box->text().toStdString();
}

// Clicks a monitor list's item as the operator does; false when the list has no such item.
bool clickOutput(QListWidget* list, const QString& output) {
    const auto items = list->findItems(output, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    list->scrollToItem(items.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items.front()).center());
    return true;
}

// One full rotation of the window's six steps, each answered before the next.
void rotate(RunningConsole& run, ui::frmFCStatus* w) {
    for (int i = 0; i < tessivar::frmFCStatus::kSteps; ++i) {
        w->tick();
        run.sync();
    }
}

TEST(FrameControllerStatusWindow, ShowsTheControllerAndFollowsAlarmAndSyncDrills) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    auto* w = openWindow<ui::frmFCStatus>(run, "Frame Controller Status");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Frame Controller Status");
    EXPECT_EQ(text(w->lblMode), "ACTIVE");
    EXPECT_EQ(text(w->lblIPAddr), "10.20.30.40");
    EXPECT_EQ(text(w->lblSubMask), "255.255.0.0");
    EXPECT_EQ(text(w->lblMACAddr), "00:0B:5E:2A:41:07");
    EXPECT_EQ(text(w->lblFPGA), "3.07");
    EXPECT_EQ(w->VIndicatorTemp->value(), 41);
    EXPECT_EQ(w->fpListOvertemp->cell(0, 0), "OUT 3 temperature 78C");
    EXPECT_EQ(w->fpListPower->cell(0, 0), "No Power Alarms");
    EXPECT_EQ(w->fpListFan->cell(0, 0), "PWR 4 fan 2 stopped");
    EXPECT_EQ(w->LEDPower->colour(), kGreen);
    EXPECT_EQ(w->lblSync2->palette().color(QPalette::WindowText), QColor(Qt::black));

    ASSERT_EQ(run.drill("alarm raise power PWR 2 output low"), "OK");
    ASSERT_EQ(run.drill("sync 1 BAD"), "OK");
    rotate(run, w);
    EXPECT_EQ(w->fpListPower->cell(0, 0), "PWR 2 output low");
    EXPECT_EQ(w->LEDPower->colour(), kRed);
    EXPECT_EQ(w->fpListOvertemp->cell(0, 0), "OUT 3 temperature 78C");
    EXPECT_EQ(w->fpListFan->cell(0, 0), "PWR 4 fan 2 stopped");
    EXPECT_EQ(text(w->lblSync1), "SYNC 1 BAD");
    EXPECT_EQ(w->lblSync1->palette().color(QPalette::WindowText), QColor(Qt::red));

    ASSERT_EQ(run.drill("alarm clear"), "OK");
    rotate(run, w);
    EXPECT_EQ(w->fpListPower->cell(0, 0), "No Power Alarms");
    EXPECT_EQ(w->fpListFan->cell(0, 0), "No Fan Alarms");
    for (ui::LedIndicator* led : {w->LEDOverTemp, w->LEDPower, w->LEDFan})
        EXPECT_EQ(led->colour(), kGreen);
}

// The controller answers the alarm query with nothing: the lists keep what they showed,
// greyed and marked as not current, until an answer comes again.
TEST(FrameControllerStatusWindow, AnUnansweredAlarmQueryKeepsTheListsMarkedNotCurrent) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    auto* w = openWindow<ui::frmFCStatus>(run, "Frame Controller Status");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->lblAlarmsStale->isVisibleTo(w));
    ASSERT_EQ(run.drill("alarm clear"), "OK");
    ASSERT_EQ(run.drill("mute AL on"), "OK");
    rotate(run, w);
    EXPECT_TRUE(w->lblAlarmsStale->isVisibleTo(w));
    EXPECT_FALSE(w->fpListFan->isEnabled());
    EXPECT_EQ(w->fpListOvertemp->cell(0, 0), "OUT 3 temperature 78C");
    EXPECT_EQ(w->fpListFan->cell(0, 0), "PWR 4 fan 2 stopped");
    EXPECT_EQ(w->LEDFan->colour(), kRed);

    ASSERT_EQ(run.drill("mute AL off"), "OK");
    rotate(run, w);
    EXPECT_FALSE(w->lblAlarmsStale->isVisibleTo(w));
    EXPECT_TRUE(w->fpListFan->isEnabled());
    EXPECT_EQ(w->fpListFan->cell(0, 0), "No Fan Alarms");
    EXPECT_EQ(w->LEDFan->colour(), kGreen);
}

TEST(ControllerWindows, OneInstanceEachAndOnlyTheActiveOneRefreshes) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    auto* status = openWindow<ui::frmFCStatus>(run, "Frame Controller Status");
    auto* monitor = openWindow<ui::frmOutMonitor>(run, "Output Monitor");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->tmrUpdate.isActive());
    EXPECT_FALSE(status->tmrUpdate.isActive());

    EXPECT_EQ(openWindow<ui::frmFCStatus>(run, "Frame Controller Status"), status);
    EXPECT_TRUE(status->tmrUpdate.isActive());
    EXPECT_FALSE(monitor->tmrUpdate.isActive());
    EXPECT_EQ(status->tmrUpdate.interval(), run.console->inventory().pollInterval());
    EXPECT_EQ(run.console->main().area()->subWindowList().size(), 2);

    // Another panel moves monitor 2 meanwhile: coming back to the front, the output monitor
    // window selects that output and takes it again.
    ASSERT_EQ(run.drill("monitor 2 5"), "OK");
    const std::size_t before = run.commandLog().size();
    EXPECT_EQ(openWindow<ui::frmOutMonitor>(run, "Output Monitor"), monitor);
    EXPECT_EQ(commandsSince(run, before), (std::vector<std::string>{"SS 1,M", "SW 1,1,M", "SS 1",
                                                                    "SS 2,M", "SW 2,5,M", "SS 5"}));
    ASSERT_NE(monitor->lstOutputs2->currentItem(), nullptr);
    EXPECT_EQ(monitor->lstOutputs2->currentItem()->text(), "5");
    EXPECT_TRUE(monitor->tmrUpdate.isActive());
    EXPECT_FALSE(status->tmrUpdate.isActive());
}

TEST(OutputMonitorWindow, TakesTheFramesMonitorsAndRoutesAChosenOutput) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    const std::size_t before = run.commandLog().size();
    auto* w = openWindow<ui::frmOutMonitor>(run, "Output Monitor");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Output Monitor");
    // Opening activates it: the demo frame's monitors watch outputs 1 and 40.
    EXPECT_EQ(
        commandsSince(run, before),
        (std::vector<std::string>{"SS 1,M", "SW 1,1,M", "SS 1", "SS 2,M", "SW 2,40,M", "SS 40"}));
    ASSERT_NE(w->lstOutputs2->currentItem(), nullptr);
    EXPECT_EQ(w->lstOutputs2->currentItem()->text(), "40");
    EXPECT_EQ(text(w->lblOutCard[1]), "3");
    EXPECT_EQ(text(w->lblInput[1]), "40");
    EXPECT_EQ(text(w->lblV1), "+3.3V");
    EXPECT_EQ(text(w->lblV3), "+28.0V");
    EXPECT_EQ(text(w->lblErrors), "0");

    // The operator moves monitor 1 to output 33.
    const std::size_t beforeTake = run.commandLog().size();
    ASSERT_TRUE(clickOutput(w->lstOutputs1, "33"));
    EXPECT_EQ(commandsSince(run, beforeTake), (std::vector<std::string>{"SW 1,33,M", "SS 33"}));
    EXPECT_NE(run.ask("SS 1,M").find("Input: 33"), std::string::npos);
    EXPECT_EQ(text(w->lblOutCard[0]), "3");
    EXPECT_EQ(text(w->lblInput[0]), "33");
    EXPECT_EQ(text(w->lblInpCard[0]), "3");
    EXPECT_EQ(text(w->lblSigPresent[0]), "YES");
    EXPECT_EQ(text(w->lblMatCard[0]), "1");
    EXPECT_EQ(text(w->lblOutCard[1]), "3"); // monitor 2 unchanged
    EXPECT_EQ(text(w->lblInput[1]), "40");

    // The route changes behind the window's back; the next tick shows it.
    run.ask("SW 33,7");
    w->tick();
    run.sync();
    EXPECT_EQ(text(w->lblInput[0]), "7");
    EXPECT_EQ(text(w->lblInpCard[0]), "1");
}

// Reaching a monitor list from the keyboard switches nothing: Tab into a list, whose first
// row then becomes current, and the arrows through it send no command. Enter or Space on an
// item takes that output, as a click does, and a refresh leaves the cursor where the
// arrows put it.
TEST(OutputMonitorWindow, OnlyEnterSpaceOrAClickTakeAnOutputNeverTheFocus) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    // Output card 3 is gone when the window opens, so monitor 2's output 40 is in neither
    // list and monitor 2's list starts without a current row.
    ASSERT_EQ(run.drill("offline output 3"), "OK");
    ASSERT_TRUE(run.tickUntil([&] {
        const clsQuorvelBoard* card = run.console->inventory().outputCard(3);
        return card && !card->isBoardValid();
    }));
    auto* w = openWindow<ui::frmOutMonitor>(run, "Output Monitor");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lstOutputs2->currentRow(), -1);
    ASSERT_EQ(w->lstOutputs1->currentRow(), 0); // monitor 1 watches output 1
    QWidget* top = w->window();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    w->lstOutputs1->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), w->lstOutputs1);
    const std::size_t beforeTab = run.commandLog().size();
    QTest::keyClick(w->lstOutputs1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->lstOutputs2);
    EXPECT_EQ(w->lstOutputs2->currentRow(), 0);
    EXPECT_EQ(commandsSince(run, beforeTab), std::vector<std::string>{});

    const auto key = [](QListWidget* list, Qt::Key k) {
        return [list, k] { QTest::keyClick(list, k); };
    };
    const struct {
        const char* step;
        std::function<void()> act;
        std::vector<std::string> sent;
    } steps[] = {
        {"Down", key(w->lstOutputs2, Qt::Key_Down), {}},
        {"Down again", key(w->lstOutputs2, Qt::Key_Down), {}},
        {"Enter", key(w->lstOutputs2, Qt::Key_Return), {"SW 2,3,M", "SS 3"}},
        {"Down", key(w->lstOutputs2, Qt::Key_Down), {}},
        {"Space", key(w->lstOutputs2, Qt::Key_Space), {"SW 2,4,M", "SS 4"}},
        {"Enter on the keypad", key(w->lstOutputs2, Qt::Key_Enter), {"SW 2,4,M", "SS 4"}},
        {"Down in monitor 1's list", key(w->lstOutputs1, Qt::Key_Down), {}},
        {"a click in monitor 1's list",
         [w] { ASSERT_TRUE(clickOutput(w->lstOutputs1, "17")); },
         {"SW 1,17,M", "SS 17"}},
    };
    for (const auto& s : steps) {
        const std::size_t before = run.commandLog().size();
        s.act();
        EXPECT_EQ(commandsSince(run, before), s.sent) << s.step;
    }
    EXPECT_EQ(QApplication::focusWidget(), w->lstOutputs1);
    EXPECT_EQ(w->lstOutputs2->currentItem()->text(), "4");
    EXPECT_NE(run.ask("SS 2,M").find("Input: 4"), std::string::npos);

    QTest::keyClick(w->lstOutputs1, Qt::Key_Down);
    w->tick();
    run.sync();
    EXPECT_EQ(w->lstOutputs1->currentItem()->text(), "18");
    EXPECT_NE(run.ask("SS 1,M").find("Input: 17"), std::string::npos);
}

TEST(OutputMonitorWindow, ClearErrorsAndPowerReachTheMonitorCard) {
    RunningConsole run(demoFrame());
    ASSERT_TRUE(run.start());
    auto* w = openWindow<ui::frmOutMonitor>(run, "Output Monitor");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(run.drill("errors power 17 5"), "OK");
    std::size_t before = run.commandLog().size();
    w->btnClearErrors->click();
    EXPECT_EQ(commandsSince(run, before), std::vector<std::string>{"CL P,17"});
    EXPECT_NE(run.ask("SB 17").find("Total Errors = 0\r\n"), std::string::npos);

    before = run.commandLog().size();
    run.prompt.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    w->btnPower->click();
    EXPECT_EQ(commandsSince(run, before), (std::vector<std::string>{"PM S,17", "PM S,17,OFF"}));
    EXPECT_EQ(run.prompt.messages().back(), "YOU ARE ABOUT TO TURN THIS CARD OFF!  ARE YOU SURE?");
    EXPECT_NE(run.ask("PM S,17").find("Power OFF"), std::string::npos);
}

} // namespace
} // namespace tessivar
