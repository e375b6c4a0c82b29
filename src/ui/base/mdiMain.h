#pragma once

#include "ui/base/FrameWindows.h"
#include "ui/base/WindowRegistry.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QDockWidget;

namespace tessivar {
class IOperatorPrompt;
} // namespace tessivar

namespace tessivar::ui {

class frmAbout;

// The program's main window: a multiple-document frame holding the navigation tree at its
// left and every other window as a child, with the menus and the status bar.
class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    // What the menus act on; filled by the console once its shared objects exist.
    struct Actions {
        std::function<void()> reinitialize; // the card inventory again
        std::function<std::string()> frameInfo;
        std::function<void()> endProgram; // "&Exit": at once, nothing closed first
        // The window closes: the frame engine ends, then the program.
        std::function<void()> close;
    };

    explicit mdiMain(IOperatorPrompt& prompt, QWidget* parent = nullptr);
    // The about box is not a child, so it goes with the main window explicitly.
    ~mdiMain() override;

    void setActions(Actions actions) { actions_ = std::move(actions); }
    // The windows of the frame the menus act on: the main window's own until a console
    // hands it a frame's.
    FrameWindows& frameWindows() { return *current_; }
    void setFrameWindows(FrameWindows* windows) { current_ = windows ? windows : own_.get(); }
    WindowRegistry& windows() { return current_->registry(); }
    QMdiArea* area() const { return area_; }

    // The tree, docked along the left edge; rebuilt by "&Reinitialize".
    void setTree(QWidget* tree);
    QWidget* tree() const { return tree_; }
    int treeWidth() const;

    // "YES": the watchdog item is shown and enabled; "CAPABLE": greyed, visibility kept;
    // anything else: hidden.
    void setWatchdogMenu(const std::string& isRedundantFrameAnswer);

    // An open child window of that kind (class name) and, when strName is not empty, that
    // title (its own, without a frame's name); both compared ignoring letter case. nullptr
    // when none is open.
    QMdiSubWindow* IsLoaded(const std::string& F_Form, const std::string& strName) const;
    // Adds a window as a child, placed to the right of the tree with the full height, and
    // shows it in front. A frame's window comes through its FrameWindows.
    QMdiSubWindow* showChild(QWidget* window);
    static void bringToFront(QMdiSubWindow* window);
    // Opens a registered kind of the menus' frame (a box when it is not available yet) or
    // brings the open one to the front. name is what the box calls the window.
    QMdiSubWindow* openSingle(const std::string& kind, const QString& name);
    QMdiSubWindow* openByTitle(const std::string& kind, const std::string& title,
                               const QString& name);
    // The box shown for a window that is not part of this build yet.
    void notAvailable(const QString& name);
    // Shows a dock window in front.
    void showDock(QDockWidget* dock);

    // An item the Window menu lists above the input and output names ("Facility Overview").
    void addWindowMenuAction(QAction* action) { windowMenuActions_.push_back(action); }

    // A window that lives in a dock of its own rather than among the children ("Events"):
    // opening its kind shows the dock, and the Window menu lists it first.
    void addDockWindow(const std::string& kind, QDockWidget* dock);
    QDockWidget* dockWindow(const std::string& kind) const;

    QMenu* mnuFile = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuSettings = nullptr;
    QAction* mnuFrameType = nullptr;
    QAction* mnuReinitialize = nullptr;
    QAction* mnuRedundantMatrix = nullptr;
    QAction* mnuReclock = nullptr;
    QAction* mnuConverter = nullptr;
    QMenu* mnuWindow = nullptr;
    // Above the window list: the names of the frame's inputs and outputs, then the
    // arrangements of the open windows.
    QAction* mnuPortNames = nullptr;
    QAction* mnuTile = nullptr;
    QAction* mnuCascade = nullptr;
    QAction* mnuCloseAll = nullptr;

    // A window that sets this property opens at the size of its content rather than filling
    // the area: "both" (a dialog-sized form) or "width" (a fixed-width grid, full height).
    static constexpr const char* kContentSize = "tessivarContentSize";
    QMenu* mnuHelp = nullptr;
    // Opens the README: the installed one, or the source tree's when run from a build tree.
    QAction* mnuUserGuide = nullptr;
    QAction* mnuAbout = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillWindowMenu();
    void keepChildrenFitted(const QSize& before, const QSize& now);
    void mnuFrameType_Click();
    void mnuReinitialize_Click();
    void openUserGuide();

    IOperatorPrompt& prompt_;
    Actions actions_;
    std::unique_ptr<FrameWindows> own_;
    FrameWindows* current_ = nullptr;
    QMdiArea* area_ = nullptr;
    QDockWidget* dock_ = nullptr;
    QWidget* tree_ = nullptr;
    QPointer<frmAbout> about_;
    // In the order they were added, as the Window menu lists them.
    std::vector<std::pair<std::string, QDockWidget*>> dockWindows_;
    std::vector<QAction*> windowMenuActions_;
    bool closed_ = false;
};

} // namespace tessivar::ui
