#include "ui/shell/ScreenshotJob.h"

#include "ui/base/mdiMain.h"
#include "ui/shell/Awareness.h"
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
#include <vector>

namespace tessivar::ui {

namespace {

constexpr int kStepMs = 600;
// The longest wait for the frames' rounds before the picture is taken anyway.
constexpr int kMostRoundWaitMs = 40000;
// Rounds every frame goes through first: the first one reads what was there at the start, the
// second shows what a drill sent meanwhile broke.
constexpr int kRoundsFirst = 2;

void takeScreenshot(Console& console, const QString& path, const QStringList& press);

// Counts each frame's poll rounds from now on and takes the picture once every frame has been
// round often enough, or the wait has been long enough.
class RoundWait : public QObject {
public:
    RoundWait(Console& console, QString path, QStringList press)
        : QObject(&console.main()), console_(console), path_(std::move(path)),
          press_(std::move(press)), rounds_(console.frameCount(), 0) {
        for (std::size_t i = 0; i < console.frameCount(); ++i)
            connect(&console.frame(i).awareness(), &FrameAwareness::roundDone, this, [this, i] {
                ++rounds_[i];
                check();
            });
        QTimer::singleShot(kMostRoundWaitMs, this, [this] { finish(); });
    }

private:
    void check() {
        for (int r : rounds_)
            if (r < kRoundsFirst)
                return;
        finish();
    }
    void finish() {
        if (done_)
            return;
        done_ = true;
        takeScreenshot(console_, path_, press_);
        deleteLater();
    }

    Console& console_;
    QString path_;
    QStringList press_;
    std::vector<int> rounds_;
    bool done_ = false;
};

} // namespace

void scheduleScreenshot(Console& console, const QString& path, const QStringList& press) {
    // A bare X server has no window manager to maximise the window: fill the screen here.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        console.main().setGeometry(screen->availableGeometry());
    if (console.severalFrames()) {
        new RoundWait(console, path, press);
        return;
    }
    takeScreenshot(console, path, press);
}

namespace {

// The tree first, then the presses (each once the frame work of the one before is back), then
// time for the last answers to arrive and repaint before the picture.
void takeScreenshot(Console& console, const QString& path, const QStringList& press) {
    QTimer::singleShot(kStepMs, &console.main(), [&console, path, press] {
        const bool windowsOpen = !console.main().area()->subWindowList().isEmpty();
        if (frmTree* tree = console.tree()) {
            if (console.severalFrames()) {
                // Every frame's root open one level: the frames side by side in the strip.
                for (int i = 0; i < tree->tvTree->topLevelItemCount(); ++i)
                    tree->tvTree->topLevelItem(i)->setExpanded(true);
            } else {
                tree->tvTree->expandAll();
            }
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

} // namespace

} // namespace tessivar::ui
