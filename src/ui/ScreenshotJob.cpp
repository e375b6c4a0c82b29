/*
 * Prepares the main window for a picture and then takes it. The window is sized to the primary
 * screen, the tree is expanded, and the Logging node is opened when no child window is open. The
 * named buttons or grid rows of the active child are pressed in order, and after 2.5 seconds the
 * window is grabbed into a file and the application quits.
 */
#include "ui/ScreenshotJob.h"

#include "ui/Console.h"
#include "ui/SpreadGrid.h"
#include "ui/frmTree.h"
#include "ui/mdiMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace tessivar::ui {

namespace {

void pressInActiveWindow(Console& console, const QString& name) {
    QMdiSubWindow* active = console.main().area()->activeSubWindow();
    // "row:N" chooses row N of the active window's grid, as a double click would.
    if (name.startsWith(QStringLiteral("row:"))) {
        SpreadGridView* grid =
            active && active->widget() ? active->widget()->findChild<SpreadGridView*>() : nullptr;
        // "row:12" gives 12; text that is not a number gives 0, which fails the range check below
        // and is reported.
        const int row = name.mid(4).toInt();
        if (grid && row >= 1 && row <= grid->grid().maxRows())
            grid->grid().operatorActivateRow(row);
        else
            std::fprintf(stderr, "tessivar: --screenshot-press: the active window has no row %d\n",
                         row);
        return;
    }
    QAbstractButton* button =
        active && active->widget() ? active->widget()->findChild<QAbstractButton*>(name) : nullptr;
    // A hidden button counts as absent, so it is reported and not clicked.
    if (!button || !button->isVisible()) {
        std::fprintf(stderr, "tessivar: --screenshot-press: the active window has no button %s\n",
                     qPrintable(name));
        return;
    }
    button->click();
}

} // namespace

void scheduleScreenshot(Console& console, const QString& path, const QStringList& press) {
    // A bare X server has no window manager to maximise the window: fill the screen here.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        console.main().setGeometry(screen->availableGeometry());
    // Lets the resize and pending layout take effect before the open windows and the tree are
    // examined; user input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const bool windowsOpen = !console.main().area()->subWindowList().isEmpty();
    if (frmTree* tree = console.tree()) {
        tree->tvTree->expandAll();
        if (QTreeWidgetItem* logging = tree->item("Logging"); logging && !windowsOpen) {
            tree->tvTree->setCurrentItem(logging);
            tree->nodeClick(logging);
        }
        tree->tvTree->scrollToTop();
    }
    for (const QString& name : press)
        pressInActiveWindow(console, name);
    // The delay gives pressed buttons and opened windows time to draw. The lambda holds console by
    // reference, and the timer is tied to the main window, which the console owns.
    QTimer::singleShot(2500, &console.main(), [&console, path] {
        const QPixmap picture = console.main().grab();
        if (!picture.save(path))
            std::fprintf(stderr, "tessivar: cannot write %s\n", qPrintable(path));
        QApplication::quit();
    });
}

} // namespace tessivar::ui
