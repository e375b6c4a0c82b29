/*
 * Builds the program's main window around a QMdiArea and routes its menus. The constructor creates
 * the menus and connects each item to one of three things: an Actions callback that setActions
 * supplies later, the FrameWindows that is current at the time of the click (its own until
 * setFrameWindows swaps it), or a handler in this file. Child windows enter through showChild,
 * which sizes them to the area's viewport. An event filter on that viewport then keeps children
 * that reach its edges stretched when the viewport is resized. The Window menu is rebuilt each
 * time it is about to show, and closing the window runs its steps only once.
 */
#include "ui/base/mdiMain.h"

#include "common/OperatorPrompt.h"
#include "monitor/MonitorPorts.h"
#include "ui/base/UserGuide.h"
#include "ui/base/frmAbout.h"
#include "views/TreeNodes.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QUrl>

namespace tessivar::ui {

// current_ is taken from own_.get() in the initialiser list, which works only because own_ is
// declared before current_ in the class; reordering those members would read own_ before it
// exists.
mdiMain::mdiMain(IOperatorPrompt& prompt, QWidget* parent)
    : QMainWindow(parent), prompt_(prompt), own_(std::make_unique<FrameWindows>(*this)),
      current_(own_.get()) {
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QStringLiteral("Quorvel Tessivar"));
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("mdiArea"));
    area_->setBackground(palette().brush(QPalette::Dark));
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area_);
    // Without this filter, eventFilter never sees the viewport's resizes and children stop
    // following the area's edges; the destructor removes it again before the area is deleted.
    area_->viewport()->installEventFilter(this);

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuExit = mnuFile->addAction(QStringLiteral("&Exit"));
    mnuSettings = menuBar()->addMenu(QStringLiteral("&Settings"));
    mnuFrameType = mnuSettings->addAction(QStringLiteral("&FrameType"));
    mnuReinitialize = mnuSettings->addAction(QStringLiteral("&Reinitialize"));
    mnuRedundantMatrix = mnuSettings->addAction(QStringLiteral("&Matrix Watchdog..."));
    mnuReclock = mnuSettings->addAction(QStringLiteral("&Output Reclock Rates..."));
    mnuConverter = mnuSettings->addAction(QStringLiteral("&HD To SD Converter Options..."));
    mnuWindow = menuBar()->addMenu(QStringLiteral("&Window"));
    // Owned by the main window, so the window list's rebuild keeps it.
    mnuPortNames = new QAction(QStringLiteral("Input and Output &Names..."), this);
    // Tile, Cascade and Close All are owned by the window for the same reason as the names item:
    // fillWindowMenu clears the menu on every showing and adds them back each time.
    mnuTile = new QAction(QStringLiteral("&Tile"), this);
    mnuCascade = new QAction(QStringLiteral("&Cascade"), this);
    mnuCloseAll = new QAction(QStringLiteral("C&lose All"), this);
    connect(mnuTile, &QAction::triggered, area_, &QMdiArea::tileSubWindows);
    connect(mnuCascade, &QAction::triggered, area_, &QMdiArea::cascadeSubWindows);
    connect(mnuCloseAll, &QAction::triggered, area_, &QMdiArea::closeAllSubWindows);
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuUserGuide = mnuHelp->addAction(QStringLiteral("&User Guide"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About"));

    // The Exit item is live from construction but does nothing until setActions provides
    // endProgram.
    connect(mnuExit, &QAction::triggered, this, [this] {
        if (actions_.endProgram)
            actions_.endProgram();
    });
    connect(mnuFrameType, &QAction::triggered, this, &mdiMain::mnuFrameType_Click);
    connect(mnuReinitialize, &QAction::triggered, this, &mdiMain::mnuReinitialize_Click);
    // This goes through mdiMain::openSingle, so the frame is the one current when the item is
    // clicked, not the one current when it was connected.
    connect(mnuRedundantMatrix, &QAction::triggered, this,
            [this] { openSingle("frmRedundantMain", QStringLiteral("Matrix Watchdog")); });
    // Reclock and converter options use openKept on the current frame windows, a different path
    // from openSingle.
    connect(mnuReclock, &QAction::triggered, this, [this] {
        current_->openKept("frmReclock", QStringLiteral("Output Reclock Rate Selection"));
    });
    connect(mnuConverter, &QAction::triggered, this, [this] {
        current_->openKept("frmConvRange",
                           QStringLiteral("HD To SD Converter Card Option Selection"));
    });
    connect(mnuUserGuide, &QAction::triggered, this, &mdiMain::openUserGuide);
    connect(mnuAbout, &QAction::triggered, this, [this] {
        // A window of its own, not a child: the main window stays usable. There is one about
        // box; asking again brings it forward.
        if (!about_)
            about_ = new frmAbout(nullptr);
        about_->show();
        about_->raise();
        about_->activateWindow();
    });
    // Filling the menu just before it shows means its list of windows and their checked states are
    // never stale.
    connect(mnuWindow, &QMenu::aboutToShow, this, &mdiMain::fillWindowMenu);
    connect(mnuPortNames, &QAction::triggered, this,
            [this] { openSingle("frmPortNames", QStringLiteral("Input and Output Names")); });
}

mdiMain::~mdiMain() {
    // about_ is a QPointer, so if the box was already destroyed it reads as null and the delete
    // does nothing.
    delete about_;
    // The viewport tells its own end to the filter while the area around it is half gone:
    // nothing may ask the area anything then.
    area_->viewport()->removeEventFilter(this);
    // The children go before the frame windows' bookkeeping does.
    delete area_;
}

// The dock is created on the first call only; later calls put the new tree in the same dock. tree
// must not be null, because its width is read.
void mdiMain::setTree(QWidget* tree) {
    if (!dock_) {
        dock_ = new QDockWidget(this);
        dock_->setObjectName(QStringLiteral("dockTree"));
        dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
        dock_->setTitleBarWidget(new QWidget(dock_));
        addDockWidget(Qt::LeftDockWidgetArea, dock_);
    }
    // deleteLater defers the old tree's deletion to the event loop, so code still running inside
    // it can return first; passing the same tree again keeps it.
    if (tree_ && tree_ != tree)
        tree_->deleteLater();
    tree_ = tree;
    dock_->setWidget(tree);
    // The dock takes the tree's width at the moment of the call and holds it fixed, so the tree
    // should already have the width it needs.
    dock_->setFixedWidth(tree->width());
}

int mdiMain::treeWidth() const {
    // Before any tree has been set there is no dock, and the width is 0.
    return dock_ ? dock_->width() : 0;
}

void mdiMain::setWatchdogMenu(const std::string& answer) {
    // Item adapts the watchdog QAction to IWatchdogMenuItem, so applyWatchdogMenuWhilePolling can
    // show, hide, enable or disable it without knowing Qt; it lives only for this call.
    struct Item : IWatchdogMenuItem {
        explicit Item(QAction* a) : action(a) {}
        void setVisible(bool visible) override { action->setVisible(visible); }
        void setEnabled(bool enabled) override { action->setEnabled(enabled); }
        QAction* action;
    } item(mnuRedundantMatrix);
    applyWatchdogMenuWhilePolling(answer, item);
}

QMdiSubWindow* mdiMain::IsLoaded(const std::string& F_Form, const std::string& strName) const {
    // The first match in the area's window order is returned, and the matching itself is left to
    // windowMatches, which receives the object name and the title.
    for (QMdiSubWindow* sub : area_->subWindowList()) {
        const QWidget* w = sub->widget();
        // A window the operator closed while one of its handlers ran is only hidden until
        // the handler returns: it is no longer there to be found.
        if (!w || w->property("tessivarClosing").toBool())
            continue;
        if (windowMatches(w->objectName().toStdString(), w->windowTitle().toStdString(), F_Form,
                          strName))
            return sub;
    }
    return nullptr;
}

QMdiSubWindow* mdiMain::showChild(QWidget* window) {
    QMdiSubWindow* sub = area_->addSubWindow(window);
    // With WA_DeleteOnClose, closing the sub-window deletes it together with the form it holds, so
    // IsLoaded cannot find it afterwards.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->show();
    // The area already starts at the tree's right edge: the child takes all of it, unless it
    // is a small form or a fixed-width grid, which would only float in so much room.
    const QSize room = area_->viewport()->size();
    const QString content = window->property(kContentSize).toString();
    // Example with an 800x600 viewport and a form whose natural size is 300x200: with no property
    // it gets 0,0,800x600; with "both" it gets 300x200; with "width" it gets 300x600. A 1000x700
    // form is capped to 800x600 in every case.
    if (content.isEmpty()) {
        sub->setGeometry(0, 0, room.width(), room.height());
    } else {
        sub->adjustSize();
        const int height = content == QLatin1String("width") ? room.height() : sub->height();
        sub->setGeometry(0, 0, std::min(sub->width(), room.width()),
                         std::min(height, room.height()));
    }
    bringToFront(sub);
    return sub;
}

bool mdiMain::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport's resizes are handled here; every event still goes on to the base filter.
    if (event->type() == QEvent::Resize && watched == area_->viewport()) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        keepChildrenFitted(resize->oldSize(), resize->size());
    }
    return QMainWindow::eventFilter(watched, event);
}

