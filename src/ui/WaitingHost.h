#pragma once
// The window system as a switching window's core needs it while it waits for the frame:
// events handled between commands, sleeps inside the event loop, progress shown by the
// window. Every answer says whether the window is closing, so the core stops at once.

#include "switching/RoutingState.h"
#include "ui/ChildWindow.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <utility>

namespace tessivar::ui {

class WaitingHost : public ISwitchPanelHost {
public:
    using Progress = std::function<void(int n, int total)>;
    WaitingHost(ChildWindow& window, Progress progress)
        : window_(window), progress_(std::move(progress)) {}
    bool yieldEvents() override { return window_.yieldEvents(); }
    bool pauseFor(int milliseconds) override {
        // Sleeps in the event loop until something happens or the time is up, instead of
        // spinning over an empty queue.
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        return !window_.isClosing();
    }
    void statusProgress(int n, int total) override { progress_(n, total); }

private:
    ChildWindow& window_;
    Progress progress_;
};

} // namespace tessivar::ui
