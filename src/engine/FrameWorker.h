#pragma once
// The frame engine's objects, on the engine's thread: the command channel and its link
// supervisor, the command set, the card inventory, the poll cycle with its timer, the log
// file writer and the logging selection. It tells the user-interface thread what changed
// through IFrameView calls posted to its mailbox.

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
#include "monitor/FrameCalls.h"
#include "monitor/MonitorPorts.h"
#include "monitor/clsCardInventory.h"
#include "monitor/clsPollCycle.h"

#include <QTimer>

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace tessivar::engine {

class FrameWorker : private IConnectionHost {
public:
    using ToView = std::function<void(std::function<void(IFrameView&)>)>;

    FrameWorker(FrameEngine::Services& services, std::shared_ptr<LinkWake> wake,
                const std::atomic<bool>& abandoned, EnginePrompt& prompt, ToView toView);
    ~FrameWorker() override;
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    // The connection dialog's whole sequence; true when the frame is connected and read.
    bool connect(const ComSelectFields& fields);
    void reinitialize();
    void setAlertMode(AlertMode mode);
    void setLogging(const LoggingChoice& choice);
    void setAutomaticPolling(bool automatic);
    // One step of the poll timer: a poll cycle step, or while the link is lost an attempt
    // when one is due.
    void tick();
    // Inside a long run, between its commands: the poll step, when its time has come.
    void runDuePoll();
    // The verbose-on character when the link is live; then nothing more goes out.
    void close();

    // What a window's work may use. stop is asked between commands; report hands a value to
    // the caller's progress handler.
    FrameAccess access(std::stop_token stop, std::function<void(std::any)> report);

    // More listeners of the poll cycle (the headless monitor's metrics and history).
    void addObserver(IPollObserver* observer) { poll_.addObserver(observer); }
    clsCardInventory& inventory() { return inventory_; }
    LinkSupervisor& link() { return link_; }
    clsControllerCommands& commands() { return commands_; }
    const clsPollCycle& pollCycle() const { return poll_; }
    bool pollTimerActive() const;
    // The command channel now in use.
    frmDebug& channel() { return channel_.channel(); }
    bool isConnected() const { return established_; }

private:
    class PollTimer;
    class Publisher;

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

    void publishFanControllers();
    void linkChanged(const LinkStatus& status);
    bool goOn(const std::stop_token& stop);

    FrameEngine::Services& s_;
    std::shared_ptr<LinkWake> wake_;
    const std::atomic<bool>& abandoned_;
    EnginePrompt& prompt_;
    ToView toView_;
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
    std::unique_ptr<clsLogFile> logFile_;
    std::unique_ptr<clsLogging> logging_;
    LoggingChoice pendingLogging_;
    bool loggingChosen_ = false;
    bool established_ = false;
    // The connection dialog's attempt: whether the link was tried, and why it did not open.
    bool openAttempted_ = false;
    std::string openFailure_;
    LinkState reported_ = LinkState::Opening;
    LinkStats publishedStats_;
    bool closed_ = false;
};

} // namespace tessivar::engine
