#include "ui/shell/ScreenshotJob.h"

#include "ui/base/mdiMain.h"
#include "ui/shell/Console.h"
#include "ui/shell/PressJob.h"
#include "ui/shell/frmTree.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace tessivar::ui {

void scheduleScreenshot(Console& console, const QString& path, const QStringList& press) {
    // A bare X server has no window manager to maximise the window: fill the screen here.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        console.main().setGeometry(screen->availableGeometry());
    // The tree first, then the presses (each once the frame work of the one before is back),
    // then time for the last answers to arrive and repaint before the picture.
    constexpr int kStepMs = 600;
    QTimer::singleShot(kStepMs, &console.main(), [&console, path, press] {
        const bool windowsOpen = !console.main().area()->subWindowList().isEmpty();
        if (frmTree* tree = console.tree()) {
            tree->tvTree->expandAll();
            if (QTreeWidgetItem* logging = tree->item("Logging"); logging && !windowsOpen) {
                tree->tvTree->setCurrentItem(logging);
                tree->nodeClick(logging);
            }
            tree->tvTree->scrollToTop();
        }
        PressSteps steps;
        steps.spacingMs = kStepMs;
        // A script that drills the simulated frame while the picture waits learns here when
        // the window is up and the wait has begun.
        steps.pressing = [](const QString& name) {
            std::printf("pressing %s\n", qPrintable(name));
            std::fflush(stdout);
        };
        steps.done = [&console, path] {
            QTimer::singleShot(2 * kStepMs, &console.main(), [&console, path] {
                const QPixmap picture = console.main().grab();
                if (!picture.save(path))
                    std::fprintf(stderr, "tessivar: cannot write %s\n", qPrintable(path));
                QApplication::quit();
            });
        };
        pressInTurn(console, press, std::move(steps));
    });
}

} // namespace tessivar::ui
