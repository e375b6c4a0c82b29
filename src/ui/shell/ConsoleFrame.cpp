/*
 * Ties one frame's engine to the console: the constructor builds the frame's scoped store, the
 * follower, trends and awareness, then the engine that reports through the follower, and the
 * context its windows read. Requests such as connect and reinitialize go to the engine with a
 * completion callback. What the engine finds comes back through the private listener methods,
 * which update the tree branch, awareness, trends and the host. A read of the frame shows a
 * progress box only after kProgressDelayMs, and endProgress both stops that delay and closes any
 * box already shown. loadTree creates the branch once and rebuilds it in place on later reads.
 */
#include "ui/shell/ConsoleFrame.h"

#include "common/OperatorPrompt.h"
#include "engine/EngineFrameCalls.h"
#include "model/clsQuorvelBoard.h"
#include "ui/base/mdiMain.h"
#include "ui/config/frmConvRange.h"
#include "ui/config/frmConvSummary.h"
#include "ui/config/frmReclock.h"
#include "ui/config/frmRedundant.h"
#include "ui/config/frmRedundantMain.h"
#include "ui/link/frmCmdScreen.h"
#include "ui/logging/frmLogging.h"
#include "ui/switching/frmPortNames.h"
#include "ui/switching/frmSwitch.h"
#include "ui/switching/frmXYCrosspoints.h"
#include "ui/views/CardWindows.h"
#include "ui/views/frmCommSummary.h"
#include "ui/views/frmFCStatus.h"
#include "ui/views/frmOutMonitor.h"
#include "ui/views/frmSummary.h"

#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>

