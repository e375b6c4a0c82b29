/*
 * Tests the XY crosspoints view alongside the switch panel, command line, port names, output
 * monitor and output card windows, all driven against the simulated demo frame. Each test builds a
 * ConsoleFixture, which starts the console and opens windows through their tree nodes. It reads
 * the simulator's command log for the "SW" commands a window sent, and asks the frame directly
 * with "SS" to check a route. Waits go through the shared routing state's busy flag, so a click's
 * read-back is in before anything is checked. Drill commands reshape the frame or slow its answers
 * to stage races with closing windows.
 */
#include "ui/RunningConsole.h"
#include "ui/controls/Indicators.h"
#include "ui/controls/SpreadGrid.h"
#include "ui/link/frmCmdScreen.h"
#include "ui/switching/CrosspointView.h"
#include "ui/switching/frmPortNames.h"
#include "ui/switching/frmSwitch.h"
#include "ui/switching/frmXYCrosspoints.h"
#include "ui/views/frmOutMonitor.h"
#include "ui/views/frmOutputCard.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;
using Texts = std::vector<std::string>;

// The console on the demo frame (128 inputs, 128 outputs; output 3 carries input 17).
struct ConsoleFixture {
    // EXPECT rather than ASSERT: a failed start is reported, but the constructor cannot abort the
    // test, so later ASSERTs on the opened windows catch it.
    ConsoleFixture() : run(demoFrame()) { EXPECT_TRUE(run.start()); }

    // Opens the tree node by its text, then finds the loaded MDI child by its kind name. It yields
    // null if nothing of that kind is loaded or its widget is not a Window, because qobject_cast
    // fails on a mismatched type.
    template <typename Window> Window* open(const std::string& text, const char* kind) {
        EXPECT_TRUE(run.console->openNodeByText(text)) << text;
        QMdiSubWindow* sub = run.console->main().IsLoaded(kind, "");
        return sub ? qobject_cast<Window*>(sub->widget()) : nullptr;
    }
    ui::frmXYCrosspoints* openView() {
        return open<ui::frmXYCrosspoints>("XY Crosspoints", "frmXYCrosspoints");
    }
    ui::frmSwitch* openPanel() { return open<ui::frmSwitch>("Router/Switch Status", "frmSwitch"); }

    // The switch commands the simulator received since the last call.
    Texts switches() {
        Texts found;
        // Only entries past `seen` are scanned, so a call whose result is thrown away, like
        // f.switches() before a take, just moves the mark past earlier traffic.
        const auto log = run.commandLog();
        // rfind with position 0 is a prefix test, so reads such as "SS 3" and a lowercase "sw" are
        // both left out.
        for (std::size_t i = seen; i < log.size(); ++i)
            if (log[i].command.rfind("SW ", 0) == 0)
                found.push_back(log[i].command);
        seen = log.size();
        return found;
    }
    // The input the simulated frame routes to an output.
    std::string routeOf(int output) { return run.answer("SS " + std::to_string(output)); }

    // Clicks and waits until what the click asked of the frame has come back (a take's
    // read-back included).
    void clickAndWait(QAbstractButton* button) {
        button->click();
        waitForFrame();
    }
    void waitForFrame() {
        // The shared_ptr copy keeps the routing state alive for the whole wait, even if the window
        // that started the work closes meanwhile. The wait gives up after 60 seconds, and the sync
        // then drains the console's queued work.
        const std::shared_ptr<RoutingState> state = run.console->routing().routing();
        EXPECT_TRUE(QTest::qWaitFor([&state] { return !state->busy(); }, 60000));
        run.sync();
    }
    // Waits until a closed window has gone.
    template <typename Window> bool gone(const QPointer<Window>& window) {
        // Closed subwindows are freed through deferred deletion, so each poll flushes
        // DeferredDelete events. The QPointer turns null once the object is destroyed; qWaitFor's
        // default timeout of five seconds applies.
        return QTest::qWaitFor([&window] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        });
    }

    RunningConsole run;
    std::size_t seen = 0;
};

