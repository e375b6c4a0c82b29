/*
 * Drives the console's summary windows against the demo frame through the tree, the grids and the
 * simulator. SummaryFixture starts a RunningConsole and registers counting QLabel factories for
 * the frmInputCard and frmPowerCard kinds, so opening a card window from a summary can be observed
 * and counted. The tests open windows by tree node text and then read the active MDI sub-window.
 * They push changes into the simulator with drill() and wait with tickUntil() until the inventory
 * shows them. Only then do they call a window's tick(), because the summary grids are read after
 * that refresh rather than straight after the drill. sent() syncs the engine before it counts the
 * command log.
 */
#include "model/clsQuorvelBoard.h"
#include "ui/RunningConsole.h"
#include "ui/views/frmCommSummary.h"
#include "ui/views/frmSummary.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

// The console on the demo frame, with stand-ins for the card windows a summary opens so the
// protocol is seen whatever card windows this build has.
struct SummaryFixture {
    // start() is checked with EXPECT rather than ASSERT because a constructor cannot return early;
    // a failed start is reported and the test goes on.
    SummaryFixture() : run(demoFrame()) {
        EXPECT_TRUE(run.start());
        ui::mdiMain& main = run.console->main();
        main.resize(1400, 900);
        main.show();
        // Each factory captures its own copies of kind and noun. With card 3 selected, "Input %1"
        // yields the title "Input 3", which is what IsLoaded looks up later.
        for (const auto& [kind, noun] : {std::pair{"frmInputCard", "Input %1"},
                                         std::pair{"frmPowerCard", "Power Supply %1"}}) {
            main.windows().add(kind, [this, kind = std::string(kind), noun = QString(noun)] {
                ++cardWindows;
                auto* w = new QLabel;
                w->setObjectName(QString::fromStdString(kind));
                w->setWindowTitle(noun.arg(run.console->selectedCardNumber()));
                return w;
            });
        }
    }

    // Returns the widget of whichever sub-window is active after opening. The result is null if
    // none is active or if that widget is not a Window.
    template <typename Window> Window* open(const std::string& node) {
        EXPECT_TRUE(run.console->openNodeByText(node)) << node;
        QMdiSubWindow* sub = run.console->main().area()->activeSubWindow();
        return sub ? qobject_cast<Window*>(sub->widget()) : nullptr;
    }
    clsQuorvelBoard* input(int n) { return run.console->inventory().inputCard(std::int16_t(n)); }
    // Once the engine has done what it was asked.
    int sent(const std::string& command) {
        // Syncing first means the count covers every command the engine was given before this
        // call.
        run.sync();
        const auto log = run.commandLog();
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const auto& c) { return c.command == command; }));
    }

    RunningConsole run;
    int cardWindows = 0;
};