namespace tessivar::ui {

namespace {

// Categories it does not know fall back to "Card"; for example ("OUTPUT", 3, 16) gives "Reading
// the frame…\nOutput card 3 of 16".
QString readingText(const std::string& category, std::int16_t card, std::int16_t count) {
    QString noun = QStringLiteral("Card");
    if (category == "INPUT")
        noun = QStringLiteral("Input card");
    else if (category == "OUTPUT")
        noun = QStringLiteral("Output card");
    else if (category == "MATRIX")
        noun = QStringLiteral("Matrix card");
    else if (category == "POWER")
        noun = QStringLiteral("Power slot");
    else if (category == "OUTPUT_OPTION")
        noun = QStringLiteral("Output option card");
    return QStringLiteral("Reading the frame\u2026\n%1 %2 of %3").arg(noun).arg(card).arg(count);
}

// A null record counts as not valid, so an empty slot reads as invalid without being dereferenced.
bool recordValid(const clsQuorvelBoard* record) {
    return record && record->isBoardValid();
}

// The serial and Telnet makers stay empty unless the console passed enginePorts.
engine::FrameEngine::Services engineServices(const ConsoleFrame::Services& s,
                                             ISettingsStore& store) {
    // The order has to match the engine's Services aggregate; the two empty braces are the serial
    // and Telnet makers filled in below.
    engine::FrameEngine::Services e{store, s.files, s.clock, s.formatter, {}, {}, s.memoryFolder};
    if (s.enginePorts) {
        e.makeSerial = s.enginePorts->makeSerial;
        e.makeTelnet = s.enginePorts->makeTelnet;
    }
    return e;
}

} // namespace

// Members initialise in header declaration order, not list order. store_ reads s_ rather than the
// moved-from parameter, which works because s_ is declared first. trends_ takes the follower's
// mirror, so follower_ has to exist before it.
ConsoleFrame::ConsoleFrame(Host& host, Services services)
    : host_(host), s_(std::move(services)), store_(s_.store, s_.scope),
      follower_(s_.clock, *this, {}), trends_(s_.clock, &follower_.mirror()),
      awareness_(host.awareness(), follower_.events()), windows_(host.main()), label_(s_.label) {
    // The engine is built only once the follower exists to receive its reports, and it is given
    // the frame's scoped store rather than the shared one.
    engine_ = std::make_unique<engine::FrameEngine>(engineServices(s_, store_), follower_);
    awareness_.setLabel(label_);
    // The lambdas capture this, so windows read live values: the voltages, and the key selected in
    // the branch, which is an empty string until the tree exists. selectedCardNumber_ and routing_
    // go in as members, so every window sees the same ones.
    context_ = std::make_unique<WindowContext>(WindowContext{
        host_.main(),
        follower_.mirror(),
        s_.prompt,
        store_,
        s_.files,
        s_.clock,
        s_.formatter,
        selectedCardNumber_,
        [this] { return &voltages_; },
        [this] { return branch_ ? branch_->selectedKey() : std::string(); },
        routing_,
        &trends_,
        [this]() -> std::unique_ptr<IFrameCalls> {
            // Each call makes a new call object over *engine_; it stays usable only while the
            // engine does.
            return std::make_unique<engine::EngineFrameCalls>(*engine_);
        },
    });
    // These two point at members of this object, so they stay valid for as long as the frame does.
    context_->health = &awareness_.watch();
    context_->windows = &windows_;
    // The documents folder comes first, then the home directory.
    context_->userFolders = {
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString(),
        QDir::homePath().toStdString()};
    // Parented to this object, so Qt deletes the timer with it; single-shot, so each start of a
    // read can show at most one box.
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    progressDelay_->setInterval(kProgressDelayMs);
    QObject::connect(progressDelay_, &QTimer::timeout, this, &ConsoleFrame::showProgress);
}

ConsoleFrame::~ConsoleFrame() {
    // The engine goes first: nothing it still tells can reach what goes with this object.
    engine_->shutdown(std::chrono::milliseconds(1000));
    // Clears awareness's tree and takes the branch out of the host's tree, if it is still there.
    detachTree();
}

// The window titles change only when they already show a name, that is, while showFrameName(true)
// is in force; with a single frame the titles stay bare.
void ConsoleFrame::setLabel(const std::string& label) {
    label_ = label;
    awareness_.setLabel(label);
    if (branch_)
        branch_->setLabel(label);
    if (!windows_.frameName().isEmpty())
        windows_.setFrameName(QString::fromStdString(label));
}

void ConsoleFrame::showFrameName(bool several) {
    // With one frame the name is cleared, so the titles carry none.
    windows_.setFrameName(several ? QString::fromStdString(label_) : QString());
}

// Each entry is a factory keyed by window name, and every call makes a new widget.
void ConsoleFrame::registerWindows() {
    WindowRegistry& w = windows_.registry();
    // This factory dereferences logFile_ and logging_, which exist only once connected() has run.
    w.add("frmLogging", [this]() -> QWidget* {
        // The headers and footers are written by the engine, which writes the entries.
        auto* window = new frmLogging(*logFile_, *logging_, store_, s_.prompt,
                                      [this](LogFileMark mark) { loggingChanged(mark); });
        // Two ways in: a change of choice comes with no mark, and a file switch comes with the
        // header or footer mark passed through the constructor's callback.
        window->setChanged([this] { loggingChanged(); });
        return window;
    });
    w.add("frmSwitch", [this]() -> QWidget* { return new frmSwitch(context()); });
    w.add("frmXYCrosspoints", [this]() -> QWidget* { return new frmXYCrosspoints(context()); });
    w.add("frmPortNames", [this]() -> QWidget* { return new frmPortNames(context()); });
    w.add("frmSummary", [this]() -> QWidget* { return new frmSummary(context()); });
    w.add("frmPowerSummary", [this]() -> QWidget* { return new frmPowerSummary(context()); });
    w.add("frmCommSummary", [this]() -> QWidget* { return new frmCommSummary(context()); });
    w.add("frmCmdScreen", [this]() -> QWidget* { return new frmCmdScreen(context()); });
    w.add("frmFCStatus", [this]() -> QWidget* { return new frmFCStatus(context()); });
    w.add("frmOutMonitor", [this]() -> QWidget* { return new frmOutMonitor(context()); });
    w.add("frmReclock", [this]() -> QWidget* { return new frmReclock(context()); });
    w.add("frmConvRange", [this]() -> QWidget* { return new frmConvRange(context()); });
    w.add("frmConvSummary", [this]() -> QWidget* { return new frmConvSummary(context()); });
    w.add("frmRedundantMain", [this]() -> QWidget* { return new frmRedundantMain(context()); });
    w.add("frmRedundant", [this]() -> QWidget* { return new frmRedundant(context()); });
    // The per-card windows are added with the same shared context.
    addCardWindows(w, *context_);
}

void ConsoleFrame::setAlertMode(AlertMode mode) {
    engine_->setAlertMode(mode);
}

bool ConsoleFrame::shutdown(std::chrono::milliseconds within) {
    return engine_->shutdown(within);
}

void ConsoleFrame::connect(const ComSelectFields& fields, std::function<void(bool)> done) {
    // fields and done are captured by value because the engine calls back after connect has
    // returned.
    engine_->connect(fields, [this, fields, done = std::move(done)](bool ok) {
        // The box closes first, so none is left whether or not the connection succeeded; the
        // caller's done runs before the frame's own steps, and a failure stops there.
        endProgress();
        if (done)
            done(ok);
        if (!ok)
            return;
        // An operator-given label is kept; only an unnamed frame takes the default from the
        // fields.
        if (label_.empty())
            setLabel(defaultFrameLabel(fields));
        // The names and protected outputs of the frame this link reaches are in force before
        // any window can switch it.
        routing_.connectThrough(frameKeyOf(fields), s_.prompt);
        // connected() acts once per frame, so a later successful connect does not recreate the
        // logging pair.
        connected();
    });
}

// The connected_ guard keeps the log file and logging pair from being made twice; the host hears
// of the connection before awareness starts tracking the frame.
void ConsoleFrame::connected() {
    if (connected_)
        return;
    connected_ = true;
    logFile_ = std::make_unique<clsLogFile>(s_.files, store_, s_.prompt, s_.clock, s_.formatter);
    logging_ = std::make_unique<clsLogging>(store_);
    host_.frameConnected(*this);
    awareness_.frameStarted();
}

void ConsoleFrame::loggingChanged(std::optional<LogFileMark> mark) {
    // Nothing is sent until connected() has made the pair; the engine gets a snapshot of both,
    // with the optional mark.
    if (logFile_ && logging_)
        engine_->setLogging(captureLogging(*logFile_, *logging_), mark);
}

void ConsoleFrame::reinitialize() {
    // A second request while one runs is dropped; the menu item stays disabled until the engine's
    // completion re-enables it and closes any box.
    if (reinitializing_)
        return;
    reinitializing_ = true;
    host_.main().mnuReinitialize->setEnabled(false);
    engine_->reinitialize([this] {
        reinitializing_ = false;
        host_.main().mnuReinitialize->setEnabled(true);
        endProgress();
    });
}

// The first call creates and places the branch; later calls return after rebuilding it.
void ConsoleFrame::loadTree() {
    if (branch_) {
        // The frame read again: its nodes anew, opened where the operator had them.
        branch_->build();
        return;
    }
    frmTree::Source source;
    // The mirror is read each time this runs, so every build reflects the latest read of the
    // frame.
    source.read = [this] {
        const clsCardInventory& mirror = follower_.mirror();
        TreeSource t;
        // Entry i holds slot i + 1; for example, a count of 3 gives entries for cards 1, 2 and 3,
        // and a count of 0 gives an empty list.
        auto validity = [](const clsCardInventory::CardList& list, std::int16_t count) {
            std::vector<bool> v;
            for (std::int16_t n = 1; n <= count; ++n)
                v.push_back(recordValid(cardAt(list, n)));
            return v;
        };
        t.inputValid = validity(mirror.inputCards(), mirror.inputCount());
        t.outputValid = validity(mirror.outputCards(), mirror.outputCount());
        t.matrixValid = validity(mirror.matrixCards(), mirror.matrixCount());
        t.powerValid = validity(mirror.powerCards(), mirror.powerCount());
        t.fanControllers = follower_.fanControllers();
        return t;
    };
    // Looks up one record by its category name, for redrawing a single node.
    source.cardValid = [this](const std::string& category, std::int16_t card) {
        return recordValid(follower_.mirror().card(category, card));
    };
    source.extraEntries = {{"Events", "Events"}};
    // The host places the root after those of frames opened earlier; the branch gets the shared
    // selected card number by reference.
    branch_ = &host_.consoleTree().addBranch(windows_, std::move(source), selectedCardNumber_,
                                             host_.treePosition(*this));
    branch_->setLabel(label_);
    const LinkState state = follower_.link().state;
    // Here a link that is still Opening counts as up; linkChanged instead counts every state but
    // Lost as up.
    branch_->setLinkUp(state == LinkState::Connected || state == LinkState::Opening);
    awareness_.setTree(branch_);
}

void ConsoleFrame::detachTree() {
    // Awareness drops its tree pointer even when there is no branch.
    awareness_.setTree(nullptr);
    if (!branch_)
        return;
    frmTree::Branch* branch = branch_;
    // branch_ is cleared before the removal, so tree() and branch() already report none while it
    // runs; with no tree widget, only the pointer is dropped.
    branch_ = nullptr;
    if (frmTree* tree = host_.treeWidget())
        tree->removeBranch(*branch);
}

// --- What the engine tells ---

void ConsoleFrame::linkChanged(const LinkStatus& before) {
    // The follower already holds the new status; before, the old one, goes on to the host so it
    // can compare the two.
    const LinkStatus& now = follower_.link();
    if (branch_)
        branch_->setLinkUp(now.state != LinkState::Lost);
    awareness_.setLinkUp(now.state != LinkState::Lost);
    host_.frameLinkChanged(*this, before);
}

void ConsoleFrame::linkOpened() {
    host_.frameLinkOpened(*this);
}

// A read over a fast link is through in milliseconds: the box would only flash, and making
// and painting it would take the processor from the read itself. It appears once the read has
// taken long enough for the operator to be waiting on it.
void ConsoleFrame::inventoryStarted() {
    // A start during a read keeps the timer and text already running.
    if (reading_)
        return;
    reading_ = true;
    progressText_ = QStringLiteral("Reading the frame\u2026");
    // A maximum of -1 means no card count has been heard yet, so showProgress leaves the box's own
    // range.
    progressMaximum_ = -1;
    // showProgress runs after kProgressDelayMs, unless endProgress stops the timer first.
    progressDelay_->start();
}

void ConsoleFrame::showProgress() {
    // Returns when the read ended before the timer fired, or when a box is already up.
    if (!reading_ || progress_)
        return;
    mdiMain& main = host_.main();
    // The box takes the main window as parent only when that window is visible; otherwise it opens
    // on its own.
    auto* progress = new QProgressDialog(main.isVisible() ? &main : nullptr);
    // With delete-on-close the QPointer progress_ goes null once the box is deleted, so the next
    // read makes a new one.
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowTitle(QString::fromUtf8(kProgramTitle));
    progress->setCancelButton(nullptr);
    // No further delay, since the timer has already waited. Auto-close and auto-reset are off, so
    // reaching the maximum neither hides nor resets the box; it stays until endProgress closes it.
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumWidth(320);
    // Brings in the last progress heard before the box existed.
    if (progressMaximum_ >= 0) {
        progress->setMaximum(progressMaximum_);
        progress->setValue(progressValue_);
    }
    progress->setLabelText(progressText_);
    progress_ = progress;
    progress->show();
}

void ConsoleFrame::endProgress() {
    // Called when a connect, reinitialize or fan-controller read completes, whether or not a box
    // or timer is active.
    reading_ = false;
    progressDelay_->stop();
    if (progress_)
        progress_->close();
}

void ConsoleFrame::inventoryProgress(const std::string& category, std::int16_t card,
                                     std::int16_t count) {
    // Progress outside a read is ignored.
    if (!reading_)
        return;
    // Stored even without a box, so a box shown later starts at the last card. The value counts
    // the cards done before this one: card 3 of 16 gives value 2 of maximum 16.
    progressMaximum_ = count;
    progressValue_ = card - 1;
    progressText_ = readingText(category, card, count);
    if (!progress_)
        return;
    progress_->setMaximum(progressMaximum_);
    progress_->setValue(progressValue_);
    progress_->setLabelText(progressText_);
}

void ConsoleFrame::inventoryRead(const clsCardInventory::Image&, bool) {
    // Every read of the inventory adds a trend sample from the mirror; the image and the anew flag
    // are not used here.
    trends_.sampleInventory(follower_.mirror());
}

void ConsoleFrame::keptChanged(engine::FrameFollower::Kept what) {
    switch (what) {
    case engine::FrameFollower::Kept::Faults:
        // Awareness is updated only when the follower holds a fault copy; the host is told either
        // way.
        if (follower_.faults())
            awareness_.faultsChanged(*follower_.faults());
        host_.frameChanged(*this);
        break;
    case engine::FrameFollower::Kept::Watchdog:
        host_.frameWatchdogChanged(*this);
        break;
    case engine::FrameFollower::Kept::Controller:
    // Controller and link-statistics changes need nothing from this object.
    case engine::FrameFollower::Kept::LinkStats:
        break;
    }
}

void ConsoleFrame::fanControllersRead() {
    // The box closes before the connected check, so it goes even for a frame not yet connected;
    // the tree is built and the host told only once the frame is connected.
    endProgress();
    if (!connected_)
        return;
    loadTree();
    host_.frameRebuilt(*this);
}

void ConsoleFrame::cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                              std::int16_t number) {
    trends_.cardPolled(copy, treeCategory, number);
}

