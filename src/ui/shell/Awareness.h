#pragma once
// What keeps the operator aware of the frames, on the user-interface thread. Each frame has
// its share (FrameAwareness): its health as the engine judged it (the same judgement the
// monitor exports), the events of its faults starting and ending, and its tree's marks. The
// console's share (Awareness) is where alerts go: the alerts panel in "notify" mode, a box
// that holds nothing in "boxes" mode; and the status bar that sums it up. Neither asks the
// frame anything.

#include "common/Clock.h"
#include "monitor/AlertMode.h"
#include "monitor/FaultWatch.h"
#include "monitor/MonitorPorts.h"
#include "ui/shell/frmTree.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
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
class FrameAwareness;
class frmAlerts;
class mdiMain;

class Awareness : public QObject {
    Q_OBJECT
public:
    struct Services {
        mdiMain& main;
        AlertBoxes& boxes;
        IClock& clock;
        ITimeFormatter& formatter;
        // Opens the window of the tree node with this text ("Output 3") of the frame with
        // this label (empty for a console of one frame).
        std::function<void(const std::string& frame, const std::string& nodeText)> openNode;
        // The operating system's user, named with each acknowledgement in the history.
        std::string user{};
    };

    explicit Awareness(Services services);
    ~Awareness() override;

    // The judgement of the first frame (the only one of a console that watches one).
    const FaultWatch& watch() const;
    // While the console watches several frames the panel names each alert's frame and the
    // status bar counts the cards of every frame.
    void setSeveralFrames(bool several);
    bool severalFrames() const { return several_; }
    // The status bar again (a frame came or went).
    void showStatus();
    AlertList& alerts() { return alerts_; }
    frmAlerts* alertsWindow() const;
    QDockWidget* alertsDock() const { return dock_; }
    // Shows the alerts panel in front.
    void showAlerts();

    void setMode(AlertMode mode) { mode_ = mode; }
    AlertMode mode() const { return mode_; }
    // Whether alerts whose cause has ended leave the panel by themselves.
    void setAcknowledgeEnded(bool on);
    // Help > Tree Legend: what the tree's colours and marks mean, in a window that holds
    // nothing.
    void showLegend();
    QAction* mnuLegend = nullptr;

    // The status bar: the frame's worst as the tree's frame node marks it, then the cards
    // offline, with faults, with errors and answering; when the poll cycle last went all the
    // way round; the alerts waiting, a click away from the panel.
    QLabel* lblWorst = nullptr;
    QLabel* lblCards = nullptr;
    QLabel* lblRound = nullptr;
    QToolButton* btnAlerts = nullptr;

    // The frames whose news this sums up; a frame's share registers itself while it lives.
    void addFrame(FrameAwareness& frame);
    void removeFrame(FrameAwareness& frame);

    // An alert for the operator, in the panel (it comes back if hidden); topic says what it
    // is about, so that its end finds it. from: the frame it is about, whose label it carries
    // while the console watches several and whose history keeps its acknowledgement.
    void raise(const std::string& card, const std::string& text, const std::string& topic,
               FrameAwareness* from = nullptr);
    // What the alerts about this card and topic of that frame told of is over: they say since
    // when.
    void end(const std::string& card, const std::string& topic, FrameAwareness* from = nullptr);
    // The console stopped watching a frame: its alerts leave the panel.
    void forgetFrame(const std::string& frame);
    AlertBoxes& boxes() { return s_.boxes; }
    IClock& clock() { return s_.clock; }
    ITimeFormatter& formatter() { return s_.formatter; }

    // Alerts changed and the panel and status have yet to show it (they do once the news of
    // this pass of the event loop has been taken in).
    bool alertsPending() const { return alertsShown_.isActive(); }

signals:
    // The alerts, a frame's states or the time of its last round changed.
    void changed();

private:
    void alertsChanged();
    void recordAcknowledged(const std::vector<ListedAlert>& alerts, const std::string& note);

    Services s_;
    AlertList alerts_;
    AlertMode mode_ = AlertMode::Notify;
    QPointer<QDockWidget> dock_;
    QPointer<QDialog> legend_;
    std::vector<FrameAwareness*> frames_;
    // The frame each listed alert came from, by the alert's id.
    std::map<std::uint64_t, FrameAwareness*> origins_;
    // What a console with no frame yet has judged: nothing.
    FaultWatch none_;
    bool several_ = false;
    // The panel and the status are brought up to date once the news that came together has
    // been taken in: a frame read with many faulty cards raises its alerts in one handover,
    // and a fill of the panel measures its rows.
    QTimer alertsShown_;
};

// One frame's share: what the engine judged of it, the alerts its events raise, its tree's
// marks and the time of its last poll round.
class FrameAwareness : public QObject {
    Q_OBJECT
public:
    FrameAwareness(Awareness& console, clsEventRecorder& events);
    ~FrameAwareness() override;

    // The engine's judgement, as last published.
    const FaultWatch& watch() const { return watch_; }
    const std::optional<LocalDateTime>& lastRound() const { return lastRound_; }
    clsEventRecorder& events() { return events_; }
    // The link to the frame is up or lost: lost outranks every card in the status bar.
    void setLinkUp(bool up);
    bool linkUp() const { return linkUp_; }
    // The frame's nodes draw the watch's states from now on; nullptr: none.
    void setTree(frmTree::Branch* branch);
    // The label the frame's alerts carry while the console watches several frames.
    void setLabel(const std::string& label) { label_ = label; }
    const std::string& label() const { return label_; }
    // The label alerts carry: the frame's with several frames, none with one.
    std::string alertFrame() const;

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
    // The watch's states changed.
    void changed();
    // The poll cycle went all the way round.
    void roundDone();

private:
    // The start-up list's cards all answer with no errors: its alert has ended.
    void checkStartupErrors();
    std::string boxCard(const std::string& card) const;

    Awareness& console_;
    clsEventRecorder& events_;
    FaultWatch watch_;
    frmTree::Branch* branch_ = nullptr;
    std::string label_;
    std::optional<LocalDateTime> lastRound_;
    bool linkUp_ = true;
    bool startupListed_ = false;
    // The keys of the cards the start-up list named, while its alert has not ended.
    std::vector<std::string> startupErrorKeys_;
};

} // namespace tessivar::ui
