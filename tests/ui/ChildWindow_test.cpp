#include "monitor/FrameCalls.h"
#include "ui/RunningConsole.h"
#include "ui/base/ChildWindow.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tessivar {
namespace {

using testing::demoFrame;
using testing::RunningConsole;

// A window that counts its handlers and runs whatever a test gives its refresh.
class ProbeWindow : public ui::ChildWindow {
public:
    ProbeWindow(ui::WindowContext& context, const QString& title)
        : ChildWindow(context, QStringLiteral("frmProbe")) {
        setWindowTitle(title);
    }
    int loads = 0;
    int refreshes = 0;
    int activations = 0;
    std::function<void()> onRefresh;

protected:
    void load() override { ++loads; }
    void refresh() override {
        ++refreshes;
        if (onRefresh)
            onRefresh();
    }
    void activated() override { ++activations; }
};

struct ProbeFixture {
    ProbeFixture() : run(demoFrame()) {
        EXPECT_TRUE(run.start());
        run.console->main().windows().add("frmProbe", [this]() -> QWidget* {
            return new ProbeWindow(run.console->context(),
                                   QStringLiteral("Probe %1").arg(++opened));
        });
    }
    ProbeWindow* open() {
        QMdiSubWindow* sub = run.console->main().openByTitle(
            "frmProbe", "Probe " + std::to_string(opened + 1), QStringLiteral("probe"));
        return sub ? static_cast<ProbeWindow*>(sub->widget()) : nullptr;
    }
    RunningConsole run;
    int opened = 0;
};

TEST(ChildWindow, LoadsOnceAndRefreshesOnlyWhileItIsTheActiveChild) {
    ProbeFixture f;
    ProbeWindow* a = f.open();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->loads, 1);
    EXPECT_TRUE(a->tmrUpdate.isActive());
    EXPECT_EQ(a->tmrUpdate.interval(), f.run.console->inventory().pollInterval());
    ProbeWindow* b = f.open();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isActiveChild());
    EXPECT_FALSE(a->isActiveChild());
    EXPECT_FALSE(a->tmrUpdate.isActive());
    EXPECT_TRUE(b->tmrUpdate.isActive());

    ui::mdiMain::bringToFront(a->subWindow());
    EXPECT_TRUE(a->tmrUpdate.isActive());
    EXPECT_FALSE(b->tmrUpdate.isActive());
    EXPECT_EQ(a->activations, 2);
    EXPECT_EQ(a->loads, 1);
}

TEST(ChildWindow, ATickInsideABoxOfATickIsDropped) {
    ProbeFixture f;
    ProbeWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    int depth = 0;
    int deepest = 0;
    w->onRefresh = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // A box's nested event loop delivers the timer again.
        if (w->refreshes == 1)
            w->tick();
        --depth;
    };
    w->tick();
    EXPECT_EQ(w->refreshes, 1);
    EXPECT_EQ(deepest, 1);
    w->tick();
    EXPECT_EQ(w->refreshes, 2);
}

TEST(ChildWindow, ClosedDuringItsOwnHandlerItHidesAndGoesOnlyAfterTheHandler) {
    ProbeFixture f;
    ProbeWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    QPointer<ProbeWindow> alive = w;
    bool continuedSafely = false;
    w->guarded([&] {
        // The operator closes the window while a box of this handler is up.
        w->subWindow()->close();
        QApplication::processEvents();
        EXPECT_TRUE(alive);
        EXPECT_TRUE(w->isClosing());
        EXPECT_FALSE(w->subWindow()->isVisible());
        EXPECT_EQ(f.run.console->main().IsLoaded("frmProbe", ""), nullptr);
        w->tick(); // the timer of a closing window does nothing
        continuedSafely = w->refreshes == 0;
    });
    EXPECT_TRUE(continuedSafely);
    for (int i = 0; i < 5 && alive; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(alive);
}

// What a window asked the frame for while it was open reaches nothing once it has closed: the
// answer comes back to no window, and nothing is left waiting for it.
TEST(ChildWindow, AnAnswerForAWindowThatHasClosedReachesNothing) {
    ProbeFixture f;
    ProbeWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(f.run.drill("delay 300"), "OK");
    bool reached = false;
    callFrame(
        w->frameCalls(),
        [](FrameAccess& frame) {
            float timeout = 0;
            return frame.channel.SendDEBUGCmd("AC", timeout);
        },
        [&reached](std::string) { reached = true; });
    EXPECT_EQ(w->frameCalls().pending(), 1);
    QPointer<ProbeWindow> alive = w;
    w->subWindow()->close();
    for (int i = 0; i < 5 && alive; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive);
    f.run.sync();
    EXPECT_FALSE(reached);
    // The command itself went out: the engine had it before the window closed.
    const auto log = f.run.commandLog();
    EXPECT_TRUE(
        std::any_of(log.begin(), log.end(), [](const auto& c) { return c.command == "AC"; }));
}

} // namespace
} // namespace tessivar
