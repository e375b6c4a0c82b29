#include "ui/shell/ScreenshotJob.h"

#include "switching/PortNames.h"
#include "ui/controls/SpreadGrid.h"
#include "ui/shell/Console.h"
#include "ui/shell/frmTree.h"
#include "ui/shell/mdiMain.h"
#include "ui/switching/CrosspointView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessivar::ui {

namespace {

// "names:DIR" names the demo frame's ports from DIR/inputs.csv and DIR/outputs.csv, as an
// import would; "protect:N" protects output N.
bool prepareFrame(Console& console, const QString& name) {
    if (name.startsWith(QStringLiteral("names:"))) {
        const QString folder = name.mid(6);
        for (PortKind kind : {PortKind::Input, PortKind::Output}) {
            const QString path =
                folder + (kind == PortKind::Input ? QStringLiteral("/inputs.csv")
                                                  : QStringLiteral("/outputs.csv"));
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "tessivar: --screenshot-press: cannot read %s\n",
                             qPrintable(path));
                continue;
            }
            NamesCsv read = parseNamesCsv(file.readAll().toStdString(), kind, 32767);
            if (read.error)
                std::fprintf(stderr, "tessivar: %s line %d: %s\n", qPrintable(path),
                             read.error->line, read.error->message.c_str());
            else
                console.routing().names().replaceAll(kind, std::move(read.names));
        }
        return true;
    }
    if (name.startsWith(QStringLiteral("protect:"))) {
        console.routing().protection().setProtected(
            {static_cast<std::int16_t>(name.mid(8).toInt())}, true);
        return true;
    }
    return false;
}

void pressInActiveWindow(Console& console, const QString& name) {
    if (prepareFrame(console, name))
        return;
    QMdiSubWindow* active = console.main().area()->activeSubWindow();
    // "cell:IN,OUT" clicks that crosspoint of the active window's crosspoint view.
    if (name.startsWith(QStringLiteral("cell:"))) {
        CrosspointView* view =
            active && active->widget() ? active->widget()->findChild<CrosspointView*>() : nullptr;
        const QStringList numbers = name.mid(5).split(QLatin1Char(','));
        if (view && numbers.size() == 2) {
            view->click(numbers[0].toInt(), numbers[1].toInt());
            view->ensureVisible(numbers[0].toInt(), numbers[1].toInt());
        } else {
            std::fprintf(stderr, "tessivar: --screenshot-press: no crosspoint %s\n",
                         qPrintable(name));
        }
        return;
    }
    // "row:N" chooses row N of the active window's grid, as a double click would.
    if (name.startsWith(QStringLiteral("row:"))) {
        SpreadGridView* grid =
            active && active->widget() ? active->widget()->findChild<SpreadGridView*>() : nullptr;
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
    if (!button || !button->isVisible()) {
        std::fprintf(stderr, "tessivar: --screenshot-press: the active window has no button %s\n",
                     qPrintable(name));
        return;
    }
    button->click();
}

constexpr int kStepMs = 600;

// The steps in turn. Each waits until what the one before asked of the frame has come back
// (a Get Status of every output lasts longer than any fixed pause), then gives the windows a
// moment to be laid out and repainted.
struct Steps : std::enable_shared_from_this<Steps> {
    Steps(Console& c, std::vector<std::function<void()>> s) : console(c), steps(std::move(s)) {}

    void runNext() {
        if (next >= steps.size())
            return;
        steps[next++]();
        auto self = shared_from_this();
        // Twice: what came back may have asked for more (a take's read-back).
        console.engine().whenIdle([self] {
            self->console.engine().whenIdle([self] {
                QTimer::singleShot(kStepMs, &self->console.main(), [self] { self->runNext(); });
            });
        });
    }

    Console& console;
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
};

} // namespace

void scheduleScreenshot(Console& console, const QString& path, const QStringList& press) {
    // A bare X server has no window manager to maximise the window: fill the screen here.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        console.main().setGeometry(screen->availableGeometry());
    // One step after another, each once what the step before asked of the frame is back
    // (Get Status before Move Status).
    std::vector<std::function<void()>> steps;
    steps.emplace_back([&console] {
        const bool windowsOpen = !console.main().area()->subWindowList().isEmpty();
        if (frmTree* tree = console.tree()) {
            tree->tvTree->expandAll();
            if (QTreeWidgetItem* logging = tree->item("Logging"); logging && !windowsOpen) {
                tree->tvTree->setCurrentItem(logging);
                tree->nodeClick(logging);
            }
            tree->tvTree->scrollToTop();
        }
    });
    for (const QString& name : press)
        steps.emplace_back([&console, name] { pressInActiveWindow(console, name); });
    steps.emplace_back([] {}); // the last answers arrive and repaint
    steps.emplace_back([&console, path] {
        const QPixmap picture = console.main().grab();
        if (!picture.save(path))
            std::fprintf(stderr, "tessivar: cannot write %s\n", qPrintable(path));
        QApplication::quit();
    });
    auto sequence = std::make_shared<Steps>(console, std::move(steps));
    QTimer::singleShot(kStepMs, &console.main(), [sequence] { sequence->runNext(); });
}

} // namespace tessivar::ui