// Children open filling the area; one that still reaches its bottom or right edge keeps
// reaching it when the area changes size (a dock shown or hidden, the main window resized),
// instead of being cut off behind scroll bars.
void mdiMain::keepChildrenFitted(const QSize& before, const QSize& now) {
    // The first resize reports an invalid old size, and there is no earlier edge to follow then.
    if (!before.isValid())
        return;
    for (QMdiSubWindow* sub : area_->subWindowList()) {
        // Minimised and maximised children are placed by the area itself and are left alone.
        if (sub->isMinimized() || sub->isMaximized())
            continue;
        QRect g = sub->geometry();
        // Example: the viewport grows from 800x600 to 1000x600. A child at 0,0,800x600 has bottom
        // 599 and right 799, so its right edge moves to 999 and it becomes 1000 wide. A child only
        // 300 wide has right 299 and is left as it is.
        if (g.bottom() == before.height() - 1)
            g.setBottom(now.height() - 1);
        if (g.right() == before.width() - 1)
            g.setRight(now.width() - 1);
        if (g != sub->geometry())
            sub->setGeometry(g);
    }
}

// Static, so it works for any sub-window; a null window is ignored.
void mdiMain::bringToFront(QMdiSubWindow* window) {
    if (!window)
        return;
    // raise alone would leave a minimised window minimised, so it is restored first.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    // The window is only made active when it belongs to an area.
    if (QMdiArea* a = window->mdiArea())
        a->setActiveSubWindow(window);
}