void ConsoleFrame::pollEvent(const PollEvent& event) {
    // Trends and awareness see each event first; a controller-state event also keeps its raw text
    // for controllerState() and tells the host.
    trends_.pollEvent(event);
    awareness_.pollEvent(event);
    if (event.kind == PollEvent::Kind::ControllerState) {
        controllerState_ = event.raw;
        host_.frameChanged(*this);
    }
}

void ConsoleFrame::pollRoundCompleted() {
    awareness_.roundCompleted();
}

// A click that only sends, refused for want of a link: said, without holding anything.
void ConsoleFrame::refused(const std::string& text) {
    engine::PromptBox box;
    box.message = text;
    box.icon = PromptIcon::Exclamation;
    box.title = kProgramTitle;
    // The answer is dropped, and the host shows the box without holding this thread.
    host_.present(*this, box, [](int) {});
}

void ConsoleFrame::connectionFailed(const std::string& why) {
    awareness_.connectionFailed(why);
}

void ConsoleFrame::redrawTreeNode(std::int16_t category, std::int16_t card, bool online) {
    // Nothing to redraw before loadTree has made the branch.
    if (branch_)
        branch_->RedrawTreeNode(category, card, online);
}

void ConsoleFrame::alert(const std::string& card, const std::string& message) {
    awareness_.offlineAlert(card, message);
}

void ConsoleFrame::askOperator(const engine::PromptBox& box, engine::EnginePrompt::Answer answer) {
    // The host calls answer with the operator's choice, which goes back to the engine.
    host_.present(*this, box, std::move(answer));
}

} // namespace tessivar::ui
