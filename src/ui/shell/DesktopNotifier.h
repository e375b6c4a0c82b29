#pragma once
// A system notification when a card goes offline while the operator is not looking at the
// console (main window minimised or not the active window). Offline events that arrive
// together (a storm polled over a few ticks, or while a box holds the poll cycle) become one
// notification. Without a system tray (a bare X server, the offscreen platform) it stays
// quiet.

#include "monitor/clsEventRecorder.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QSystemTrayIcon;
class QWidget;

namespace tessivar::ui {

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const QString& title, const QString& message)>;

    DesktopNotifier(QWidget& mainWindow, clsEventRecorder& recorder, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // Where notifications go; the system tray unless replaced (tests).
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // How long offline events are gathered into one notification, from the first.
    static constexpr int kGatherMs = 2000;
    void setGatherTime(int milliseconds) { gatherMs_ = milliseconds; }
    // Whether the desktop has a tray to notify through.
    static bool trayAvailable();
    // While the console watches several frames a card is named with its frame
    // ("studio A: Output 3").
    void setNameFrames(bool name) { nameFrames_ = name; }

private:
    void heard(const EventEntry& entry);
    void flush();
    void showInTray(const QString& title, const QString& message);

    QWidget& mainWindow_;
    clsEventRecorder& recorder_;
    int subscription_ = 0;
    Sink sink_;
    std::vector<std::string> pending_;
    int gatherMs_ = kGatherMs;
    bool nameFrames_ = false;
    QSystemTrayIcon* tray_ = nullptr;
};

} // namespace tessivar::ui