void mdiMain::notAvailable(const QString& name) {
    prompt_.tell(notAvailableText(name).toStdString());
}

QMdiSubWindow* mdiMain::openSingle(const std::string& kind, const QString& name) {
    return current_->openSingle(kind, name);
}

void mdiMain::showDock(QDockWidget* dock) {
    dock->show();
    dock->raise();
}

void mdiMain::addDockWindow(const std::string& kind, QDockWidget* dock) {
    // A kind that is added again replaces its dock in place, keeping its position, so each kind is
    // listed only once.
    for (auto& [k, d] : dockWindows_) {
        if (k == kind) {
            d = dock;
            return;
        }
    }
    dockWindows_.emplace_back(kind, dock);
}

QDockWidget* mdiMain::dockWindow(const std::string& kind) const {
    for (const auto& [k, dock] : dockWindows_)
        if (k == kind)
            return dock;
    return nullptr;
}

QMdiSubWindow* mdiMain::openByTitle(const std::string& kind, const std::string& title,
                                    const QString& name) {
    return current_->openByTitle(kind, title, name);
}

void mdiMain::fillWindowMenu() {
    // clear deletes the per-window actions created on the last showing; the fixed items survive
    // because they are owned elsewhere.
    mnuWindow->clear();
    for (const auto& [kind, dock] : dockWindows_)
        mnuWindow->addAction(dock->toggleViewAction());
    if (!dockWindows_.empty())
        mnuWindow->addSeparator();
    for (QAction* a : windowMenuActions_)
        mnuWindow->addAction(a);
    mnuWindow->addAction(mnuPortNames);
    mnuWindow->addSeparator();
    const auto subs = area_->subWindowList();
    // The arrangement items are disabled when every child is hidden, not only when there are no
    // children.
    const bool anyShown =
        std::any_of(subs.begin(), subs.end(), [](QMdiSubWindow* s) { return s->isVisible(); });
    for (QAction* a : {mnuTile, mnuCascade, mnuCloseAll}) {
        a->setEnabled(anyShown);
        mnuWindow->addAction(a);
    }
    mnuWindow->addSeparator();
    // The placeholder appears only when there are no sub-windows at all; when some exist but all
    // are hidden, the list after the separator stays empty.
    if (subs.isEmpty()) {
        mnuWindow->addAction(QStringLiteral("(no windows open)"))->setEnabled(false);
        return;
    }
    // Only visible windows are numbered, so the numbers stay consecutive. For example, with
    // windows A, B and C where B is hidden, the menu shows "&1 A" and "&2 C", and the digit
    // becomes the mnemonic.
    int n = 1;
    for (QMdiSubWindow* sub : subs) {
        if (!sub->isVisible())
            continue;
        QAction* a =
            mnuWindow->addAction(QStringLiteral("&%1 %2").arg(n++).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == area_->activeSubWindow());
        // The action captures the sub-window pointer; the action is deleted when the menu is next
        // filled.
        connect(a, &QAction::triggered, this, [sub] { bringToFront(sub); });
    }
}

