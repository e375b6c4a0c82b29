// What an engineer expects of a desktop program: the keyboard opens tree nodes, a filter
// finds a card in the tree, the Window menu arranges and closes windows, a window opens at
// the size of its content, and file dialogs remember their folder and add the extension.

#include "support/TempDir.h"
#include "ui/RunningConsole.h"
#include "ui/base/mdiMain.h"
#include "ui/controls/CsvExportButton.h"
#include "ui/controls/TrendPlot.h"
#include "ui/shell/frmTree.h"
#include "ui/switching/frmSwitch.h"
#include "ui/views/CardFrame.h"
#include "ui/views/frmEvents.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

struct Desktop {
    Desktop() : run(demoFrame()) {
        EXPECT_TRUE(run.start());
        main().resize(1400, 900);
        main().show();
    }
    ui::mdiMain& main() { return run.console->main(); }
    ui::frmTree& tree() { return *run.console->tree(); }
    std::string activeTitle() {
        QMdiSubWindow* sub = main().area()->activeSubWindow();
        return sub ? sub->windowTitle().toStdString() : std::string();
    }
    std::vector<QMdiSubWindow*> shown() {
        std::vector<QMdiSubWindow*> out;
        for (QMdiSubWindow* s : main().area()->subWindowList())
            if (s->isVisible())
                out.push_back(s);
        return out;
    }

    RunningConsole run;
};

TEST(TreeKeyboard, EnterAndSpaceOpenTheSelectedNode) {
    Desktop d;
    QTreeWidget* tv = d.tree().tvTree;
    struct Case {
        const char* key;
        Qt::Key press;
        const char* title;
    };
    for (const Case& c : {Case{"IC2", Qt::Key_Space, "Input 2"},
                          Case{"RouterStatus", Qt::Key_Return, "Router/Switch Status"},
                          Case{"OC4", Qt::Key_Enter, "Output 4"}}) {
        tv->setCurrentItem(d.tree().item(c.key));
        QTest::keyClick(tv, c.press);
        EXPECT_EQ(d.activeTitle(), c.title) << c.key;
    }
    // An empty slot opens nothing, by the keyboard as by a click.
    const std::size_t open = d.shown().size();
    tv->setCurrentItem(d.tree().item("IC8"));
    QTest::keyClick(tv, Qt::Key_Return);
    EXPECT_EQ(d.shown().size(), open);
}

// "out 3" and "matrix" in the box above the tree: the matching nodes show, expanded, the
// first selected, and Enter opens it; an empty box shows every node again.
TEST(TreeFilter, FindsACardAndEnterOpensIt) {
    Desktop d;
    ui::frmTree& t = d.tree();
    auto hidden = [&](const char* key) { return t.item(key)->isHidden(); };
    t.txtFind->setText(QStringLiteral("out 3"));
    EXPECT_EQ(t.tvTree->currentItem(), t.item("OC3"));
    EXPECT_FALSE(hidden("OC3"));
    EXPECT_TRUE(t.item("Output")->isExpanded());
    for (const char* key : {"OC4", "IC3", "MC3", "Input", "CommSummary"})
        EXPECT_TRUE(hidden(key)) << key;
    QTest::keyClick(t.txtFind, Qt::Key_Return);
    EXPECT_EQ(d.activeTitle(), "Output 3");

    t.txtFind->setText(QStringLiteral("MATRIX"));
    EXPECT_EQ(t.tvTree->currentItem(), t.item("MC1"));
    for (const char* key : {"MC1", "MC2", "MC3", "MC4", "Matrix"})
        EXPECT_FALSE(hidden(key)) << key;
    EXPECT_TRUE(hidden("OC3"));

    t.txtFind->clear();
    for (const char* key : {"OC3", "OC4", "IC3", "Input", "CommSummary", "Events"})
        EXPECT_FALSE(hidden(key)) << key;
}