// Arguments are input then output, the order mark() and cellRect() take. The cell is scrolled into
// view first so its centre lies inside the viewport when clicked.
void clickCrosspoint(ui::CrosspointView& view, int input, int output,
                     Qt::MouseButton button = Qt::LeftButton) {
    view.ensureVisible(input, output);
    QTest::mouseClick(view.viewport(), button, {}, view.cellRect(input, output).center());
}

TEST(XYCrosspointsWindow, OpensFromItsTreeNodeAndLightsTheFramesRoutes) {
    ConsoleFixture f;
    ui::frmXYCrosspoints* w = f.openView();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("XY Crosspoints"));
    // MatrixRange lists the demo frame's full 1 to 128 inputs and outputs.
    EXPECT_EQ(w->core().range(), (MatrixRange{1, 128, 1, 128}));
    f.clickAndWait(w->cmdGetStatus);
    // rowMarks is indexed by output and reports the routed input, while mark() takes (input,
    // output).
    EXPECT_EQ(w->core().rowMarks(3).routed, std::optional<std::int16_t>(17));
    EXPECT_EQ(w->core().rowMarks(100).routed, std::optional<std::int16_t>(3));
    EXPECT_EQ(w->core().mark(128, 4), CrosspointMark::Routed);
    EXPECT_FALSE(w->fraProgress->isVisibleTo(w));
    EXPECT_FALSE(w->cmdTake->isEnabled()); // nothing pending

    // The view maps its cells to crosspoints at every zoom.
    ui::CrosspointView& view = *w->grdCrosspoints;
    // The cellRect to crosspointAt round trip is checked at the smallest, a middle and the largest
    // cell size, with the target scrolled into view each time.
    for (int cell : {ui::CrosspointView::kMinCell, 9, ui::CrosspointView::kMaxCell}) {
        view.setCellSize(cell);
        view.ensureVisible(77, 90);
        const auto at = view.crosspointAt(view.cellRect(77, 90).center());
        ASSERT_TRUE(at) << cell;
        EXPECT_EQ(*at, (ui::CrosspointView::Crosspoint{77, 90})) << cell;
    }
    // An oversized request is clamped to kMaxCell rather than taken as given.
    view.setCellSize(1000);
    EXPECT_EQ(view.cellSize(), ui::CrosspointView::kMaxCell);
}

TEST(XYCrosspointsWindow, AClickedCrosspointTakenChangesTheFramesRoute) {
    ConsoleFixture f;
    ui::frmXYCrosspoints* w = f.openView();
    ASSERT_NE(w, nullptr);
    f.clickAndWait(w->cmdGetStatus);
    clickCrosspoint(*w->grdCrosspoints, 20, 7);
    // A click only places the crosspoint as Pending and enables Take. Nothing goes to the frame
    // until Take.
    EXPECT_EQ(w->core().mark(20, 7), CrosspointMark::Pending);
    EXPECT_EQ(w->lblPending->text(), QStringLiteral("1 route pending"));
    EXPECT_TRUE(w->cmdTake->isEnabled());
    f.switches();
    f.clickAndWait(w->cmdTake);
    // Take sends output first, then input: crosspoint (20, 7) becomes "SW 7,20".
    EXPECT_EQ(f.switches(), (Texts{"SW 7,20"}));
    EXPECT_NE(f.routeOf(7).find("Input: 20"), std::string::npos);
    // Read back: the crosspoint is lit and nothing waits any more.
    EXPECT_EQ(w->core().mark(20, 7), CrosspointMark::Routed);
    // The counter text uses the plural for zero.
    EXPECT_EQ(w->lblPending->text(), QStringLiteral("0 routes pending"));
}

