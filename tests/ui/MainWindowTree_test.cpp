#include "monitor/FaultWatch.h"
#include "support/Fakes.h"
#include "ui/base/mdiMain.h"
#include "ui/shell/frmTree.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tessivar {
namespace {

using testing::FakeCommandChannel;
using testing::FakePrompt;

// A main window with the tree over a small inventory: inputs 1 and 3 valid, input 2 not;
// and stand-in windows for the kinds the tree opens, counting how often each is created.
struct TreeFixture {
    TreeFixture() : main(prompt) {
        main.resize(1000, 700);
        ui::frmTree::Source source;
        source.read = [] {
            TreeSource s;
            s.inputValid = {true, false, true};
            s.outputValid = {true};
            return s;
        };
        source.cardValid = [](const std::string& category, std::int16_t card) {
            return category == "INPUT" ? card == 1 || card == 3 : card == 1;
        };
        tree = new ui::frmTree(main, source, selected);
        main.setTree(tree);
        for (const char* kind : {"frmFCStatus", "frmSummary", "frmInputCard"}) {
            main.windows().add(kind, [this, kind]() -> QWidget* {
                ++created[kind];
                auto* w = new QLabel;
                w->setObjectName(kind);
                // A card window learns its card when it loads; a summary its category from
                // the selected node.
                if (std::string(kind) == "frmInputCard")
                    w->setWindowTitle(QStringLiteral("Input %1").arg(selected));
                else if (std::string(kind) == "frmSummary")
                    w->setWindowTitle(tree->tvTree->currentItem()->text(0) +
                                      QStringLiteral(" Summary"));
                else
                    w->setWindowTitle(QStringLiteral("Frame Controller Status"));
                return w;
            });
        }
        main.show();
    }

    void click(const std::string& key) {
        QTreeWidgetItem* item = tree->item(key);
        ASSERT_NE(item, nullptr) << key;
        tree->tvTree->setCurrentItem(item);
        tree->nodeClick(item);
    }
    QString active() const {
        QMdiSubWindow* a = main.area()->activeSubWindow();
        return a ? a->windowTitle() : QString();
    }

