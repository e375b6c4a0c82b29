#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessivar {

class IAlertOutlet;
class ICommandChannel;
class IOperatorPrompt;
class IPollObserver;
class IPollTimer;
class ITreeNodePainter;
class IWatchdogMenuItem;
struct PollEvent;
class clsCardInventory;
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
                 ICommandChannel& channel, IOperatorPrompt& prompt, IPollTimer& timer);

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

    // With an outlet, offline alerts go there and the tick goes on at once; without one (the
    // default) they are modal boxes that hold the tick until the operator closes them.
    void setAlertOutlet(IAlertOutlet* outlet) { alerts_ = outlet; }
    IAlertOutlet* alertOutlet() const { return alerts_; }

    // Tells the observers of something the cycle did not find itself (the link's state),
    // as if it had.
    void report(const PollEvent& event) { notify(event); }

    // One tick. A tick that arrives while another is still running (a modal box inside it
    // runs a nested event loop) is dropped, so no card is polled or advanced twice.
    void tick();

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
    void restartStep();
    void logFanAlarmSupplies(const std::string& alarm);
    void notify(const PollEvent& event);
    void notifyPolled(const clsQuorvelBoard& card, std::int16_t treeCategory, std::int16_t number);
    void alert(std::int16_t treeCategory, std::int16_t number, const std::string& message);

    clsCardInventory& inventory_;
    clsControllerCommands& commands_;
    ICommandChannel& channel_;
    IOperatorPrompt& prompt_;
    IPollTimer& timer_;
    clsLogFile* logFile_ = nullptr;
    clsLogging* logging_ = nullptr;
    ITreeNodePainter* tree_ = nullptr;
    IWatchdogMenuItem* menu_ = nullptr;
    IAlertOutlet* alerts_ = nullptr;
    std::vector<IPollObserver*> observers_;

    bool inTick_ = false;
    std::int16_t pollStep_ = 0;
    std::int16_t pollIndex_ = 0;
    std::string lastControllerState_;
    std::string lastAlarm_;
    // The state observers last heard of; unlike lastControllerState it follows every change,
    // logging on or off.
    std::string seenControllerState_;
};

} // namespace tessivar