// Another panel moved output 3 after the view read it: the view still shows the old input
// lit, and a click on it is the operator's choice, sent as such.
TEST(XYCrosspointsWindow, ARouteClickedOverAStatusSwitchedElsewhereSinceIsTaken) {
    ConsoleFixture f;
    ui::frmXYCrosspoints* w = f.openView();
    ASSERT_NE(w, nullptr);
    f.clickAndWait(w->cmdGetStatus);
    ASSERT_EQ(w->core().mark(17, 3), CrosspointMark::Routed);
    // The frame moves output 3 to input 40 behind the view's back. The view still lights 17, and
    // the click below places it as Pending instead of treating it as already routed.
    ASSERT_EQ(f.run.drill("route 3 40"), "OK");
    clickCrosspoint(*w->grdCrosspoints, 17, 3);
    EXPECT_EQ(w->core().mark(17, 3), CrosspointMark::Pending);
    f.switches();
    f.clickAndWait(w->cmdTake);
    EXPECT_EQ(f.switches(), (Texts{"SW 3,17"}));
    EXPECT_NE(f.routeOf(3).find("Input: 17"), std::string::npos);
}

TEST(XYCrosspointsWindow, ImportedNamesAppearBesideTheNumbersInEveryWindow) {
    ConsoleFixture f;
    auto* names = f.open<ui::frmPortNames>("Input and Output Names", "frmPortNames");
    ASSERT_NE(names, nullptr);
    // inputs.csv has a header row, CRLF endings and a quoted name containing a comma. outputs.csv
    // has no header and LF endings. bad.csv's second line names input 200, past the frame's 128.
    f.run.files.files["/csv/inputs.csv"] = "number,name\r\n17,\"VTR, A\"\r\n5,CAM 5\r\n";
    f.run.files.files["/csv/outputs.csv"] = "3,MON WALL 2\n";
    f.run.files.files["/csv/bad.csv"] = "1,CAM 1\n200,Too far\n";
    names->core().importCsv(PortKind::Input, "/csv/bad.csv");
    ASSERT_EQ(f.run.prompt.boxes.size(), 1U);
    EXPECT_EQ(f.run.prompt.boxes[0].message,
              "The input names were not imported.\rLine 2: input 200 is outside 1 to 128");
    EXPECT_FALSE(f.run.console->routing().names().any());
    names->core().importCsv(PortKind::Input, "/csv/inputs.csv");
    names->core().importCsv(PortKind::Output, "/csv/outputs.csv");

    // The table: sortable by name, filtered by number or name.
    ui::frmPortNames::Page& inputs = names->pages[0];
    const QAbstractItemModel* table = inputs.grdNames->model();
    inputs.txtFilter->setText(QStringLiteral("vtr"));
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->index(0, 0).data().toInt(), 17);
    inputs.txtFilter->setText(QStringLiteral("17"));
    // The number filter matches as a substring, so "17" also keeps 117.
    EXPECT_EQ(table->rowCount(), 2); // 17 and 117
    inputs.txtFilter->clear();
    // Descending by the name column puts "VTR, A" above "CAM 5".
    inputs.grdNames->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(table->index(0, 1).data().toString(), QStringLiteral("VTR, A"));

    ui::frmSwitch* panel = f.openPanel();
    ASSERT_NE(panel, nullptr);
    f.clickAndWait(panel->cmdGetStatus);
    const QAbstractItemModel* grid = panel->grdStatus->model();
    EXPECT_EQ(grid->index(2, 0).data().toString(), QStringLiteral("3  MON WALL 2"));
    EXPECT_EQ(grid->index(2, 1).data().toString(), QStringLiteral("17  VTR, A"));
    EXPECT_EQ(grid->index(2, 1).data(Qt::EditRole).toString(), QStringLiteral("17"));

    ui::frmXYCrosspoints* xy = f.openView();
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->core().tooltip(17, 3), "17 VTR, A \u2192 3 MON WALL 2\nrouted");
    // The row header is widened to fit an imported output name, not just its number.
    EXPECT_GT(xy->grdCrosspoints->headerWidth(),
              xy->grdCrosspoints->fontMetrics().horizontalAdvance(QStringLiteral("3 MON WALL")));

    auto* monitor = f.open<ui::frmOutMonitor>("Output Monitor", "frmOutMonitor");
    ASSERT_NE(monitor, nullptr);
    // List index 2 is output 3 and uses a single space; output 4 has no name and shows its number
    // alone.
    EXPECT_EQ(monitor->lstOutputs1->item(2)->text(), QStringLiteral("3 MON WALL 2"));
    EXPECT_EQ(monitor->lstOutputs2->item(3)->text(), QStringLiteral("4"));

    auto* card = f.open<ui::frmOutputCard>("Output 1", "frmOutputCard");
    ASSERT_NE(card, nullptr);
    // Each tick is one refresh of the card. The sync lets the route reads it asked for come back
    // before the cell is read.
    card->tick();
    f.run.sync(); // the routed inputs it asked for are in
    EXPECT_EQ(card->fpListOutCardSigLock->item(2, 3)->text(), QStringLiteral("17 VTR, A"));

    // A rename in the table reaches the open windows at once.
    names->core().rename(PortKind::Output, 3, "PGM");
    EXPECT_EQ(grid->index(2, 0).data().toString(), QStringLiteral("3  PGM"));
    EXPECT_EQ(monitor->lstOutputs1->item(2)->text(), QStringLiteral("3 PGM"));
}