void mdiMain::mnuFrameType_Click() {
    // The text that frameInfo returns is shown in a box through the prompt; nothing happens until
    // it is set.
    if (actions_.frameInfo)
        prompt_.tell(actions_.frameInfo());
}

void mdiMain::mnuReinitialize_Click() {
    if (actions_.reinitialize)
        actions_.reinitialize();
}

// Closing never waits for the link: the frame engine sends the verbose-on character when the
// link is live and ends within a second, whatever the link is doing.
void mdiMain::closeEvent(QCloseEvent* event) {
    // closed_ makes the shutdown run once: a later close event is accepted without closing the
    // children or calling close again.
    if (closed_) {
        event->accept();
        return;
    }
    closed_ = true;
    // Child windows go first: their refresh timers stop with them.
    area_->closeAllSubWindows();
    event->accept();
    // When no close action is set, the program simply quits.
    if (actions_.close)
        actions_.close();
    else
        QApplication::quit();
}

void mdiMain::openUserGuide() {
    // An empty path means the guide was found neither beside the program nor in the places listed
    // by builtGuidePlaces.
    const QString guide = userGuidePath(QCoreApplication::applicationDirPath(), builtGuidePlaces());
    if (guide.isEmpty()) {
        prompt_.tell("The user guide is not installed with this program. It is README.md of the "
                     "Tessivar sources, and tessivar(1) in the manual.",
                     PromptIcon::Information, kProgramTitle);
        return;
    }
    // openUrl returns false when no program on the desktop handles the file, and then the path is
    // shown to the operator instead.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        prompt_.tell("No program on this desktop opens " + guide.toStdString() +
                         ". Open it with a text editor or a Markdown viewer.",
                     PromptIcon::Information, kProgramTitle);
}

} // namespace tessivar::ui