    FakePrompt prompt;
    ui::mdiMain main;
    ui::frmTree* tree = nullptr;
    std::int16_t selected = 0;
    std::map<std::string, int> created;
};

TEST(NavigationTree, ShowsTheTableWithSilverInvalidCardsAndStartsCollapsed) {
    TreeFixture f;
    EXPECT_GE(f.tree->width(), 187); // 2800 twips at 96 dpi at least
    EXPECT_EQ(ui::frmTree::widthForDpi(120), 233);
    QTreeWidget* tv = f.tree->tvTree;
    ASSERT_EQ(tv->topLevelItemCount(), 1);
    EXPECT_EQ(tv->topLevelItem(0)->text(0), "QUORVEL");
    EXPECT_FALSE(tv->topLevelItem(0)->isExpanded());
    EXPECT_EQ(f.tree->item("IC2")->text(0), "Input 2");
    EXPECT_EQ(f.tree->item("IC2")->parent(), f.tree->item("Input"));
    EXPECT_EQ(f.tree->item("IC2")->foreground(0).color(), QColor(192, 192, 192));
    EXPECT_EQ(f.tree->item("IC1")->foreground(0).color(), QColor(Qt::black));

    f.tree->RedrawTreeNode(2, 1, false);
    EXPECT_EQ(f.tree->item("IC1")->foreground(0).color(), QColor(192, 192, 192));
    EXPECT_EQ(f.tree->item("OC1")->foreground(0).color(), QColor(Qt::black));
    f.tree->RedrawTreeNode(2, 2, true);
    EXPECT_EQ(f.tree->item("IC2")->foreground(0).color(), QColor(Qt::black));
}

// Every node is redrawn when the frame's health changes; a node whose look did not change
// must not count as changed, or the view measures and repaints every node for each of them.
// The column still follows the widest node shown.
TEST(NavigationTree, HealthUpdatesChangeOnlyNodesThatLookDifferentAndTheColumnFitsTheNodes) {
    TreeFixture f;
    testing::FakeClock clock;
    FaultWatch watch(clock);
    f.tree->setHealth(&watch, nullptr);
    int changes = 0;
    QObject::connect(f.tree->tvTree->model(), &QAbstractItemModel::dataChanged,
                     [&changes] { ++changes; });
    f.tree->showHealth();
    EXPECT_EQ(changes, 0);

    QTreeWidget* tv = f.tree->tvTree;
    QApplication::processEvents();
    const int collapsed = tv->columnWidth(0);
    tv->expandAll();
    QApplication::processEvents();
    EXPECT_GT(tv->columnWidth(0), collapsed);
    int needed = 0;
    for (QTreeWidgetItemIterator it(tv); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        needed = std::max(needed, depth * tv->indentation() +
                                      tv->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    EXPECT_GE(tv->columnWidth(0), needed);
}

// The strip is as wide as its longest node: expanded, with a mark on every node and a
// vertical scroll bar, nothing is cut or needs scrolling sideways.
TEST(NavigationTree, EveryNodeShowsInFullWithItsMark) {
    FakePrompt prompt;
    ui::mdiMain main(prompt);
    main.resize(1000, 300); // shorter than the expanded tree
    std::int16_t selected = 0;
    ui::frmTree::Source source;
    source.read = [] {
        TreeSource s;
        s.inputValid.assign(16, true);
        s.outputValid.assign(16, true);
        s.matrixValid.assign(4, true);
        s.powerValid.assign(19, true);
        s.fanControllers = 2;
        return s;
    };
    source.cardValid = [](const std::string&, std::int16_t) { return true; };
    source.extraEntries = {{"Events", "Events"}};
    auto* tree = new ui::frmTree(main, source, selected);
    main.setTree(tree);
    main.show();
    QTreeWidget* tv = tree->tvTree;
    QPixmap mark(16, 16);
    mark.fill(Qt::red);
    for (QTreeWidgetItemIterator it(tv); *it; ++it)
        (*it)->setIcon(0, QIcon(mark));
    tv->expandAll();
    QCoreApplication::processEvents();
    ASSERT_TRUE(tv->verticalScrollBar()->isVisible());
    EXPECT_EQ(tv->horizontalScrollBar()->maximum(), 0)
        << "tree " << tree->width() << " px, content " << tv->header()->sectionSize(0) << " px";
    EXPECT_LE(tv->header()->sectionSize(0), tv->viewport()->width());
    EXPECT_EQ(main.treeWidth(), tree->width());
}

TEST(NavigationTree, SingleInstanceWindowsComeToTheFront) {
    TreeFixture f;
    f.click("FCStatus");
    f.click("Input"); // a summary, on top now
    EXPECT_EQ(f.active(), "Inputs Summary");
    f.click("FCStatus");
    EXPECT_EQ(f.created["frmFCStatus"], 1);
    EXPECT_EQ(f.active(), "Frame Controller Status");
    f.click("Input");
    EXPECT_EQ(f.created["frmSummary"], 1);
    f.click("Output"); // another category: a second summary window
    EXPECT_EQ(f.created["frmSummary"], 2);
    EXPECT_EQ(f.active(), "Outputs Summary");
    EXPECT_EQ(f.main.area()->subWindowList().size(), 3);
}

TEST(NavigationTree, CardNodesOpenOneWindowPerValidCard) {
    TreeFixture f;
    f.click("IC2"); // silver: nothing opens, but the card is still the selected one
    EXPECT_EQ(f.created["frmInputCard"], 0);
    EXPECT_EQ(f.selected, 2);
    EXPECT_TRUE(f.prompt.boxes.empty());

    f.click("IC3");
    f.click("IC1");
    f.click("IC3");
    EXPECT_EQ(f.created["frmInputCard"], 2);
    EXPECT_EQ(f.active(), "Input 3");

    QMdiSubWindow* found = f.main.IsLoaded("FRMINPUTCARD", "input 3");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->windowTitle(), "Input 3");
    EXPECT_NE(f.main.IsLoaded("frmInputCard", ""), nullptr);
    EXPECT_EQ(f.main.IsLoaded("frmInputCard", "Input 2"), nullptr);
    EXPECT_EQ(f.main.IsLoaded("frmOutputCard", ""), nullptr);
}

TEST(NavigationTree, WindowsOfLaterKindsSayTheyAreNotAvailable) {
    TreeFixture f;
    f.click("OC1"); // valid card, but no output card window in this build
    f.click("CommandLine");
    f.click("Root");
    EXPECT_EQ(f.prompt.messages(),
              (std::vector<std::string>{"The window \"Output 1\" is not available yet.",
                                        "The window \"Command Line\" is not available yet."}));
}

TEST(NavigationTree, ChildWindowsFillTheAreaRightOfTheTree) {
    TreeFixture f;
    f.click("FCStatus");
    QMdiSubWindow* sub = f.main.area()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->geometry(), f.main.area()->viewport()->rect());
    const QPoint areaLeft = f.main.area()->mapTo(&f.main, QPoint(0, 0));
    EXPECT_GE(areaLeft.x(), f.main.treeWidth());
}

TEST(MainWindow, MenusInOrderAndTheWatchdogItemsThreeStates) {
    FakePrompt prompt;
    ui::mdiMain main(prompt);
    EXPECT_EQ(main.windowTitle(), "Quorvel Tessivar");
    QStringList titles;
    for (QAction* a : main.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Settings", "&Window", "&Help"}));
    QStringList settings;
    for (QAction* a : main.mnuSettings->actions())
        settings << a->text();
    EXPECT_EQ(settings,
              (QStringList{"&FrameType", "&Reinitialize", "&Matrix Watchdog...",
                           "&Output Reclock Rates...", "&HD To SD Converter Options..."}));

    struct Case {
        const char* answer;
        bool visible;
        bool enabled;
    };
    // "CAPABLE" keeps whatever visibility the item had: shown after "YES", hidden after "NO".
    const Case sequence[] = {{"YES", true, true},  {"CAPABLE", true, false},
                             {"NO", false, false}, {"CAPABLE", false, false},
                             {"YES", true, true},  {"", false, false}};
    for (const auto& c : sequence) {
        SCOPED_TRACE(c.answer);
        main.setWatchdogMenu(c.answer);
        EXPECT_EQ(main.mnuRedundantMatrix->isVisible(), c.visible);
        EXPECT_EQ(main.mnuRedundantMatrix->isEnabled(), c.enabled);
    }
}

// Closing hands the end to the console (the frame engine sends verbose-on), once; "&Exit"
// ends the program at once without it.
TEST(MainWindow, CloseEndsThroughTheConsoleOnceAndExitAtOnce) {
    FakePrompt prompt;
    ui::mdiMain main(prompt);
    int ended = 0;
    int closed = 0;
    ui::mdiMain::Actions actions;
    actions.endProgram = [&] { ++ended; };
    actions.close = [&] { ++closed; };
    main.setActions(actions);
    main.mnuExit->trigger();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(closed, 0);
    main.show();
    main.close();
    main.close();
    EXPECT_EQ(closed, 1);
}

TEST(MainWindow, KeptWindowsAreReusedAfterTheOperatorClosedThem) {
    FakePrompt prompt;
    ui::mdiMain main(prompt);
    main.resize(800, 600);
    main.show();
    int created = 0;
    main.windows().add("frmReclock", [&]() -> QWidget* {
        ++created;
        auto* w = new QLabel;
        w->setObjectName("frmReclock");
        w->setWindowTitle("Output Reclock Rate Selection");
        return w;
    });
    main.mnuReclock->trigger();
    QMdiSubWindow* first = main.area()->activeSubWindow();
    ASSERT_NE(first, nullptr);
    first->close();
    main.mnuReclock->trigger();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(main.area()->activeSubWindow(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->widget()->isVisible()) << "the window inside is shown again too";

    main.mnuConverter->trigger(); // not in this build yet
    EXPECT_EQ(prompt.messages(),
              std::vector<std::string>{"The window \"HD To SD Converter Card Option Selection\" "
                                       "is not available yet."});
}

// The about box stands apart from the child windows; asking for it again brings the open one
// forward instead of stacking a second copy.
TEST(MainWindow, AboutBoxIsOneSeparateWindow) {
    FakePrompt prompt;
    ui::mdiMain main(prompt);
    main.show();
    auto openAbouts = [] {
        QList<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmAbout" && w->isVisible())
                found << w;
        return found;
    };
    main.mnuAbout->trigger();
    main.mnuAbout->trigger();
    const QList<QWidget*> abouts = openAbouts();
    ASSERT_EQ(abouts.size(), 1);
    EXPECT_EQ(abouts[0]->windowTitle(), "About Tessivar");
    EXPECT_TRUE(main.area()->subWindowList().isEmpty());
    abouts[0]->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openAbouts().isEmpty());

    main.mnuAbout->trigger(); // closed by the operator: a fresh one opens
    ASSERT_EQ(openAbouts().size(), 1);
    openAbouts()[0]->close();
}

} // namespace
} // namespace tessivar
