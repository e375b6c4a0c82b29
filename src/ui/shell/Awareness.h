#pragma once
// What keeps the operator aware of the frame, on the user-interface thread: the frame's health
// as the engine judged it (the same judgement the monitor exports), the events of faults
// starting and ending, and where alerts go (the alerts panel in "notify" mode, a box that
// holds nothing in "boxes" mode). The console hands it what the engine tells; it asks the
// frame nothing.

#include "common/Clock.h"
#include "monitor/AlertMode.h"
#include "monitor/FaultWatch.h"
#include "monitor/MonitorPorts.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QDockWidget>

class QAction;
class QLabel;
class QToolButton;

namespace tessivar {
class IClock;
class IFrameCalls;
class ITimeFormatter;
class clsCardInventory;
class clsEventRecorder;
class clsQuorvelBoard;
} // namespace tessivar

namespace tessivar::ui {

class AlertBoxes;
class frmAlerts;
class frmTree;
class mdiMain;

class Awareness : public QObject {
    Q_OBJECT
public:
    struct Services {
        mdiMain& main;
        clsEventRecorder& events;
        AlertBoxes& boxes;
        IClock& clock;
        ITimeFormatter& formatter;
        // Opens the window of the tree node with this text ("Output 3").
        std::function<void(const std::string& nodeText)> openNode;
        // The operating system's user, named with each acknowledgement in the history.
        std::string user{};
    };

    explicit Awareness(Services services);
    ~Awareness() override;

    // The engine's judgement, as last published.
    const FaultWatch& watch() const { return watch_; }
    AlertList& alerts() { return alerts_; }
    frmAlerts* alertsWindow() const;
    QDockWidget* alertsDock() const { return dock_; }
    // Shows the alerts panel in front.
    void showAlerts();

    void setMode(AlertMode mode) { mode_ = mode; }
    // Whether alerts whose cause has ended leave the panel by themselves.
    void setAcknowledgeEnded(bool on);
    // The tree draws the watch's states from now on (a rebuilt tree is handed over again).
    void setTree(frmTree* tree);
    // Help > Tree Legend: what the tree's colours and marks mean, in a window that holds
    // nothing.
    void showLegend();
    QAction* mnuLegend = nullptr;

    // The link to the frame is up or lost: lost outranks every card in the status bar.
    void setLinkUp(bool up);

    // The status bar: the frame's worst as the tree's frame node marks it, then the cards
    // offline, with faults, with errors and answering; when the poll cycle last went all the
    // way round; the alerts waiting, a click away from the panel.
    QLabel* lblWorst = nullptr;
    QLabel* lblCards = nullptr;
    QLabel* lblRound = nullptr;
    QToolButton* btnAlerts = nullptr;

    // --- What the engine told, in its order ---
    // The frame is connected and read, its fan controllers too: the cards found with errors
    // since they were last cleared are listed once, in one alert and one event, so no card
    // is red without a word why.
    void frameStarted();
    void faultsChanged(const FaultWatch& judged);
    void pollEvent(const PollEvent& event);
    // An offline alert of the poll cycle in "notify" mode.
    void offlineAlert(const std::string& card, const std::string& message);
    void roundCompleted();
    void connectionFailed(const std::string& text);

signals:
    // The watch's states, the alerts or the time of the last round changed.
    void changed();

private:
    void raise(const std::string& card, const std::string& text, const std::string& topic);
    // What an alert told of is over: the waiting alert says since when.
    void end(const std::string& card, const std::string& topic);
    // The start-up list's cards all answer with no errors: its alert has ended.
    void checkStartupErrors();
    void recordAcknowledged(const std::vector<ListedAlert>& alerts, const std::string& note);
    void alertsChanged();
    void showStatus();

    Services s_;
    FaultWatch watch_;
    AlertList alerts_;
    AlertMode mode_ = AlertMode::Notify;
    QPointer<QDockWidget> dock_;
    QPointer<frmTree> tree_;
    QPointer<QDialog> legend_;
    std::optional<LocalDateTime> lastRound_;
    bool linkUp_ = true;
    bool startupListed_ = false;
    // The keys of the cards the start-up list named, while its alert has not ended.
    std::vector<std::string> startupErrorKeys_;
};

} // namespace tessivar::ui
