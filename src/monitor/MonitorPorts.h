#pragma once
// What the monitor engine needs of the main window: its poll timer, the tree's node colours
// and the watchdog menu item. The desktop build backs these with widgets; tests record the
// calls.

#include "monitor/SwitchRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tessivar {

class clsQuorvelBoard;
struct ControllerReading;

// The main window's poll timer (timUpdate). Its tick handler is clsPollCycle::tick.
class IPollTimer {
public:
    virtual ~IPollTimer() = default;
    virtual void setInterval(int milliseconds) = 0;
    // Starts the countdown afresh with the given interval.
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The navigation tree: paints a card node black (online) or silver. category: 1 output,
// 2 input, 3 matrix, 4 power supply, 5 fan controller.
class ITreeNodePainter {
public:
    virtual ~ITreeNodePainter() = default;
    virtual void RedrawTreeNode(std::int16_t category, std::int16_t card, bool online) = 0;
};

// The "&Matrix Watchdog..." menu item.
class IWatchdogMenuItem {
public:
    virtual ~IWatchdogMenuItem() = default;
    virtual void setVisible(bool visible) = 0;
    virtual void setEnabled(bool enabled) = 0;
};

// Something the poll cycle reports, handed to its observers at the moment it reports it
// (before the offline box, so a history shows the entry while the box is open). The texts are
// the cycle's own: the log entry where one exists, the box otherwise.
struct PollEvent {
    enum class Kind {
        CardOffline,     // a card or fan controller stopped answering
        CardOnline,      // ... answers again
        NewErrors,       // a card's error total moved in this poll
        ControllerState, // the controller state differs from the one last seen
        Alarm,           // the alarm text differs from the one last seen
        LinkLost,        // the link to the controller is lost (once per outage)
        LinkBack,        // ... and the controller answers again
        Fault,           // a fault of a card or of the controller starts or ends
        Frame,           // the frame was read again and found changed; outputs were changed
        Switch,          // a window sent a switch or a write to the frame
    };
    Kind kind = Kind::CardOffline;
    // The tree's category code of the card (1 output, 2 input, 3 matrix, 4 power supply, 5 fan
    // controller) and its record number; 0 for frame-wide events.
    std::int16_t treeCategory = 0;
    std::int16_t card = 0;
    std::string text;
    // The error delta (NewErrors); the controller's raw answer (ControllerState, Alarm).
    std::int32_t delta = 0;
    std::string raw;
    // Fault: the tree node it concerns ("OC3", "Output 3"; "FCStatus", "Frame Controller
    // Status"), and whether it starts or ends.
    std::string cardKey{};
    std::string cardText{};
    bool starts = true;
    // Fault: which of the card's faults it is, the same at its start and its end ("hot").
    std::string topic{};
    // Switch: what was switched, from what to what, from where, by whom, and the answer.
    std::optional<SwitchRecord> switched{};
};

// Listens to the poll cycle. Observers only watch: they send no command, show no box and
// write no log line, so the cycle does exactly what it did without them.
class IPollObserver {
public:
    virtual ~IPollObserver() = default;
    virtual void pollEvent(const PollEvent& event) = 0;
    // A card record was just polled and the controller answered, whether or not the card
    // did; a poll met by silence tells nothing and is not passed on. treeCategory as above.
    virtual void cardPolled(const clsQuorvelBoard& card, std::int16_t treeCategory,
                            std::int16_t number) = 0;
    // The cycle has been round every step once more (its restart step).
    virtual void roundCompleted() {}
    // What the frame controller said of its own temperature and sync references, once a round.
    virtual void controllerRead(const ControllerReading&) {}
};

// Where offline alerts go when they must not hold the poll cycle: the outlet shows them
// without waiting for the operator. card names the card ("Output 3") so that repeated alerts
// for one card can be merged.
class IAlertOutlet {
public:
    virtual ~IAlertOutlet() = default;
    virtual void raiseAlert(const std::string& card, const std::string& message) = 0;
};

// Where the poll cycle's offline boxes go when alerts are boxes. The box is shown without
// holding the caller; closed runs on the cycle's own thread once the box has been closed (at
// once where nobody can close it). The cycle pauses in between, as it always has at its box.
class IOfflineBoxes {
public:
    virtual ~IOfflineBoxes() = default;
    virtual void showOfflineBox(const std::string& message, std::function<void()> closed) = 0;
};

// At start-up: "YES" shows and enables the item, "CAPABLE" shows it greyed, anything else
// hides it.
void applyWatchdogMenuAtStart(const std::string& redundantAnswer, IWatchdogMenuItem& item);

// During polling: "YES" shows and enables the item, "CAPABLE" greys it without touching its
// visibility, anything else hides it.
void applyWatchdogMenuWhilePolling(const std::string& redundantAnswer, IWatchdogMenuItem& item);

} // namespace tessivar
