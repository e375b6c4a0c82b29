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
    // Help > Tree Legend: what the tree's colours and marks mean, in a window that holds
    // nothing.
    void showLegend();
    QAction* mnuLegend = nullptr;

    // The status bar: cards answering, offline and with faults; when the poll cycle last
    // went all the way round; the alerts waiting, a click away from the panel.
    QLabel* lblCards = nullptr;
    QLabel* lblRound = nullptr;
    QToolButton* btnAlerts = nullptr;

    // The frames whose news this sums up; a frame's share registers itself while it lives.
    void addFrame(FrameAwareness& frame);
    void removeFrame(FrameAwareness& frame);

    // An alert for the operator, in the panel (it comes back if hidden); frame is the label
    // of the frame it is about.
    void raise(const std::string& card, const std::string& text, const std::string& frame = {});
    // The console stopped watching a frame: its alerts leave the panel.
    void forgetFrame(const std::string& frame);
    AlertBoxes& boxes() { return s_.boxes; }
    IClock& clock() { return s_.clock; }
    ITimeFormatter& formatter() { return s_.formatter; }

signals:
    // The alerts, a frame's states or the time of its last round changed.
    void changed();

private:
    void alertsChanged();

    Services s_;
    AlertList alerts_;
    AlertMode mode_ = AlertMode::Notify;
    QPointer<QDockWidget> dock_;
    QPointer<QDialog> legend_;
    std::vector<FrameAwareness*> frames_;
    // What a console with no frame yet has judged: nothing.
    FaultWatch none_;
    bool several_ = false;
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
    // The frame's nodes draw the watch's states from now on; nullptr: none.
    void setTree(frmTree::Branch* branch);
    // The label the frame's alerts carry while the console watches several frames.
    void setLabel(const std::string& label) { label_ = label; }
    const std::string& label() const { return label_; }

    // --- What the engine told, in its order ---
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
    // The label alerts carry: the frame's with several frames, none with one.
    std::string alertFrame() const;
    std::string boxCard(const std::string& card) const;

    Awareness& console_;
    clsEventRecorder& events_;
    FaultWatch watch_;
    frmTree::Branch* branch_ = nullptr;
    std::string label_;
    std::optional<LocalDateTime> lastRound_;
};

} // namespace tessivar::ui