TEST(WindowMenu, TilesCascadesAndClosesAll) {
    Desktop d;
    for (const char* node : {"Output 1", "Output 2", "Input 1"})
        ASSERT_TRUE(d.run.console->openNodeByText(node));
    emit d.main().mnuWindow->aboutToShow();
    const auto actions = d.main().mnuWindow->actions();
    for (QAction* a : {d.main().mnuTile, d.main().mnuCascade, d.main().mnuCloseAll}) {
        EXPECT_TRUE(actions.contains(a)) << a->text().toStdString();
        EXPECT_TRUE(a->isEnabled());
    }

    d.main().mnuTile->trigger();
    std::set<std::pair<int, int>> corners;
    const QSize room = d.main().area()->viewport()->size();
    for (QMdiSubWindow* s : d.shown()) {
        corners.insert({s->x(), s->y()});
        EXPECT_TRUE(s->width() < room.width() || s->height() < room.height())
            << s->windowTitle().toStdString();
    }
    EXPECT_EQ(corners.size(), 3U) << "tiled windows lie side by side";

    d.main().mnuCascade->trigger();
    std::set<int> lefts;
    for (QMdiSubWindow* s : d.shown())
        lefts.insert(s->x());
    EXPECT_EQ(lefts.size(), 3U) << "cascaded windows step across";

    d.main().mnuCloseAll->trigger();
    EXPECT_TRUE(d.shown().empty());
    emit d.main().mnuWindow->aboutToShow();
    EXPECT_FALSE(d.main().mnuTile->isEnabled());
}

// A dialog-sized window opens at its form's size, a fixed-width grid at its width and the
// area's height, a card window fills the area.
TEST(WindowSizes, WindowsOpenAtTheSizeOfTheirContent) {
    Desktop d;
    const QSize room = d.main().area()->viewport()->size();
    auto openedSize = [&](const char* node) {
        EXPECT_TRUE(d.run.console->openNodeByText(node)) << node;
        QMdiSubWindow* sub = d.main().area()->activeSubWindow();
        return sub ? sub->size() : QSize();
    };
    const QSize watchdog = openedSize("Matrix Watchdog");
    EXPECT_LT(watchdog.width(), room.width());
    EXPECT_LT(watchdog.height(), room.height());
    const QSize summary = openedSize("Outputs");
    EXPECT_LT(summary.width(), room.width());
    EXPECT_EQ(summary.height(), room.height());
    EXPECT_EQ(openedSize("Output 3"), room);
}

// Each kind of file opens in the documents folder at first, then where the last one of its
// kind went, with a name saying what and when; a name typed without an extension gets the
// kind's.
TEST(FileDialogs, RememberTheirFolderAndAddTheExtension) {
    Desktop d;
    testing::TempDir documents;
    d.run.console->context().userFolders = {documents.path().string(), "/"};
    d.run.console->openNodeByText("Events");
    ui::frmEvents* events = d.run.console->eventsWindow();
    ASSERT_NE(events, nullptr);
    const QString offered = events->btnExport->suggestedPath();
    EXPECT_EQ(QFileInfo(offered).absolutePath().toStdString(), documents.path().string());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^events-\\d{4}-\\d\\d-\\d\\d-\\d{4}\\.csv$"))
                    .match(QFileInfo(offered).fileName())
                    .hasMatch())
        << offered.toStdString();
    ASSERT_TRUE(d.run.console->openNodeByText("Output 3"));
    auto* card = qobject_cast<ui::CardFrame*>(d.main().area()->activeSubWindow()->widget());
    ASSERT_TRUE(card && card->trendPlot);
    EXPECT_TRUE(QFileInfo(card->trendPlot->btnExport->suggestedPath())
                    .fileName()
                    .startsWith(QStringLiteral("trend-output-3-")));

    events->btnExport->askPath = [] { return QStringLiteral("/srv/exports/tuesday"); };
    events->btnExport->click();
    EXPECT_TRUE(d.run.files.files.count("/srv/exports/tuesday.csv"));
    EXPECT_EQ(d.run.store.read("Folders", "Events"), "/srv/exports");
    events->btnExport->askPath = [] { return QStringLiteral("/srv/exports/wednesday.txt"); };
    events->btnExport->click();
    EXPECT_TRUE(d.run.files.files.count("/srv/exports/wednesday.txt"));
    // A folder last used that is gone since: the documents folder again.
    EXPECT_EQ(QFileInfo(events->btnExport->suggestedPath()).absolutePath().toStdString(),
              documents.path().string());
    d.run.store.write("Folders", "Events", QDir::tempPath().toStdString());
    EXPECT_EQ(QFileInfo(events->btnExport->suggestedPath()).absolutePath(),
              QFileInfo(QDir::tempPath()).absoluteFilePath());

    ASSERT_TRUE(d.run.console->openNodeByText("Router/Switch Status"));
    auto* panel = qobject_cast<ui::frmSwitch*>(d.main().area()->activeSubWindow()->widget());
    ASSERT_NE(panel, nullptr);
    d.run.store.write("Folders", "Scratchpad", QDir::tempPath().toStdString());
    std::unique_ptr<QFileDialog> later(panel->fileDialog(false));
    EXPECT_EQ(QDir::cleanPath(later->directory().path()), QDir::cleanPath(QDir::tempPath()));
}

} // namespace
} // namespace tessivar
