#pragma once

#include "monitor/clsCardInventory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivar {

class IAlertOutlet;
class ICommandChannel;
class IOfflineBoxes;
class IPollObserver;
class IPollTimer;
class ITreeNodePainter;
class IWatchdogMenuItem;
struct PollEvent;
class clsControllerCommands;
class clsLogFile;
class clsLogging;
class clsQuorvelBoard;

// The handler of the main window's poll timer: one small piece of work per tick (one card,
// or one frame-wide query), turning what changed into message boxes, log entries and tree
// colours.
class clsPollCycle {
public:
    clsPollCycle(clsCardInventory& inventory, clsControllerCommands& commands,
                 ICommandChannel& channel, IOfflineBoxes& boxes, IPollTimer& timer);

    // The inventory starts the timer before the main window has created the log file
    // writer and the logging selection; ticks are skipped until both are attached.
    void attachLogging(clsLogFile& logFile, clsLogging& logging);
    bool isReady() const { return logFile_ != nullptr && logging_ != nullptr; }

    // Either may be absent (before the tree is shown); the cycle then skips that output.
    void setTree(ITreeNodePainter* tree) { tree_ = tree; }
    void setWatchdogMenu(IWatchdogMenuItem* menu) { menu_ = menu; }

    // Observers hear every event the cycle reports and every card it polls, whether or not
    // logging is on. The cycle does not own them.
    void addObserver(IPollObserver* observer);
    void removeObserver(IPollObserver* observer);

    // With an outlet, offline alerts go there, in the words of their event ("OUTPUT 3 has
    // gone OFFLINE."), and the cycle goes on at once; without one (the default) they are
    // boxes ("Output card 3 has gone offline"), and the cycle pauses until the operator has
    // closed the box: the tree, the log entry and the next step follow then.
    void setAlertOutlet(IAlertOutlet* outlet) { alerts_ = outlet; }
    IAlertOutlet* alertOutlet() const { return alerts_; }

    // Tells the observers of something the cycle did not find itself (the link's state),
    // as if it had.
    void report(const PollEvent& event) { notify(event); }

    // One tick. A tick that arrives while the cycle waits for its box is dropped, so no card
    // is polled or advanced twice.
    void tick();
    // Waiting for the operator to close an offline box.
    bool paused() const { return waiting_; }

    // Once a round, after its restart step: the controller's own temperature and sync
    // references, then each output option card, one read at a time, so whoever drives the
    // cycle lets other work in between them, ahead of the next tick. A round that ends before
    // they are all done starts them again.
    bool roundEndPending() const { return roundEndNext_ >= 0; }
    void roundEndStep();

    // The frame was read again by itself (the link came back, the first read found nothing):
    // a card that answers now and did not before, or the other way round, is told as a poll
    // would have told it. before: the frame as it was.
    void frameReadAgain(const clsCardInventory::Image& before);

    std::int16_t pollStep() const { return pollStep_; }
    std::int16_t pollIndex() const { return pollIndex_; }
    const std::string& lastControllerState() const { return lastControllerState_; }
    const std::string& lastAlarm() const { return lastAlarm_; }

private:
    void cardStep();
    void controllerStateStep();
    void alarmStep();
    void watchdogMenuStep();
    void fanControllerStep();
    // A card that went offline or came back: its event, the box for one gone offline, then
    // the tree and the log entry; then next.
    struct Change {
        std::int16_t treeCategory;
        std::int16_t number;
        std::string category;
        bool online;
        std::string box;
        bool logged;
    };
    void announce(const Change& change, std::function<void()> next);
    void announceFrom(std::shared_ptr<std::vector<Change>> changes, std::size_t at);
    void pollFanControllers(std::int16_t from);
    void restartStep();
    void readController();
    void optionCardStep(std::int16_t number);
    void logFanAlarmSupplies(const std::string& alarm);
    void notify(const PollEvent& event);
    void notifyPolled(const clsQuorvelBoard& card, std::int16_t treeCategory, std::int16_t number);
    // An offline alert: the box's words in a box, the event's words in the alerts' list;
    // then runs once it has been told (at once, or when its box closed).
    void alert(std::int16_t treeCategory, std::int16_t number, const std::string& box,
               const std::string& event, std::function<void()> then);

    clsCardInventory& inventory_;
    clsControllerCommands& commands_;
    ICommandChannel& channel_;
    IOfflineBoxes& boxes_;
    IPollTimer& timer_;
    clsLogFile* logFile_ = nullptr;
    clsLogging* logging_ = nullptr;
    ITreeNodePainter* tree_ = nullptr;
    IWatchdogMenuItem* menu_ = nullptr;
    IAlertOutlet* alerts_ = nullptr;
    std::vector<IPollObserver*> observers_;

    bool inTick_ = false;
    bool waiting_ = false;
    // The next read of the round's end: 0 the controller, n the output option card n; -1 none.
    int roundEndNext_ = -1;
    std::int16_t pollStep_ = 0;
    std::int16_t pollIndex_ = 0;
    std::string lastControllerState_;
    std::string lastAlarm_;
    // The state observers last heard of; unlike lastControllerState it follows every change,
    // logging on or off.
    std::string seenControllerState_;
};

} // namespace tessivar
