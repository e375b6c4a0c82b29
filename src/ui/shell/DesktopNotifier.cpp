/*
 * Subscribes to the event recorder when constructed and unsubscribes when destroyed. heard keeps
 * only offline events that name a card, arriving while the main window is minimised or inactive,
 * and queues each card's name. The first queued name arms a single timer, and flush joins the
 * names into one message for the sink. The default sink shows it through a tray icon made at the
 * first message.
 */
#include "ui/shell/DesktopNotifier.h"

#include "common/OperatorPrompt.h"
#include "views/frmEvents.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace tessivar::ui {

DesktopNotifier::DesktopNotifier(QWidget& mainWindow, clsEventRecorder& recorder, QObject* parent)
    : QObject(parent), mainWindow_(mainWindow), recorder_(recorder) {
    subscription_ = recorder_.subscribe([this](const EventEntry& e) { heard(e); });
    sink_ = [this](const QString& title, const QString& message) { showInTray(title, message); };
}

DesktopNotifier::~DesktopNotifier() {
    recorder_.unsubscribe(subscription_);
}

bool DesktopNotifier::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void DesktopNotifier::heard(const EventEntry& entry) {
    if (!entry.offline || entry.card.empty())
        return;
    // Judged now: a modal box opened right after the event takes the focus itself.
    if (!mainWindow_.isMinimized() && mainWindow_.isActiveWindow())
        return;
    // The timer is armed only while the queue is empty, so the gathering window runs from the
    // first event: with 2000 ms, events at 0, 500 and 1800 ms make one notification at 2000 ms.
    if (pending_.empty())
        QTimer::singleShot(gatherMs_, this, &DesktopNotifier::flush);
    // The frame prefix is added only while frames are being named and the event carries a frame.
    pending_.push_back(nameFrames_ && !entry.frame.empty() ? entry.frame + ": " + entry.card
                                                           : entry.card);
}

void DesktopNotifier::flush() {
    if (pending_.empty())
        return;
    const QString message = QString::fromStdString(offlineNotificationText(pending_));
    pending_.clear();
    if (sink_)
        sink_(QString::fromUtf8(kProgramTitle), message);
}

void DesktopNotifier::showInTray(const QString& title, const QString& message) {
    if (!trayAvailable())
        return;
    // The icon is made once and kept; clicking its message restores the main window from minimised
    // and activates it.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
        tray_->setToolTip(QString::fromUtf8(kProgramTitle));
        // Clicking the message or the icon brings the console back.
        connect(tray_, &QSystemTrayIcon::messageClicked, &mainWindow_, [this] {
            mainWindow_.setWindowState(mainWindow_.windowState() & ~Qt::WindowMinimized);
            mainWindow_.raise();
            mainWindow_.activateWindow();
        });
        tray_->show();
    }
    tray_->showMessage(title, message, QSystemTrayIcon::Warning);
}

} // namespace tessivar::ui