TEST(SummaryWindows, EachOpensOnceFromItsTreeNode) {
    SummaryFixture f;
    struct Case {
        const char* node;
        const char* kind;
        const char* title;
    };
    // Each case gives the tree node text, the window kind and the title IsLoaded must find.
    const Case cases[] = {{"Inputs", "frmSummary", "Inputs Summary"},
                          {"Outputs", "frmSummary", "Outputs Summary"},
                          {"Matrices", "frmSummary", "Matrices Summary"},
                          {"Power Supplies", "frmPowerSummary", "Power Summary"},
                          {"Communications Summary", "frmCommSummary", "Communication Summary"},
                          {"Command Line", "frmCmdScreen", "Command Line Interface"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(f.run.console->openNodeByText(c.node));
        QMdiSubWindow* sub = f.run.console->main().IsLoaded(c.kind, c.title);
        ASSERT_NE(sub, nullptr) << c.node;
        EXPECT_EQ(sub->widget()->windowTitle(), c.title);
    }
    // Opening these two nodes again adds no sub-window, so the count stays at 6, and Command Line,
    // opened last, becomes the active window.
    f.run.console->openNodeByText("Inputs");
    f.run.console->openNodeByText("Command Line");
    EXPECT_EQ(f.run.console->main().area()->subWindowList().size(), 6);
    EXPECT_EQ(f.run.console->main().area()->activeSubWindow()->windowTitle(),
              "Command Line Interface");
    EXPECT_TRUE(f.run.prompt.boxes.empty());
}

TEST(SummaryWindows, FollowTheSimulatorLive) {
    SummaryFixture f;
    auto* comm = f.open<ui::frmCommSummary>("Communications Summary");
    auto* inputs = f.open<ui::frmSummary>("Inputs");
    ASSERT_NE(inputs, nullptr);
    ASSERT_NE(comm, nullptr);
    SpreadGrid& grid = inputs->form().fpSpreadSum();
    EXPECT_EQ(grid.text(2, 3), "YES");
    EXPECT_EQ(grid.rowColour(3), kWhite);
    EXPECT_EQ(grid.rowColour(5), kRed); // the demo's input 5 has errors
    EXPECT_EQ(comm->form().grid(0).buttonColour(4, 3), kGreen);

    f.run.drill("errors input 3 4");
    f.run.drill("offline input 5");
    f.run.drill("offline input 2");
    // All three changes must reach the inventory before the window refreshes, because the grid is
    // read only after tick().
    ASSERT_TRUE(f.run.tickUntil([&] {
        return f.input(3)->errorCount() == 4 && !f.input(5)->isBoardValid() &&
               !f.input(2)->isBoardValid();
    }));
    inputs->tick();
    EXPECT_EQ(grid.rowColour(3), kRed);
    EXPECT_EQ(grid.text(4, 3), "4");
    // Offline cards show "No" in column 2. Input 5 keeps its red row from its earlier errors,
    // while input 2, which had none, stays white.
    EXPECT_EQ(grid.text(2, 5), "No");
    EXPECT_EQ(grid.rowColour(5), kRed); // offline: kept
    EXPECT_EQ(grid.text(2, 2), "No");
    EXPECT_EQ(grid.rowColour(2), kWhite);

    // The comm window is brought to the front and given four ticks before the first grid, the
    // first LED and the offline text are read.
    ui::mdiMain::bringToFront(comm->subWindow());
    for (int i = 0; i < 4; ++i)
        comm->tick();
    EXPECT_EQ(comm->form().grid(0).buttonColour(4, 3), kRed);
    EXPECT_EQ(comm->leds[0]->colour(), kRed);
    EXPECT_EQ(comm->form().grid(0).text(1, 5), "no");
}

// A supply's error total comes with its status: a supply with errors turns red.
TEST(SummaryWindows, ASupplyWithErrorsTurnsRedInThePowerSummary) {
    SummaryFixture f;
    auto* power = f.open<ui::frmPowerSummary>("Power Supplies");
    ASSERT_NE(power, nullptr);
    SpreadGrid& grid = power->form().fpSpreadSum();
    EXPECT_EQ(grid.text(3, 2), "0");
    EXPECT_EQ(grid.rowColour(2), kWhite);
    f.run.drill("errors power 2 5");
    ASSERT_TRUE(f.run.tickUntil(
        [&] { return f.run.console->inventory().powerCard(2)->errorCount() == 5; }));
    // The power grid picks up the new error total only on this refresh.
    power->tick();
    EXPECT_EQ(grid.text(3, 2), "5");
    EXPECT_EQ(grid.rowColour(2), kRed);
}

TEST(SummaryWindows, ActivatingARowOpensThatCardsWindow) {
    SummaryFixture f;
    auto* inputs = f.open<ui::frmSummary>("Inputs");
    ASSERT_NE(inputs, nullptr);
    ui::SpreadGridView* view = inputs->fpSpreadSum;
    const QPoint row3 = view->visualRect(view->indexOf(2, 3)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row3);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row3);
    QMdiSubWindow* card = f.run.console->main().IsLoaded("frmInputCard", "Input 3");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(f.run.console->main().area()->activeSubWindow(), card);

    // Input 8 is absent: the card is chosen, nothing opens.
    inputs->form().fpSpreadSum().operatorActivateRow(8);
    EXPECT_EQ(f.run.console->selectedCardNumber(), 8);
    // Below the last card: nothing at all.
    inputs->form().fpSpreadSum().operatorActivateRow(20);
    EXPECT_EQ(f.run.console->selectedCardNumber(), 8);
    // Activating row 3 again brings the existing window forward, so the factory has been called
    // only once.
    inputs->form().fpSpreadSum().operatorActivateRow(3); // to the front, not a second one
    EXPECT_EQ(f.cardWindows, 1);

    auto* power = f.open<ui::frmPowerSummary>("Power Supplies");
    ASSERT_NE(power, nullptr);
    // The overall power total of 6649 W comes from the demo frame's supplies.
    EXPECT_EQ(power->lblOverallPower->text(), "6649 W");
    power->form().fpSpreadSum().operatorActivateRow(2);
    EXPECT_NE(f.run.console->main().IsLoaded("frmPowerCard", "Power Supply 2"), nullptr);
    EXPECT_TRUE(f.run.prompt.boxes.empty());
}