TEST(XYCrosspointsWindow, AProtectedOutputIsLeftAloneByTakeAllAndADiagonalAndTheOperatorTold) {
    ConsoleFixture f;
    ui::frmSwitch* panel = f.openPanel();
    ASSERT_NE(panel, nullptr);
    SpreadGrid& grid = panel->panel().grdStatus();
    // Selecting output 3's row, then Protect, marks it in the shared protection set and colours
    // the panel row.
    grid.operatorSelect({{-1, 3, -1, 3}}, 1, 3);
    panel->cmdProtect->click();
    EXPECT_TRUE(f.run.console->routing().protection().isProtected(3));
    EXPECT_EQ(grid.rowColour(3), std::optional<Colour>(kProtectedColour));
    // All five scratch cells ask for input 9, so Take All's four commands show exactly which
    // output was skipped.
    for (int row = 1; row <= 5; ++row)
        grid.operatorEdit(kColScratch, row, "9");

    f.switches();
    f.clickAndWait(panel->cmdTakeAll);
    EXPECT_EQ(f.switches(), (Texts{"SW 1,9", "SW 2,9", "SW 4,9", "SW 5,9"}));
    ASSERT_FALSE(f.run.prompt.boxes.empty());
    EXPECT_EQ(f.run.prompt.boxes.back().message, "Protected outputs were not switched:\r3");

    // The diagonal gives output n input 39 + n. Here 127 commands go out, one per unprotected
    // output. Output 4 still gets 43, so the skipped output uses up its input number.
    panel->panel().fields.startInput = "40";
    f.clickAndWait(panel->cmdDiagonal);
    const Texts diagonal = f.switches();
    ASSERT_EQ(diagonal.size(), 127U);
    EXPECT_EQ(diagonal[1], "SW 2,41");
    EXPECT_EQ(diagonal[2], "SW 4,43"); // output 3 skipped, its input kept in the count
    for (const std::string& sent : diagonal)
        EXPECT_NE(sent.rfind("SW 3,", 0), 0U) << sent;
    // The frame still routes output 3 from its original input 17.
    EXPECT_NE(f.routeOf(3).find("Input: 17"), std::string::npos);
    EXPECT_EQ(f.run.prompt.boxes.back().message, "Protected outputs were not switched:\r3");
    EXPECT_EQ(f.run.prompt.boxes.back().title, "Protected Outputs");

    // The crosspoint view draws it protected and frees it from its row's menu.
    ui::frmXYCrosspoints* xy = f.openView();
    ASSERT_NE(xy, nullptr);
    EXPECT_TRUE(xy->core().rowMarks(3).isProtected);
    // A left click on a protected row places nothing and only explains in the hover label. The
    // right click opens the row menu holding mnuProtectOutput.
    clickCrosspoint(*xy->grdCrosspoints, 10, 3);
    EXPECT_EQ(xy->lblHover->text(), QStringLiteral("Output 3 is protected"));
    clickCrosspoint(*xy->grdCrosspoints, 10, 3, Qt::RightButton);
    QAction* item = xy->grdCrosspoints->findChild<QAction*>(QStringLiteral("mnuProtectOutput"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Unprotect Output 3"));
    item->trigger();
    EXPECT_FALSE(f.run.console->routing().protection().isProtected(3));
    EXPECT_EQ(grid.rowColour(3), std::nullopt);

    // Elsewhere too: the output card window's row and the output monitor's items.
    f.run.console->routing().protection().setProtected({18}, true);
    auto* card = f.open<ui::frmOutputCard>("Output 2", "frmOutputCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->fpListOutCardSigLock->item(1, 1)->text(), QStringLiteral("18"));
    EXPECT_EQ(card->fpListOutCardSigLock->item(1, 1)->background().color(),
              ui::toQColor(kProtectedColour));
    EXPECT_EQ(card->fpListOutCardSigLock->item(0, 1)->background().style(), Qt::NoBrush);
    auto* monitor = f.open<ui::frmOutMonitor>("Output Monitor", "frmOutMonitor");
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->lstOutputs1->item(17)->background().color(), ui::toQColor(kProtectedColour));
    EXPECT_EQ(monitor->lstOutputs1->item(16)->background().style(), Qt::NoBrush);
}

TEST(XYCrosspointsWindow, ClosingThePanelWhileItReadsLeavesTheViewWorking) {
    ConsoleFixture f;
    ui::frmXYCrosspoints* xy = f.openView();
    ui::frmSwitch* panel = f.openPanel();
    ASSERT_NE(xy, nullptr);
    ASSERT_NE(panel, nullptr);
    QPointer<ui::frmSwitch> alive = panel;
    // The drill slows the frame's answers, so the panel's Get Status is still running while the
    // view is used below.
    ASSERT_EQ(f.run.drill("delay 50"), "OK");
    f.switches();
    const std::size_t before = f.run.commandLog().size();
    panel->cmdGetStatus->click();
    // The view's operations that talk to the frame are refused during the panel's Get Status.
    xy->core().place(30, 2);
    xy->cmdTake->click();
    xy->core().take();
    EXPECT_TRUE(xy->core().busy());
    // Closing the panel mid-read ends the read. gone() waits for the panel to be deleted before
    // the delay is lifted.
    panel->subWindow()->close();
    EXPECT_TRUE(f.gone(alive));
    f.run.sync();
    ASSERT_EQ(f.run.drill("delay 0"), "OK");
    // The read ended with the panel; the refused takes sent nothing.
    EXPECT_LT(f.run.commandLog().size() - before, 10U);
    EXPECT_TRUE(f.switches().empty());
    // The routing state lives on with the view: it draws, places and takes.
    xy->grdCrosspoints->viewport()->grab();
    EXPECT_EQ(xy->core().mark(30, 2), CrosspointMark::Pending);
    EXPECT_FALSE(xy->core().busy());
    f.clickAndWait(xy->cmdTake);
    EXPECT_EQ(f.switches(), (Texts{"SW 2,30"}));
    EXPECT_EQ(xy->core().mark(30, 2), CrosspointMark::Routed);
}

TEST(XYCrosspointsWindow, ClosingTheViewWhileItReadsEndsTheReadAndKeepsThePanel) {
    ConsoleFixture f;
    ui::frmSwitch* panel = f.openPanel();
    ui::frmXYCrosspoints* xy = f.openView();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(xy, nullptr);
    QPointer<ui::frmXYCrosspoints> alive = xy;
    // The longer delay lets the test close the view between reads.
    ASSERT_EQ(f.run.drill("delay 200"), "OK");
    const std::size_t before = f.run.commandLog().size();
    xy->cmdGetStatus->click();
    // Output 1 has come back, output 2's command is on the wire: the view closes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel->panel().grdStatus().text(kColStatus, 1) == "5"; }, 5000));
    xy->subWindow()->close();
    EXPECT_TRUE(f.gone(alive));
    f.run.sync();
    ASSERT_EQ(f.run.drill("delay 0"), "OK");
    // SS 1, SS 2 (on the wire at the close), then nothing.
    EXPECT_EQ(f.run.commandLog().size() - before, 2U);
    EXPECT_FALSE(panel->panel().busy());
    // Output 2's answer is dropped, so its cell stays "---", and the panel is neither busy nor
    // broken.
    EXPECT_EQ(panel->panel().grdStatus().text(kColStatus, 2), "---");
    f.clickAndWait(panel->cmdGetStatus);
    EXPECT_EQ(panel->panel().grdStatus().text(kColStatus, 3), "17");
}

// What any window switches shows in every window at once, marked as sent until a read of the
// output brings it back: the panel's take, the command line's typed "SW", and the output card
// window's reads, which are read backs for all of them.
TEST(XYCrosspointsWindow, WhatAnyWindowSwitchesShowsEverywhereMarkedSentUntilReadBack) {
    ConsoleFixture f;
    ui::frmSwitch* panel = f.openPanel();
    ui::frmXYCrosspoints* xy = f.openView();
    auto* line = f.open<ui::frmCmdScreen>("Command Line", "frmCmdScreen");
    auto* card = f.open<ui::frmOutputCard>("Output 1", "frmOutputCard");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(xy, nullptr);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(card, nullptr);
    f.run.sync();
    SpreadGrid& grid = panel->panel().grdStatus();
    const QAbstractItemModel* shown = panel->grdStatus->model();
    // The first card's table has one row per output from row 0, with the routed input in column 3.
    const auto cardInput = [card](int output) {
        return card->fpListOutCardSigLock->item(output - 1, 3)->text();
    };

    grid.operatorEdit(kColScratch, 2, "40");
    grid.operatorSelect({{kColScratch, 2, kColScratch, 2}}, kColScratch, 2);
    f.clickAndWait(panel->cmdTakeSelected);
    // The take shows at once in every window. The panel marks it "(sent)" after two spaces, the
    // card after one, and the view's row marks carry input 40 with the sent flag set.
    EXPECT_EQ(grid.text(kColStatus, 2), "40");
    EXPECT_EQ(shown->index(1, 1).data().toString(), QStringLiteral("40  (sent)"));
    EXPECT_EQ(xy->core().rowMarks(2), (tessivar::frmXYCrosspoints::RowMarks{40, {}, false, true}));
    EXPECT_EQ(cardInput(2), QStringLiteral("40 (sent)"));

    // A typed switch updates the shared state the moment it is sent; only a sync is needed, not a
    // routing wait.
    line->txtCommand->setText(QStringLiteral("SW 5,33"));
    line->cmdSend->click();
    f.run.sync();
    EXPECT_EQ(grid.text(kColStatus, 5), "33");
    EXPECT_EQ(xy->core().mark(33, 5), CrosspointMark::Routed);
    EXPECT_TRUE(xy->core().rowMarks(5).sent);
    EXPECT_EQ(cardInput(5), QStringLiteral("33 (sent)"));

    // The card window's round robin reads outputs 1 to 5 again on its fourth refresh.
    for (int refresh = 0; refresh < 4; ++refresh) {
        card->tick();
        f.run.sync();
    }
    EXPECT_FALSE(xy->core().rowMarks(2).sent);
    EXPECT_FALSE(xy->core().rowMarks(5).sent);
    EXPECT_EQ(shown->index(4, 1).data().toString(), QStringLiteral("33"));
    EXPECT_EQ(cardInput(2), QStringLiteral("40"));
    EXPECT_EQ(cardInput(5), QStringLiteral("33"));
}

} // namespace
} // namespace tessivar
