#pragma once
// The frame engine's objects, on the engine's thread: the command channel and its link
// supervisor, the command set, the card inventory, the poll cycle with its timer, the fault
// watch, the log file writer and the logging selection. It tells the user-interface thread
// what changed through IFrameView calls posted to its mailbox.
//
// It waits for nobody. A box is posted and its answer comes back later as work of its own;
// meanwhile windows are served and the timer ticks. Only what asked pauses: the poll cycle at
// its offline box, a connection at the takeover question.

#include "commands/clsControllerCommands.h"
#include "engine/EnginePrompt.h"
#include "engine/FrameEngine.h"
#include "engine/FrameView.h"
#include "link/ChannelSlot.h"
#include "link/ComSelect.h"
#include "link/LinkSupervisor.h"
#include "link/clsConnectionData.h"
#include "logging/LoggingChoice.h"
#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"
#include "monitor/AlertMode.h"
#include "monitor/CardMemory.h"
#include "monitor/FaultWatch.h"
#include "monitor/FrameCalls.h"
#include "monitor/MonitorPorts.h"
#include "monitor/clsCardInventory.h"
#include "monitor/clsPollCycle.h"

#include <QTimer>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tessivar::engine {

class FrameWorker : private IConnectionHost, private IOfflineBoxes {
public:
    using ToView = std::function<void(std::function<void(IFrameView&)>)>;
    // Work for this thread, run after what is queued already.
    using ToSelf = std::function<void(std::function<void()>)>;

    FrameWorker(FrameEngine::Services& services, std::shared_ptr<LinkWake> wake,
                const std::atomic<bool>& abandoned, EnginePrompt& prompt, ToView toView,
                ToSelf toSelf);
    ~FrameWorker() override;
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    // The connection dialog's whole sequence; done(true) once the frame is connected and
    // read. A takeover question in between is posted: done comes after its answer.
    void connect(const ComSelectFields& fields, std::function<void(bool)> done);
    // "&Reinitialize" (and the monitor's reload): the inventory again, forgetting the slots
    // whose card does not answer now.
    void reinitialize();
    void setAlertMode(AlertMode mode);
    // The logging window's choice; with a mark, the header or footer it asked for, written
    // here where the entries are, so each file has one writer.
    void setLogging(const LoggingChoice& choice, std::optional<LogFileMark> mark = {});
    void setAutomaticPolling(bool automatic);
    // One step of the poll timer: a poll cycle step, or while the link is lost an attempt
    // when one is due.
    void tick();
    // Inside a long read, between its commands: the poll step, when its time has come.
    void runDuePoll();
    // The verbose-on character when the link is live; then nothing more goes out.
    void close();

    // A window's work, run now. stop is asked between commands; report hands a value to the
    // caller's progress handler. A poll step let in between its commands raises no box: its
    // box waits until the work is done.
    std::any run(const std::function<std::any(FrameAccess&)>& work, std::stop_token stop,
                 std::function<void(std::any)> report);
    // A write nobody waits for, asked while the link is down: it is not run, and the view is
    // told it was refused. True when so.
    bool refuses();

    // More listeners of the poll cycle.
    void addObserver(IPollObserver* observer) { poll_.addObserver(observer); }
    clsCardInventory& inventory() { return inventory_; }
    LinkSupervisor& link() { return link_; }
    clsControllerCommands& commands() { return commands_; }
    const clsPollCycle& pollCycle() const { return poll_; }
    const FaultWatch& faults() const { return watch_; }
    // Poll boxes raised during a window's work, waiting for its end.
    std::size_t heldBoxes() const { return heldBoxes_.size(); }
    const CardMemory* memory() const { return memory_.get(); }
    bool pollTimerActive() const;
    // The command channel now in use.
    frmDebug& channel() { return channel_.channel(); }
    bool isConnected() const { return established_; }

private:
    class PollTimer;
    class Publisher;
    class Judge;
    struct HeldBox {
        std::string message;
        std::function<void()> closed;
    };

    // IConnectionHost
    void replaceSettings() override;
    void discardChannel() override;
    bool openConnection() override;
    void turnOffVerbose() override;
    std::string getActiveStatus() override;
    void doTakeOver() override;
    void setPollInterval(int milliseconds) override;
    void hideDialog() override;
    void runInventory() override;

    // IOfflineBoxes
    void showOfflineBox(const std::string& message, std::function<void()> closed) override;
    void postOfflineBox(HeldBox box);

    void finishConnecting(bool takeOver, const std::function<void(bool)>& done);
    // The inventory, told to the view. anew: the slots whose card is silent are forgotten.
    void readFrame(bool anew);
    // The frame read again by itself: after an outage, or while the first read found nothing.
    void readFrameAgain(const char* why);
    void openMemory();
    void publishFanControllers();
    void publishFaults();
    void reportFaults(const std::vector<FaultEvent>& events);
    void noted(PollEvent event);
    void linkChanged(const LinkStatus& status);
    bool goOn(const std::stop_token& stop, bool pollsMayGo);
    // Why nothing can be sent now; empty while the link is up.
    std::string refusal() const;
    // The reads of the round's end, one at a time through the mailbox so that windows get in
    // between them.
    void continueRound();

    FrameEngine::Services& s_;
    std::shared_ptr<LinkWake> wake_;
    const std::atomic<bool>& abandoned_;
    EnginePrompt& prompt_;
    ToView toView_;
    ToSelf toSelf_;
    std::shared_ptr<clsConnectionData> connectionSettings_;
    // The connection request's access code and where it is kept.
    CodeHome codeHome_ = CodeHome::SettingsFile;
    std::string requestCode_;
    ChannelSlot channel_;
    LinkSupervisor link_;
    clsControllerCommands commands_;
    std::unique_ptr<PollTimer> timer_;
    std::unique_ptr<Publisher> publisher_;
    clsCardInventory inventory_;
    clsPollCycle poll_;
    FaultWatch watch_;
    std::unique_ptr<Judge> judge_;
    // Named with every switch the windows send.
    std::string user_;
    std::unique_ptr<CardMemory> memory_;
    std::unique_ptr<clsLogFile> logFile_;
    std::unique_ptr<clsLogging> logging_;
    LoggingChoice pendingLogging_;
    bool loggingChosen_ = false;
    bool established_ = false;
    bool connecting_ = false;
    // The connection dialog's attempt: whether the link was tried, and why it did not open.
    bool openAttempted_ = false;
    std::string openFailure_;
    LinkState reported_ = LinkState::Opening;
    LinkStats publishedStats_;
    std::uint64_t publishedFaults_ = ~std::uint64_t{0};
    // A window's work is running: a poll step's box waits for its end.
    int inRun_ = 0;
    std::vector<HeldBox> heldBoxes_;
    bool roundEndPosted_ = false;
    // The frame is read again once the link is back, or at a round's end while the last
    // read found no slot at all.
    bool rereadDue_ = false;
    const char* rereadWhy_ = "";
    bool closed_ = false;
};

} // namespace tessivar::engine
