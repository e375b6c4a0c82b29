#pragma once
// The child windows of one frame. Every frame a console watches has its own: the kinds its
// tree and menus can open (its registry), its open windows among the main window's children
// (found by kind and title among its own only, so "Output 3" of two frames are two windows),
// and the frame's name after each of their titles while the console watches several frames
// ("Output 3 - studio A"); with one frame the titles are what they always were.

#include "ui/base/WindowRegistry.h"

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace tessivar::ui {

class mdiMain;

class FrameWindows : public QObject {
    Q_OBJECT
public:
    explicit FrameWindows(mdiMain& main);
    ~FrameWindows() override;

    WindowRegistry& registry() { return registry_; }
    mdiMain& main() { return main_; }

    // This frame's open window of that kind (class name) and, when title is not empty, that
    // title (without the frame's name), both ignoring letter case; nullptr when none is open.
    QMdiSubWindow* IsLoaded(const std::string& kind, const std::string& title) const;
    // Adds a window of this frame as a child, placed and shown as every child is.
    QMdiSubWindow* showChild(QWidget* window);
    // Opens a registered kind (a box when it is not available yet) or brings the open one to
    // the front. name is what the box calls the window.
    QMdiSubWindow* openSingle(const std::string& kind, const QString& name);
    QMdiSubWindow* openByTitle(const std::string& kind, const std::string& title,
                               const QString& name);
    // A window made once and shown again after the operator closed it (the reclock and the
    // converter range windows).
    void openKept(const std::string& kind, const QString& name);

    // The frame's name after its windows' titles; empty: the titles alone.
    void setFrameName(const QString& name);
    const QString& frameName() const { return name_; }
    // The title a window of this frame shows for its own title.
    QString titled(const QString& title) const;

    // This frame's windows among the main window's children, in the area's order.
    std::vector<QMdiSubWindow*> windows() const;
    bool owns(const QMdiSubWindow* sub) const;
    // Closes every window of this frame, the kept ones for good.
    void closeAll();

private:
    void retitle(QMdiSubWindow* sub) const;

    mdiMain& main_;
    WindowRegistry registry_;
    QString name_;
    // The windows made once, by kind.
    std::vector<std::pair<std::string, QPointer<QMdiSubWindow>>> kept_;
};

} // namespace tessivar::ui
