#include "ui/base/FrameWindows.h"

#include "ui/base/mdiMain.h"
#include "views/TreeNodes.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>

namespace tessivar::ui {

namespace {

// Which frame's windows a child window is, on the window itself (before it has a sub-window).
constexpr const char* kOwner = "tessivarFrameWindows";

} // namespace

FrameWindows::FrameWindows(mdiMain& main) : main_(main) {}

FrameWindows::~FrameWindows() = default;

bool FrameWindows::owns(const QMdiSubWindow* sub) const {
    const QWidget* w = sub ? sub->widget() : nullptr;
    return w && w->property(kOwner).value<quintptr>() == reinterpret_cast<quintptr>(this);
}

std::vector<QMdiSubWindow*> FrameWindows::windows() const {
    std::vector<QMdiSubWindow*> mine;
    for (QMdiSubWindow* sub : main_.area()->subWindowList())
        if (owns(sub))
            mine.push_back(sub);
    return mine;
}

QMdiSubWindow* FrameWindows::IsLoaded(const std::string& kind, const std::string& title) const {
    for (QMdiSubWindow* sub : windows()) {
        const QWidget* w = sub->widget();
        // A window the operator closed while one of its handlers ran is only hidden until
        // the handler returns: it is no longer there to be found.
        if (w->property("tessivarClosing").toBool())
            continue;
        if (windowMatches(w->objectName().toStdString(), w->windowTitle().toStdString(), kind,
                          title))
            return sub;
    }
    return nullptr;
}

QString FrameWindows::titled(const QString& title) const {
    return name_.isEmpty() ? title : title + QStringLiteral(" - ") + name_;
}

void FrameWindows::retitle(QMdiSubWindow* sub) const {
    if (QWidget* w = sub->widget())
        sub->setWindowTitle(titled(w->windowTitle()));
}

QMdiSubWindow* FrameWindows::showChild(QWidget* window) {
    window->setProperty(kOwner, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    QMdiSubWindow* sub = main_.showChild(window);
    retitle(sub);
    // A window that changes its own title keeps the frame's name after it.
    connect(window, &QWidget::windowTitleChanged, sub, [this, sub] { retitle(sub); });
    return sub;
}

QMdiSubWindow* FrameWindows::openSingle(const std::string& kind, const QString& name) {
    return openByTitle(kind, {}, name);
}

QMdiSubWindow* FrameWindows::openByTitle(const std::string& kind, const std::string& title,
                                         const QString& name) {
    if (QDockWidget* dock = main_.dockWindow(kind)) {
        main_.showDock(dock);
        return nullptr;
    }
    if (QMdiSubWindow* open = IsLoaded(kind, title)) {
        mdiMain::bringToFront(open);
        return open;
    }
    QWidget* w = registry_.create(kind);
    if (!w) {
        main_.notAvailable(name);
        return nullptr;
    }
    return showChild(w);
}

void FrameWindows::openKept(const std::string& kind, const QString& name) {
    for (auto& [k, sub] : kept_) {
        if (k != kind || !sub)
            continue;
        // Closing the sub-window closed (hid) the window inside it as well.
        if (QWidget* w = sub->widget())
            w->show();
        sub->show();
        mdiMain::bringToFront(sub);
        return;
    }
    QWidget* w = registry_.create(kind);
    if (!w) {
        main_.notAvailable(name);
        return;
    }
    QMdiSubWindow* sub = showChild(w);
    // Reused for the rest of the run, also after the operator closed it.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    kept_.emplace_back(kind, sub);
}

void FrameWindows::setFrameName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    for (QMdiSubWindow* sub : windows())
        retitle(sub);
}

void FrameWindows::closeAll() {
    for (auto& [kind, sub] : kept_)
        if (sub)
            sub->setAttribute(Qt::WA_DeleteOnClose, true);
    kept_.clear();
    for (QMdiSubWindow* sub : windows())
        sub->close();
}

} // namespace tessivar::ui
