#pragma once
// The frame every child window opened from the tree or the menus shares: its kind (class
// name, the identity IsLoaded looks for), the refresh timer that runs only while the window
// is the active child, and the guards that make nested event loops safe.
//
// A message box or a yield inside a handler runs a nested event loop, in which the timer can
// fire again and the operator can close the window. So: a tick never runs inside another
// tick (or, unless a window asks for it, inside one of its handlers), and a close that
// arrives while a handler of the window runs only hides it; the window goes once the handler
// has returned, so no handler ever continues on a destroyed window. Handlers that yield ask
// isClosing() afterwards and stop.

#include "monitor/FrameCalls.h"
#include "ui/base/WindowContext.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QMdiSubWindow;

namespace tessivar::ui {

class ChildWindow : public QWidget {
    Q_OBJECT
public:
    // kind is the window's class name ("frmInputCard").
    ChildWindow(WindowContext& context, const QString& kind, QWidget* parent = nullptr);

    QTimer tmrUpdate;

    // The window's own sub-window in the main window's area, once it is shown there.
    QMdiSubWindow* subWindow() const;
    bool isActiveChild() const { return active_; }
    bool isLoaded() const { return loaded_; }
    // The operator closed the window while one of its handlers was running.
    bool isClosing() const { return closePending_; }

    // The window's own calls to the frame engine, made on first use. They live as long as
    // the window: what is still under way when it closes reaches nothing.
    IFrameCalls& frameCalls();

    // Runs an operator action (or any handler) so that a close during it waits for its end.
    void guarded(const std::function<void()>& action);

    // The refresh timer's handler, public so tests can drive it without waiting.
    void tick();

protected:
    // The load handler: runs once, when the window is first shown (already placed). The
    // refresh timer starts with pollInterval after it.
    virtual void load() {}
    // One tick of the refresh timer.
    virtual void refresh() {}
    // The window became the active child (its timer starts right after) / stopped being it.
    virtual void activated() {}
    virtual void deactivated() {}
    // Ticks normally wait while a handler of the window runs; the switch panel's continual
    // status runs during its own yields.
    void setTicksDuringHandlers(bool on) { ticksDuringHandlers_ = on; }
    // The refresh timer's interval; pollInterval unless a window sets its own.
    void setRefreshInterval(int milliseconds) { interval_ = milliseconds; }

    WindowContext& context_;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ensureLoaded();
    void onActivation(QMdiSubWindow* window);
    void finishClose();

    std::unique_ptr<IFrameCalls> calls_;
    int busy_ = 0;
    bool inTick_ = false;
    bool loaded_ = false;
    bool active_ = false;
    bool closePending_ = false;
    bool ticksDuringHandlers_ = false;
    int interval_ = 0;
};

} // namespace tessivar::ui
