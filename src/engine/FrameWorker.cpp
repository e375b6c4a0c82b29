#include "engine/FrameWorker.h"

#include "common/Clock.h"
#include "common/TimeFormatter.h"
#include "link/frmDebug.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/CardNames.h"
#include "monitor/FrameChange.h"
#include "monitor/ProgressPacer.h"
#include "platform/OperatingSystemUser.h"
#include "platform/QtSerialPort.h"
#include "platform/QtTelnetClient.h"

namespace tessivar::engine {

// The poll cycle's timer on the engine's thread. It also keeps the time its next tick is
// due, so a long read can let a due step go between its commands without an event loop.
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
    void controllerRead(const ControllerReading& reading) override {
        toView_([reading](IFrameView& v) { v.controllerRead(reading); });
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

// The frame judged once, here, for the console and the monitor alike: each card as it is
// polled and the controller's own readings go through the fault watch, whose starts and ends
// are reported as the poll cycle's own events. A card that answers is remembered.
class FrameWorker::Judge : public IPollObserver {
public:
    explicit Judge(FrameWorker& w) : w_(w) {}

    void pollEvent(const PollEvent&) override {}
    void cardPolled(const clsQuorvelBoard& card, std::int16_t treeCategory,
                    std::int16_t number) override {
        if (card.isBoardValid() && w_.memory_)
            w_.memory_->add({{card.boardType(), card.boardIndex()}});
        w_.reportFaults(w_.watch_.cardPolled(card, treeCategory, number));
        w_.publishFaults();
    }
    void roundCompleted() override {
        // A first read that found nothing is tried again once a round, so a frame whose
        // controller was still starting is seen once it lists its cards.
        if (w_.established_ && totalSlots(w_.inventory_) == 0 && !w_.rereadDue_) {
            w_.rereadDue_ = true;
            w_.rereadWhy_ = kRereadEmpty;
        }
    }
    void controllerRead(const ControllerReading& reading) override {
        w_.reportFaults(w_.watch_.controllerRead(reading));
        w_.publishFaults();
    }

private:
    FrameWorker& w_;
};

FrameWorker::FrameWorker(FrameEngine::Services& services, std::shared_ptr<LinkWake> wake,
                         const std::atomic<bool>& abandoned, EnginePrompt& prompt, ToView toView,
                         ToSelf toSelf)
    : s_(services), wake_(std::move(wake)), abandoned_(abandoned), prompt_(prompt),
      toView_(std::move(toView)), toSelf_(std::move(toSelf)),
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
      poll_(inventory_, commands_, link_, *this, *timer_), watch_(s_.clock),
      judge_(std::make_unique<Judge>(*this)),
      user_(s_.user.empty() ? operatingSystemUser() : s_.user) {
    poll_.setTree(publisher_.get());
    poll_.setWatchdogMenu(publisher_.get());
    // The copy of a card goes to the view before the faults it has.
    poll_.addObserver(publisher_.get());
    poll_.addObserver(judge_.get());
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
    const LinkState was = reported_;
    reported_ = status.state;
    if (!established_ || !changed)
        return;
    // The history and the alerts hear of an outage once, and of its end.
    if (status.state == LinkState::Lost) {
        PollEvent e;
        e.kind = PollEvent::Kind::LinkLost;
        e.text = "The link to the frame controller is lost: " + status.reason + ".";
        poll_.report(e);
    } else if (status.state == LinkState::Connected && was == LinkState::Lost) {
        PollEvent e;
        e.kind = PollEvent::Kind::LinkBack;
        e.text = "The link to the frame controller is back.";
        poll_.report(e);
        // Cards may have come or gone meanwhile: the frame is read again once the attempt
        // that found the controller is through.
        rereadDue_ = true;
        rereadWhy_ = kRereadAfterOutage;
    }
}

// --- Connecting ---

void FrameWorker::connect(const ComSelectFields& fields, std::function<void(bool)> done) {
    if (connecting_ || closed_) {
        if (done)
            done(false);
        return;
    }
    // A code kept in the keyring comes with the request: the settings file does not hold it.
    codeHome_ = fields.codeHome;
    requestCode_ = fields.password;
    clsConnectionData dialogData(s_.store, codeHome_, requestCode_);
    openAttempted_ = false;
    openFailure_.clear();
    const ConnectStage stage = runConnect(fields, dialogData, *this, prompt_);
    if (stage == ConnectStage::Failed) {
        // The history keeps why a connection could not be made: the link's own words, or the
        // controller that did not answer on a link that opened. A value the dialog refused
        // made no attempt and is no event.
        if (openAttempted_) {
            const std::string why = openFailure_.empty() ? std::string(kMsgNoData) : openFailure_;
            toView_([why](IFrameView& v) { v.connectionFailed(why); });
        }
        if (done)
            done(false);
        return;
    }
    if (stage == ConnectStage::Ready) {
        finishConnecting(false, done);
        return;
    }
    // The question is the operator's to answer; nothing here waits for it.
    connecting_ = true;
    PromptBox box;
    box.message = kMsgTakeOver;
    box.buttons = PromptButtons::YesNo;
    box.icon = PromptIcon::Question;
    box.title = kProgramTitle;
    box.byDefault = PromptAnswer::Yes;
    prompt_.post(box, [this, done](int answer) {
        connecting_ = false;
        finishConnecting(answer == static_cast<int>(PromptAnswer::Yes), done);
    });
}

void FrameWorker::finishConnecting(bool takeOver, const std::function<void(bool)>& done) {
    if (closed_)
        return;
    openMemory();
    finishConnect(*this, takeOver);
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
    if (done)
        done(true);
}

// The slots that have held a card are remembered per frame, by the link it is reached
// through.
void FrameWorker::openMemory() {
    std::string path;
    if (!s_.memoryFolder.empty()) {
        const clsConnectionData& c = *connectionSettings_;
        const std::string link =
            c.ConnectionType() == "Telnet"
                ? "telnet-" + c.TelnetAddress() + "-" + std::to_string(c.TelnetPort())
                : "serial-COM" + std::to_string(c.ComPort());
        path = s_.memoryFolder + "/" + CardMemory::fileName(link);
    }
    memory_ = std::make_unique<CardMemory>(s_.files, path);
}

void FrameWorker::publishFanControllers() {
    const int count = commands_.hasFanControllers();
    watch_.setFanControllers(count);
    toView_([count](IFrameView& v) { v.fanControllersRead(count); });
    publishFaults();
}

void FrameWorker::reinitialize() {
    if (closed_ || !established_)
        return;
    readFrame(true);
    publishFanControllers();
}

void FrameWorker::readFrame(bool anew) {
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
    if (memory_) {
        if (anew)
            memory_->keepOnly(inventory_.answering());
        else
            memory_->add(inventory_.answering());
        inventory_.remember(memory_->known());
    }
    toView_([image = inventory_.image(), anew](IFrameView& v) { v.inventoryRead(image, anew); });
    reportFaults(watch_.inventory(inventory_, anew));
    publishFaults();
}

void FrameWorker::readFrameAgain(const char* why) {
    const clsCardInventory::Image before = inventory_.image();
    readFrame(false);
    publishFanControllers();
    // Cards that went or came meanwhile are told as a poll would have told them, and the
    // change as a whole once.
    poll_.frameReadAgain(before);
    const std::string change = frameChangeText(before, inventory_);
    if (!change.empty()) {
        PollEvent e;
        e.kind = PollEvent::Kind::Frame;
        e.text = std::string(why) + change;
        poll_.report(e);
    }
}

void FrameWorker::runInventory() {
    readFrame(false);
}

void FrameWorker::setAlertMode(AlertMode mode) {
    poll_.setAlertOutlet(mode == AlertMode::Notify ? publisher_.get() : nullptr);
}

void FrameWorker::setLogging(const LoggingChoice& choice, std::optional<LogFileMark> mark) {
    pendingLogging_ = choice;
    loggingChosen_ = true;
    if (!logFile_ || !logging_)
        return;
    applyLogging(choice, *logFile_, *logging_);
    if (mark)
        writeMark(*logFile_, *mark);
}

void FrameWorker::setAutomaticPolling(bool automatic) {
    timer_->setAutomatic(automatic);
}

// --- Polling ---

void FrameWorker::tick() {
    if (closed_ || abandoned_.load())
        return;
    timer_->ticking();
    const bool wasLost = link_.state() == LinkState::Lost;
    if (wasLost && established_ && link_.attemptDue())
        link_.attempt();
    // The frame is read again as soon as it may have changed: in the tick whose attempt
    // found the controller again, or instead of the next poll step.
    if (link_.state() == LinkState::Connected && rereadDue_ && established_ && inRun_ == 0 &&
        !poll_.paused()) {
        rereadDue_ = false;
        readFrameAgain(rereadWhy_);
    } else if (!wasLost) {
        poll_.tick();
    }
    if (link_.stats() != publishedStats_) {
        publishedStats_ = link_.stats();
        toView_([stats = publishedStats_](IFrameView& v) { v.linkStats(stats); });
    }
    continueRound();
}

void FrameWorker::continueRound() {
    if (roundEndPosted_ || !poll_.roundEndPending() || poll_.paused() || closed_)
        return;
    roundEndPosted_ = true;
    toSelf_([this] {
        roundEndPosted_ = false;
        if (closed_ || abandoned_.load() || link_.state() == LinkState::Lost)
            return;
        poll_.roundEndStep();
        continueRound();
    });
}

bool FrameWorker::pollTimerActive() const {
    return timer_->isActive();
}

void FrameWorker::runDuePoll() {
    if (timer_->isDue())
        tick();
}

void FrameWorker::showOfflineBox(const std::string& message, std::function<void()> closed) {
    HeldBox box{message, std::move(closed)};
    // A box raised between the commands of a window's work waits for its end: the work goes
    // on, and the poll cycle waits for the box from now on.
    if (inRun_ > 0)
        heldBoxes_.push_back(std::move(box));
    else
        postOfflineBox(std::move(box));
}

void FrameWorker::postOfflineBox(HeldBox held) {
    PromptBox box;
    box.message = held.message;
    box.title = kProgramTitle;
    prompt_.post(box, [this, closed = std::move(held.closed)](int) {
        closed();
        continueRound();
    });
}

bool FrameWorker::goOn(const std::stop_token& stop, bool pollsMayGo) {
    if (pollsMayGo)
        runDuePoll();
    return !stop.stop_requested() && !abandoned_.load() && !closed_ &&
           link_.state() == LinkState::Connected;
}

std::string FrameWorker::refusal() const {
    switch (link_.state()) {
    case LinkState::Connected:
        return {};
    case LinkState::Lost:
        return kLinkLost;
    case LinkState::Opening:
    case LinkState::Closed:
        break;
    }
    return kNotConnected;
}

bool FrameWorker::refuses() {
    const std::string why = refusal();
    if (why.empty() || closed_)
        return false;
    toView_([text = sentence(nothingSent(why))](IFrameView& v) { v.refused(text); });
    return true;
}

std::any FrameWorker::run(const std::function<std::any(FrameAccess&)>& work, std::stop_token stop,
                          std::function<void(std::any)> report) {
    FrameAccess access{commands_,
                       inventory_,
                       link_,
                       [this, stop] { return goOn(stop, true); },
                       [this, stop] { return goOn(stop, false); },
                       [this] { return refusal(); },
                       std::move(report),
                       [this](const clsQuorvelBoard& record) { publisher_->recordChanged(record); },
                       [this](const PollEvent& event) { noted(event); }};
    ++inRun_;
    std::any result = work(access);
    --inRun_;
    if (inRun_ == 0) {
        std::vector<HeldBox> held;
        held.swap(heldBoxes_);
        for (HeldBox& box : held)
            postOfflineBox(std::move(box));
    }
    continueRound();
    return result;
}

// What a window's work noted. A switch is named with the user and, with simple logging on,
// written to the simple log in the history's words: the log file has no writer but this
// thread.
void FrameWorker::noted(PollEvent event) {
    if (event.kind == PollEvent::Kind::Switch && event.switched) {
        if (event.switched->user.empty())
            event.switched->user = user_;
        event.text = switchRecordText(*event.switched);
        if (logFile_ && logging_ && logging_->simpleLog())
            logFile_->addEntry(event.text);
    }
    poll_.report(event);
}

void FrameWorker::reportFaults(const std::vector<FaultEvent>& events) {
    for (const FaultEvent& f : events) {
        PollEvent e;
        e.kind = PollEvent::Kind::Fault;
        e.text = f.text;
        e.cardKey = f.cardKey;
        e.cardText = f.card;
        e.starts = f.starts;
        e.topic = f.topic;
        poll_.report(e);
    }
}

void FrameWorker::publishFaults() {
    if (watch_.revision() == publishedFaults_)
        return;
    publishedFaults_ = watch_.revision();
    toView_([copy = std::make_shared<const FaultWatch>(watch_)](IFrameView& v) {
        v.faultsChanged(copy);
    });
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

} // namespace tessivar::engine