TEST(SummaryWindows, GridsStayCentredAtSixTenthsOfTheHeight) {
    SummaryFixture f;
    auto* power = f.open<ui::frmPowerSummary>("Power Supplies");
    ASSERT_NE(power, nullptr);
    // Grid height is qRound(0.6 * height): 700 gives 420 and 500 gives 300. The x position uses
    // integer division, so a grid 801 wide in a 900-wide window sits at x 49.
    for (const QSize size : {QSize(1200, 700), QSize(900, 500)}) {
        power->resize(size);
        const QRect grid = power->fpSpreadSum->geometry();
        EXPECT_EQ(grid.height(), qRound(0.6 * size.height()));
        EXPECT_EQ(grid.x(), (size.width() - grid.width()) / 2);
        // Every column shows without a horizontal scroll bar.
        EXPECT_GE(grid.width(), power->fpSpreadSum->horizontalHeader()->length());
        EXPECT_GT(power->lblOverallPower->geometry().top(), grid.bottom());
    }
}

TEST(CommSummaryWindow, ButtonsReachTheSimulatorAndItsTotalsClear) {
    SummaryFixture f;
    auto* comm = f.open<ui::frmCommSummary>("Communications Summary");
    ASSERT_NE(comm, nullptr);
    f.run.drill("errors input 3 4");
    ASSERT_TRUE(f.run.tickUntil([&] { return f.input(3)->errorCount() == 4; }));
    comm->tick(); // the rotation starts at the inputs
    ASSERT_EQ(comm->form().grid(0).buttonColour(4, 3), kRed);

    // Scrolling to the cell first makes sure it is on screen before the click. Clicking that
    // button cell sends exactly one "CL I,3".
    ui::SpreadGridView* view = comm->grids[0];
    view->scrollTo(view->indexOf(4, 3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->indexOf(4, 3)).center());
    EXPECT_EQ(f.sent("CL I,3"), 1);
    ASSERT_TRUE(f.run.tickUntil([&] { return f.input(3)->errorCount() == 0; }));
    // Input 5 keeps its 12 errors, so the clear reached card 3 only.
    EXPECT_EQ(f.input(5)->errorCount(), 12); // only card 3

    comm->cmdClearAll->click();
    for (const char* c : {"CL I", "CL O", "CL M", "CL S"})
        EXPECT_EQ(f.sent(c), 1) << c;
    // Empty slots and offline cards are skipped, and power cards are not checked here.
    auto allClear = [&] {
        const clsCardInventory& inv = f.run.console->inventory();
        for (const auto* list : {&inv.inputCards(), &inv.outputCards(), &inv.matrixCards()})
            for (const auto& card : *list)
                if (card && card->isBoardValid() && card->errorCount() != 0)
                    return false;
        return true;
    };
    ASSERT_TRUE(f.run.tickUntil(allClear));
    for (int i = 0; i < 4; ++i)
        comm->tick();
    for (int band = 0; band < kCommBands; ++band)
        EXPECT_EQ(comm->leds.at(std::size_t(band))->colour(), kGreen) << band;

    // Each listen button sends its VT command three times. Input 1 then reports port "B" once the
    // poll reads it back.
    comm->cmdListenB->click();
    EXPECT_EQ(f.sent("VT B"), 3);
    ASSERT_TRUE(f.run.tickUntil([&] { return f.input(1)->PortListen() == "B"; }));
    comm->cmdListenA->click();
    EXPECT_EQ(f.sent("VT A"), 3);
}

TEST(CommSummaryWindow, BandsAreCentredFifthsOfTheHeight) {
    SummaryFixture f;
    auto* comm = f.open<ui::frmCommSummary>("Communications Summary");
    ASSERT_NE(comm, nullptr);
    // At a height of 800, each of the five bands is 160 high, a fifth of the window. Because
    // previousBottom starts at 0, the first band must also start below y 0.
    comm->resize(1100, 800);
    int previousBottom = 0;
    for (QWidget* band :
         {comm->bands[0], comm->bands[1], comm->bands[2], comm->bands[3], comm->buttonBand}) {
        const QRect r = band->geometry();
        EXPECT_EQ(r.height(), 160);
        EXPECT_EQ(r.x(), (1100 - r.width()) / 2);
        EXPECT_GT(r.top(), previousBottom);
        previousBottom = r.bottom();
    }
    // The buttons are inside the window.
    EXPECT_LT(comm->cmdClearAll->mapTo(comm, QPoint(0, comm->cmdClearAll->height())).y(), 800);
}

} // namespace
} // namespace tessivar
