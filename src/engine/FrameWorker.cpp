#include "engine/FrameWorker.h"

#include "common/Clock.h"
#include "common/TimeFormatter.h"
#include "link/frmDebug.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/ProgressPacer.h"
#include "platform/QtSerialPort.h"
#include "platform/QtTelnetClient.h"

namespace tessivar::engine {

// The poll cycle's timer on the engine's thread. It also keeps the time its next tick is
// due, so a long run can let a due step go between its commands without an event loop.
class FrameWorker::PollTimer : public IPollTimer {
public:
    PollTimer(IClock& clock, std::function<void()> onTick) : clock_(clock) {
        timer_.setObjectName(QStringLiteral("timUpdate"));
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
    }
    void setInterval(int ms) override {
        interval_ = ms;
        if (automatic_)
            timer_.setInterval(ms);
    }
    void start(int ms) override {
        interval_ = ms;
        active_ = true;
        due_ = clock_.monotonicNow() + IClock::Millis(ms);
        if (automatic_)
            timer_.start(ms);
    }
    void stop() override {
        active_ = false;
        timer_.stop();
    }
    bool isActive() const override { return active_; }

    // A tick is about to run: the next one is due an interval from now.
    void ticking() { due_ = clock_.monotonicNow() + IClock::Millis(interval_); }
    bool isDue() { return automatic_ && active_ && clock_.monotonicNow() >= due_; }
    void setAutomatic(bool automatic) {
        automatic_ = automatic;
        if (!automatic)
            timer_.stop();
        else if (active_)
            timer_.start(interval_);
    }

private:
    IClock& clock_;
    QTimer timer_;
    int interval_ = 75;
    bool active_ = false;
    bool automatic_ = true;
    IClock::Millis due_{};
};

// The poll cycle's outputs, handed to the user-interface thread as values.
class FrameWorker::Publisher : public IPollObserver,
                               public ITreeNodePainter,
                               public IWatchdogMenuItem,
                               public IAlertOutlet {
public:
    explicit Publisher(ToView& toView) : toView_(toView) {}

    void pollEvent(const PollEvent& event) override {
        toView_([event](IFrameView& v) { v.pollEvent(event); });
    }
    void cardPolled(const clsQuorvelBoard& card, std::int16_t treeCategory,
                    std::int16_t number) override {
        auto copy = std::make_shared<clsQuorvelBoard>(card.detached());
        toView_([copy, treeCategory, number, category = card.boardType()](IFrameView& v) {
            v.recordChanged(category, number, copy);
            v.cardPolled(*copy, treeCategory, number);
        });
    }
    void roundCompleted() override {
        toView_([](IFrameView& v) { v.pollRoundCompleted(); });
    }
    void RedrawTreeNode(std::int16_t category, std::int16_t card, bool online) override {
        toView_([=](IFrameView& v) { v.redrawTreeNode(category, card, online); });
    }
    void setVisible(bool visible) override {
        toView_([visible](IFrameView& v) { v.watchdogMenuVisible(visible); });
    }
    void setEnabled(bool enabled) override {
        toView_([enabled](IFrameView& v) { v.watchdogMenuEnabled(enabled); });
    }
    void raiseAlert(const std::string& card, const std::string& message) override {
        toView_([card, message](IFrameView& v) { v.alert(card, message); });
    }
    void recordChanged(const clsQuorvelBoard& record) {
        auto copy = std::make_shared<clsQuorvelBoard>(record.detached());
        toView_([copy, category = record.boardType(), number = record.boardIndex()](IFrameView& v) {
            v.recordChanged(category, number, copy);
        });
    }

private:
    ToView& toView_;
};

FrameWorker::FrameWorker(FrameEngine::Services& services, std::shared_ptr<LinkWake> wake,
                         const std::atomic<bool>& abandoned, EnginePrompt& prompt, ToView toView)
    : s_(services), wake_(std::move(wake)), abandoned_(abandoned), prompt_(prompt),
      toView_(std::move(toView)),
      connectionSettings_(std::make_shared<clsConnectionData>(s_.store)), channel_([this] {
          std::unique_ptr<ISerialPort> serial =
              s_.makeSerial ? s_.makeSerial(wake_)
                            : std::make_unique<QtSerialPort>(s_.store, wake_);
          std::unique_ptr<ITelnetClient> telnet =
              s_.makeTelnet ? s_.makeTelnet(wake_) : std::make_unique<QtTelnetClient>(wake_);
          auto channel = std::make_unique<frmDebug>(std::move(serial), std::move(telnet), prompt_,
                                                    s_.clock, s_.files);
          channel->setTimeOfDayFormatter(
              [this](const LocalDateTime& at) { return s_.formatter.timeOfDay(at); });
          channel->setAbandonFlag(&abandoned_);
          channel->setQuietReopen(established_);
          return channel;
      }),
      link_(channel_, s_.clock), commands_(link_),
      timer_(std::make_unique<PollTimer>(s_.clock, [this] { tick(); })),
      publisher_(std::make_unique<Publisher>(toView_)), inventory_(link_, commands_, *timer_),
      poll_(inventory_, commands_, link_, prompt_, *timer_) {
    poll_.setTree(publisher_.get());
    poll_.setWatchdogMenu(publisher_.get());
    poll_.addObserver(publisher_.get());
    link_.setListener([this](const LinkStatus& status) { linkChanged(status); });
    link_.setFrozen([this] { return abandoned_.load(); });
}

FrameWorker::~FrameWorker() = default;

void FrameWorker::linkChanged(const LinkStatus& status) {
    // The program ending is no outage.
    if (abandoned_.load() || closed_)
        return;
    toView_([status](IFrameView& v) { v.linkChanged(status); });
    // A failed attempt tells only its new time: the outage was told when it began.
    const bool changed = status.state != reported_;
    reported_ = status.state;
    if (!established_ || !changed)
        return;
    // The history and the alerts hear of an outage once, and of its end.
    if (status.state == LinkState::Lost) {
        PollEvent e;
        e.kind = PollEvent::Kind::LinkLost;
        e.text = "The link to the frame controller is lost: " + status.reason + ".";
        poll_.report(e);
    } else if (status.state == LinkState::Connected) {
        PollEvent e;
        e.kind = PollEvent::Kind::LinkBack;
        e.text = "The link to the frame controller is back.";
        poll_.report(e);
    }
}

bool FrameWorker::connect(const ComSelectFields& fields) {
    // A code kept in the keyring comes with the request: the settings file does not hold it.
    codeHome_ = fields.codeHome;
    requestCode_ = fields.password;
    clsConnectionData dialogData(s_.store, codeHome_, requestCode_);
    openAttempted_ = false;
    openFailure_.clear();
    const bool connected = runConnect(fields, dialogData, *this, prompt_);
    if (!connected) {
        // The history keeps why a connection could not be made: the link's own words, or the
        // controller that did not answer on a link that opened. A value the dialog refused
        // made no attempt and is no event.
        if (openAttempted_) {
            const std::string why = openFailure_.empty() ? std::string(kMsgNoData) : openFailure_;
            toView_([why](IFrameView& v) { v.connectionFailed(why); });
        }
        return false;
    }
    established_ = true;
    // From now on a link that fails is reported once, by the supervisor, not per command.
    channel_.channel().setQuietReopen(true);
    logFile_ = std::make_unique<clsLogFile>(s_.files, s_.store, prompt_, s_.clock, s_.formatter);
    logging_ = std::make_unique<clsLogging>(s_.store);
    if (loggingChosen_)
        applyLogging(pendingLogging_, *logFile_, *logging_);
    poll_.attachLogging(*logFile_, *logging_);
    applyWatchdogMenuAtStart(commands_.isRedundantFrame(), *publisher_);
    publishFanControllers();
    return true;
}

void FrameWorker::publishFanControllers() {
    const int count = commands_.hasFanControllers();
    toView_([count](IFrameView& v) { v.fanControllersRead(count); });
}

void FrameWorker::reinitialize() {
    if (closed_)
        return;
    runInventory();
    publishFanControllers();
}

void FrameWorker::setAlertMode(AlertMode mode) {
    poll_.setAlertOutlet(mode == AlertMode::Notify ? publisher_.get() : nullptr);
}

void FrameWorker::setLogging(const LoggingChoice& choice) {
    pendingLogging_ = choice;
    loggingChosen_ = true;
    if (logFile_ && logging_)
        applyLogging(choice, *logFile_, *logging_);
}

void FrameWorker::setAutomaticPolling(bool automatic) {
    timer_->setAutomatic(automatic);
}

void FrameWorker::tick() {
    if (closed_ || abandoned_.load())
        return;
    timer_->ticking();
    if (link_.state() == LinkState::Lost) {
        if (established_ && link_.attemptDue())
            link_.attempt();
    } else {
        poll_.tick();
    }
    if (link_.stats() != publishedStats_) {
        publishedStats_ = link_.stats();
        toView_([stats = publishedStats_](IFrameView& v) { v.linkStats(stats); });
    }
}

bool FrameWorker::pollTimerActive() const {
    return timer_->isActive();
}

void FrameWorker::runDuePoll() {
    if (timer_->isDue())
        tick();
}

bool FrameWorker::goOn(const std::stop_token& stop) {
    runDuePoll();
    return !stop.stop_requested() && !abandoned_.load() && !closed_ &&
           link_.state() != LinkState::Lost;
}

FrameAccess FrameWorker::access(std::stop_token stop, std::function<void(std::any)> report) {
    return FrameAccess{
        commands_,
        inventory_,
        link_,
        prompt_,
        [this, stop] { return goOn(stop); },
        std::move(report),
        [this](const clsQuorvelBoard& record) { publisher_->recordChanged(record); }};
}

void FrameWorker::close() {
    if (closed_)
        return;
    timer_->stop();
    // The controller is left in verbose mode, as the program found it, when it can hear.
    if (link_.state() == LinkState::Connected)
        link_.turnOnVerbose();
    closed_ = true;
    link_.close();
}

// --- The connection dialog's sequence ---

void FrameWorker::replaceSettings() {
    connectionSettings_ = std::make_shared<clsConnectionData>(s_.store, codeHome_, requestCode_);
}

void FrameWorker::discardChannel() {
    channel_.discard();
}

bool FrameWorker::openConnection() {
    link_.reopen();
    const bool opened = channel_.channel().openConnection(connectionSettings_);
    openAttempted_ = true;
    openFailure_ = opened ? std::string() : channel_.channel().lastFailure();
    if (opened)
        link_.opened();
    return opened;
}

void FrameWorker::turnOffVerbose() {
    link_.turnOffVerbose();
}

std::string FrameWorker::getActiveStatus() {
    return commands_.getActiveStatus();
}

void FrameWorker::doTakeOver() {
    commands_.doTakeOver();
}

void FrameWorker::setPollInterval(int milliseconds) {
    inventory_.pollInterval(milliseconds);
}

void FrameWorker::hideDialog() {
    toView_([](IFrameView& v) { v.linkOpened(); });
}

void FrameWorker::runInventory() {
    toView_([](IFrameView& v) { v.inventoryStarted(); });
    ProgressPacer pacer(s_.clock);
    inventory_.setProgress(
        [this, &pacer](const std::string& category, std::int16_t card, std::int16_t count) {
            if (pacer.due(card, count))
                toView_([category, card, count](IFrameView& v) {
                    v.inventoryProgress(category, card, count);
                });
        });
    inventory_.InitCardArrays();
    inventory_.setProgress({});
    toView_([image = inventory_.image()](IFrameView& v) { v.inventoryRead(image); });
}

} // namespace tessivar::engine
