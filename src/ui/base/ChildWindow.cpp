/*
 * Runs each child window's life: load runs once on first show, the refresh timer runs only while
 * the window is the active child, and handlers run through guarded. The busy count and the loaded,
 * active and closing flags are shared by show, activation, tick and close. A close that arrives
 * during a handler only hides the window, and finishClose completes it after the outermost handler
 * returns.
 */
#include "ui/base/ChildWindow.h"

#include "monitor/FrameCalls.h"
#include "ui/base/mdiMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace tessivar::ui {

ChildWindow::ChildWindow(WindowContext& context, const QString& kind, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName(kind);
    tmrUpdate.setObjectName(QStringLiteral("tmrUpdate"));
    connect(&tmrUpdate, &QTimer::timeout, this, [this] {
        if (context_.refreshByTimer)
            tick();
    });
    if (QMdiArea* area = context_.main.area())
        connect(area, &QMdiArea::subWindowActivated, this, &ChildWindow::onActivation);
}

IFrameCalls& ChildWindow::frameCalls() {
    // Made from the context on first use and kept for the window's life.
    if (!calls_)
        calls_ = context_.frameCalls();
    return *calls_;
}

QMdiSubWindow* ChildWindow::subWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void ChildWindow::guarded(const std::function<void()>& action) {
    ++busy_;
    action();
    --busy_;
    // Only the outermost guarded call, with busy_ back at 0, finishes a close that arrived during
    // it; nested calls leave the close pending.
    if (busy_ == 0 && closePending_)
        finishClose();
}

void ChildWindow::tick() {
    if (!loaded_ || inTick_ || closePending_ || (busy_ > 0 && !ticksDuringHandlers_))
        return;
    inTick_ = true;
    guarded([this] { refresh(); });
    inTick_ = false;
}

void ChildWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window kept for reuse (the main window's reclock and converter windows) is shown
    // again after a close that waited for its handler: it is open again.
    if (closePending_ && busy_ == 0) {
        closePending_ = false;
        setProperty("tessivarClosing", false);
    }
    ensureLoaded();
}

void ChildWindow::ensureLoaded() {
    if (loaded_ || closePending_)
        return;
    loaded_ = true;
    // A positive interval set by the window wins; otherwise the context's poll interval applies,
    // so interval_ 0 with a pollInterval of 1000 gives 1000 ms.
    tmrUpdate.setInterval(interval_ > 0 ? interval_ : context_.pollInterval());
    tmrUpdate.start();
    guarded([this] { load(); });
    // The window may have become the active child before it was loaded.
    if (QMdiSubWindow* sub = subWindow(); sub && !closePending_) {
        if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() == sub) {
            // active_ may already be true from an activation before load; clearing it makes
            // onActivation see a change and run activated().
            active_ = false;
            onActivation(sub);
        }
    }
}

void ChildWindow::onActivation(QMdiSubWindow* window) {
    const bool nowActive = window != nullptr && window == subWindow() && !closePending_;
    if (!loaded_) {
        active_ = nowActive;
        return;
    }
    if (nowActive == active_)
        return;
    active_ = nowActive;
    if (nowActive) {
        guarded([this] { activated(); });
        if (active_ && !closePending_) {
            tmrUpdate.setInterval(interval_ > 0 ? interval_ : context_.pollInterval());
            tmrUpdate.start();
        }
    } else {
        tmrUpdate.stop();
        guarded([this] { deactivated(); });
    }
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    if (busy_ > 0) {
        // A handler of this window is still on the stack (inside a box or a yield): hide now,
        // go when it returns.
        closePending_ = true;
        setProperty("tessivarClosing", true);
        tmrUpdate.stop();
        if (QMdiSubWindow* sub = subWindow())
            sub->hide();
        // Ignoring the event keeps the widget alive while its handler is still on the stack.
        event->ignore();
        return;
    }
    tmrUpdate.stop();
    event->accept();
}

void ChildWindow::finishClose() {
    QPointer<QMdiSubWindow> sub = subWindow();
    QPointer<ChildWindow> self = this;
    QTimer::singleShot(0, this, [this, sub, self] {
        if (!self)
            return;
        // busy_ is reset so the repeated closeEvent accepts instead of deferring again.
        busy_ = 0;
        if (sub)
            sub->close();
        else
            close();
    });
}

} // namespace tessivar::ui
