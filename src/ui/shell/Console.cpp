#include "ui/shell/Console.h"

#include "common/OperatorPrompt.h"
#include "engine/EngineFrameCalls.h"
#include "model/clsQuorvelBoard.h"
#include "platform/OperatingSystemUser.h"
#include "ui/base/QtOperatorPrompt.h"
#include "ui/base/mdiMain.h"
#include "ui/config/frmConvRange.h"
#include "ui/config/frmConvSummary.h"
#include "ui/config/frmReclock.h"
#include "ui/config/frmRedundant.h"
#include "ui/config/frmRedundantMain.h"
#include "ui/link/frmCmdScreen.h"
#include "ui/logging/frmLogging.h"
#include "ui/shell/AlertBoxes.h"
#include "ui/shell/Awareness.h"
#include "ui/shell/DesktopNotifier.h"
#include "ui/shell/frmCOMSelect.h"
#include "ui/shell/frmSplash.h"
#include "ui/shell/frmTree.h"
#include "ui/switching/frmPortNames.h"
#include "ui/switching/frmSwitch.h"
#include "ui/switching/frmXYCrosspoints.h"
#include "ui/views/CardWindows.h"
#include "ui/views/frmCommSummary.h"
#include "ui/views/frmEvents.h"
#include "ui/views/frmFCStatus.h"
#include "ui/views/frmOutMonitor.h"
#include "ui/views/frmSummary.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tessivar::ui {

namespace {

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

std::string outageText(const std::string& reason) {
    return "The link to the frame controller is lost: " + reason +
           ".\n\nPolling stops and commands are refused until the controller answers again; "
           "the console tries again by itself.";
}

bool recordValid(const clsQuorvelBoard* record) {
    return record && record->isBoardValid();
}

engine::FrameEngine::Services engineServices(const Console::Services& s) {
    engine::FrameEngine::Services e{s.store, s.files, s.clock, s.formatter, {}, {}, s.memoryFolder};
    if (s.enginePorts) {
        e.makeSerial = s.enginePorts->makeSerial;
        e.makeTelnet = s.enginePorts->makeTelnet;
    }
    return e;
}

} // namespace

Console::Console(Services services)
    : s_(std::move(services)), events_(s_.clock), trends_(s_.clock, &mirror_) {
    if (s_.presenter) {
        presenter_ = s_.presenter;
    } else {
        ownPresenter_ = std::make_unique<PresenterOverPrompt>(s_.prompt);
        presenter_ = ownPresenter_.get();
    }
    accessCode_ = std::make_unique<AccessCodeKeeper>(s_.store, s_.keyring, s_.settingsPlace);
    keyringWait_.setSingleShot(true);
    keyringWait_.setInterval(kKeyringWaitMs);
    connect(&keyringWait_, &QTimer::timeout, this, [this] {
        accessCode_->giveUp("it did not answer within " + std::to_string(kKeyringWaitMs / 1000) +
                            " s");
    });
    main_ = std::make_unique<mdiMain>(s_.prompt);
    alertBoxes_ = std::make_unique<AlertBoxes>(main_.get());
    notifier_ = std::make_unique<DesktopNotifier>(*main_, events_);
    engine_ = std::make_unique<engine::FrameEngine>(engineServices(s_),
                                                    static_cast<engine::IFrameView&>(*this));

    lblLink = new QLabel(main_.get());
    lblLink->setObjectName(QStringLiteral("lblLink"));
    main_->statusBar()->addPermanentWidget(lblLink);
    linkTimer_.setInterval(500);
    connect(&linkTimer_, &QTimer::timeout, this, &Console::showLinkState);

    mdiMain::Actions actions;
    actions.reinitialize = [this] { reinitialize(); };
    actions.frameInfo = [this] {
        const clsQuorvelBoard* frame = mirror_.frameRecord();
        return frame ? frame->getFrameInfo() : std::string();
    };
    actions.endProgram = [this] { s_.endProgram(); };
    actions.close = [this] { close(); };
    main_->setActions(std::move(actions));
    context_ = std::make_unique<WindowContext>(WindowContext{
        *main_,
        mirror_,
        s_.prompt,
        s_.store,
        s_.files,
        s_.clock,
        s_.formatter,
        selectedCardNumber_,
        [this] { return &voltages_; },
        [this] { return tree_ ? tree_->selectedKey() : std::string(); },
        routing_,
        &trends_,
        [this]() -> std::unique_ptr<IFrameCalls> {
            return std::make_unique<engine::EngineFrameCalls>(*engine_);
        },
    });
    context_->userFolders = {
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString(),
        QDir::homePath().toStdString()};
    progressDelay_ = new QTimer(this);
    progressDelay_->setSingleShot(true);
    progressDelay_->setInterval(kProgressDelayMs);
    connect(progressDelay_, &QTimer::timeout, this, &Console::showProgress);
    registerWindows();
    // Its dock goes after the event history's, which the Window menu lists first.
    awareness_ = std::make_unique<Awareness>(Awareness::Services{
        *main_, events_, *alertBoxes_, s_.clock, s_.formatter,
        [this](const std::string& node) { openNodeByText(node); }, operatingSystemUser()});
    awareness_->setAcknowledgeEnded(readAcknowledgeEnded(s_.store));
    context_->health = &awareness_->watch();
    // The alerts panel and the event history share the bottom edge one above the other, each
    // as wide as the main window, rather than side by side with half the width for each
    // one's columns and filters.
    if (QDockWidget* alerts = main_->dockWindow("frmAlerts"))
        main_->splitDockWidget(alerts, eventsDock_, Qt::Vertical);
    addAlertMenu();
    applyAlertMode(readAlertMode(s_.store));
    showLinkState();
}

Console::~Console() {
    // The engine goes first: nothing it still tells can reach a window being destroyed.
    engine_->shutdown(std::chrono::milliseconds(1000));
    notifier_.reset();
    awareness_.reset();
    main_.reset();
}

// Settings > Alerts: the alerts panel that leaves polling running, or the modal boxes of old.
void Console::addAlertMenu() {
    main_->mnuSettings->addSeparator();
    QMenu* menu = main_->mnuSettings->addMenu(QStringLiteral("&Alerts"));
    menu->setObjectName(QStringLiteral("mnuAlerts"));
    auto* group = new QActionGroup(menu);
    mnuAlertBoxes = menu->addAction(QStringLiteral("&Message Boxes (polling waits)"));
    mnuAlertNotify = menu->addAction(QStringLiteral("&Alerts Panel (polling goes on)"));
    for (QAction* a : {mnuAlertBoxes, mnuAlertNotify}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    connect(mnuAlertBoxes, &QAction::triggered, this, [this] { setAlertMode(AlertMode::Boxes); });
    connect(mnuAlertNotify, &QAction::triggered, this, [this] { setAlertMode(AlertMode::Notify); });
    menu->addSeparator();
    mnuAcknowledgeEnded = menu->addAction(QStringLiteral("Acknowledge Alerts That &Ended"));
    mnuAcknowledgeEnded->setObjectName(QStringLiteral("mnuAcknowledgeEnded"));
    mnuAcknowledgeEnded->setCheckable(true);
    mnuAcknowledgeEnded->setToolTip(QStringLiteral("An alert leaves the panel by itself once what "
                                                   "it told of is over: the card answers again, "
                                                   "the link is back, the fault has gone"));
    menu->setToolTipsVisible(true);
    mnuAcknowledgeEnded->setChecked(readAcknowledgeEnded(s_.store));
    connect(mnuAcknowledgeEnded, &QAction::toggled, this, [this](bool on) {
        writeAcknowledgeEnded(s_.store, on);
        awareness_->setAcknowledgeEnded(on);
    });
}

void Console::setAlertMode(AlertMode mode) {
    writeAlertMode(s_.store, mode);
    applyAlertMode(mode);
}

void Console::applyAlertMode(AlertMode mode) {
    alertMode_ = mode;
    engine_->setAlertMode(mode);
    awareness_->setMode(mode);
    mnuAlertBoxes->setChecked(mode == AlertMode::Boxes);
    mnuAlertNotify->setChecked(mode == AlertMode::Notify);
}

QWidget* Console::boxParent() const {
    if (main_ && main_->isVisible())
        return main_.get();
    if (dialog_ && dialog_->isVisible())
        return dialog_;
    return nullptr;
}

frmEvents* Console::eventsWindow() const {
    return eventsDock_ ? qobject_cast<frmEvents*>(eventsDock_->widget()) : nullptr;
}

void Console::registerWindows() {
    WindowRegistry& w = main_->windows();
    w.add("frmLogging", [this]() -> QWidget* {
        // The headers and footers are written by the engine, which writes the entries.
        auto* window = new frmLogging(*logFile_, *logging_, s_.store, s_.prompt,
                                      [this](LogFileMark mark) { loggingChanged(mark); });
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
    addCardWindows(w, *context_);

    // The event history lives in a dock along the bottom, hidden until it is opened; the
    // tree keeps the full height of the left edge.
    eventsDock_ = new QDockWidget(QStringLiteral("Events"), main_.get());
    eventsDock_->setObjectName(QStringLiteral("dockEvents"));
    eventsDock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea |
                                 Qt::RightDockWidgetArea);
    eventsDock_->setWidget(new frmEvents(context(), events_));
    main_->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    main_->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    main_->addDockWidget(Qt::BottomDockWidgetArea, eventsDock_);
    eventsDock_->hide();
    main_->addDockWindow("frmEvents", eventsDock_);
}

void Console::Main(const StartOptions& options) {
    if (options.showSplash) {
        frmSplash splash;
        splash.exec();
        // Closed while the splash was up (a termination signal): nothing more starts.
        if (closing_)
            return;
    }
    engine_->start();
    // Requests made before the engine's thread ran reached nothing: the stored alert mode
    // goes again now.
    engine_->setAlertMode(alertMode_);
    dialog_ = new frmCOMSelect(
        s_.store, s_.prompt,
        [this](const ComSelectFields& fields, std::function<void(bool)> done) {
            connectTo(fields, std::move(done));
        },
        s_.endProgram, s_.devicePathFor, main_.get());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        dialog_->adjustSize();
        dialog_->move(screen->availableGeometry().center() - dialog_->rect().center());
    }
    if (options.connect)
        dialog_->fill(*options.connect);
    silent_ = options.connect && options.silentConnect;
    connectWhenCodeFound_ = options.connect.has_value();
    // The dialog shows only if a silent attempt fails.
    if (!silent_)
        dialog_->open();
    dialog_->awaitCode(QString::fromStdString(accessCode_->whereText()));
    keyringWait_.start();
    accessCode_->load([this](const AccessCodeKeeper::Found& found) { codeFound(found); });
}

void Console::codeFound(const AccessCodeKeeper::Found& found) {
    keyringWait_.stop();
    const std::string where = found.notice.empty() ? accessCode_->whereText() : found.notice;
    if (!found.notice.empty())
        events_.note(EventCategory::Link, {}, {}, found.notice);
    if (!dialog_)
        return;
    dialog_->codeFound(found.code, found.home, QString::fromStdString(where));
    if (!std::exchange(connectWhenCodeFound_, false))
        return;
    if (silent_) {
        dialog_->cmdOK->click();
        return;
    }
    QPointer<frmCOMSelect> d = dialog_;
    QTimer::singleShot(0, dialog_, [d] {
        if (d)
            d->cmdOK->click();
    });
}

void Console::connectTo(const ComSelectFields& fields, std::function<void(bool)> done) {
    // The code is kept before the link is tried, as every other setting is committed.
    if (fields.kind == LinkKind::Remote) {
        accessCode_->keep(fields.password, [this](const std::string& notice) {
            events_.note(EventCategory::Link, {}, {}, notice);
            if (dialog_)
                dialog_->codeMoved(accessCode_->home(), QString::fromStdString(notice));
        });
    }
    engine_->connect(fields, [this, fields, done = std::move(done)](bool ok) {
        endProgress();
        done(ok);
        if (ok) {
            // The names and protected outputs of the frame this link reaches are in force
            // before any window can switch it.
            routing_.connectThrough(frameKeyOf(fields), s_.prompt);
            connected();
        } else if (silent_ && dialog_ && !dialog_->isVisible()) {
            silent_ = false;
            dialog_->open();
        }
    });
}

void Console::connected() {
    if (started_)
        return;
    started_ = true;
    logFile_ = std::make_unique<clsLogFile>(s_.files, s_.store, s_.prompt, s_.clock, s_.formatter);
    logging_ = std::make_unique<clsLogging>(s_.store);
    // Without a window manager (a bare X server, a kiosk session) maximising does nothing, so
    // the window is first sized to the screen's free area.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        main_->setGeometry(screen->availableGeometry());
    main_->showMaximized();
    if (!tree_)
        loadTree();
    awareness_->frameStarted();
    // The docked tree takes its width when the window is laid out, which happens once the
    // events just posted are handled; windows opened before that would take its place.
    QTimer::singleShot(0, this, [this] { emit started(); });
}

void Console::loggingChanged(std::optional<LogFileMark> mark) {
    if (logFile_ && logging_)
        engine_->setLogging(captureLogging(*logFile_, *logging_), mark);
}

void Console::reinitialize() {
    if (reinitializing_ || closing_)
        return;
    reinitializing_ = true;
    main_->mnuReinitialize->setEnabled(false);
    engine_->reinitialize([this] {
        reinitializing_ = false;
        main_->mnuReinitialize->setEnabled(true);
        endProgress();
    });
}

void Console::loadTree() {
    frmTree::Source source;
    source.read = [this] {
        TreeSource t;
        auto validity = [](const clsCardInventory::CardList& list, std::int16_t count) {
            std::vector<bool> v;
            for (std::int16_t n = 1; n <= count; ++n)
                v.push_back(recordValid(cardAt(list, n)));
            return v;
        };
        t.inputValid = validity(mirror_.inputCards(), mirror_.inputCount());
        t.outputValid = validity(mirror_.outputCards(), mirror_.outputCount());
        t.matrixValid = validity(mirror_.matrixCards(), mirror_.matrixCount());
        t.powerValid = validity(mirror_.powerCards(), mirror_.powerCount());
        t.fanControllers = fanControllers_;
        return t;
    };
    source.cardValid = [this](const std::string& category, std::int16_t card) {
        return recordValid(mirror_.card(category, card));
    };
    source.extraEntries = {{"Events", "Events"}};
    // A tree built anew (the frame read again) opens where the operator had it.
    std::vector<std::string> expanded;
    std::string selected;
    if (tree_) {
        expanded = tree_->expandedKeys();
        selected = tree_->selectedKey();
    }
    tree_ = new frmTree(*main_, std::move(source), selectedCardNumber_);
    if (!expanded.empty() || !selected.empty())
        tree_->restoreView(expanded, selected);
    tree_->setLinkUp(link_.state == LinkState::Connected || link_.state == LinkState::Opening);
    awareness_->setTree(tree_);
    main_->setTree(tree_);
}

bool Console::openNodeByText(const std::string& text) {
    if (tree_ && tree_->openNode(text))
        return true;
    // The Settings and Window menus' windows, by their captions, as the menus open them.
    const std::pair<const char*, QAction*> settings[] = {
        {"Output Reclock Rate Selection", main_->mnuReclock},
        {"HD To SD Converter Card Option Selection", main_->mnuConverter},
        {"Matrix Watchdog", main_->mnuRedundantMatrix},
        {"Input and Output Names", main_->mnuPortNames},
    };
    for (const auto& [caption, item] : settings) {
        if (text == caption && item->isEnabled() && item->isVisible()) {
            item->trigger();
            return true;
        }
    }
    return false;
}

std::string Console::openNodes(const std::vector<std::string>& texts) {
    std::string report;
    for (const std::string& text : texts) {
        if (openNodeByText(text))
            continue;
        // A typing error of the operator's: say what exists and go on.
        std::string known;
        for (const std::string& t : nodeTexts())
            known += (known.empty() ? "" : ", ") + t;
        report += "no window is called \"" + text + "\"; the tree has: " + known + "\n";
    }
    return report;
}

std::vector<std::string> Console::nodeTexts() const {
    return tree_ ? tree_->nodeTexts() : std::vector<std::string>{};
}

void Console::close() {
    if (closing_)
        return;
    closing_ = true;
    // A read cut short by the close leaves no progress box behind.
    endProgress();
    // The engine sends the verbose-on character when the link is live and ends; a link
    // that holds it past the second is left behind with the process.
    if (!engine_->shutdown(std::chrono::milliseconds(1000))) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    QApplication::quit();
}

// --- What the engine tells ---

void Console::linkChanged(const LinkStatus& status) {
    const bool wasLost = link_.state == LinkState::Lost;
    link_ = status;
    showLinkState();
    // The countdown to the next attempt moves on its own while the link is lost.
    if (status.state == LinkState::Lost)
        linkTimer_.start();
    else
        linkTimer_.stop();
    if (tree_)
        tree_->setLinkUp(status.state != LinkState::Lost);
    awareness_->setLinkUp(status.state != LinkState::Lost);
    if (status.state == LinkState::Lost && !wasLost && started_)
        tellOutage(status);
}

void Console::showLinkState() {
    QString text;
    switch (link_.state) {
    case LinkState::Opening:
        text = QStringLiteral("Link: connecting");
        break;
    case LinkState::Connected:
        text = QStringLiteral("Link: connected");
        break;
    case LinkState::Lost: {
        // A reason of several lines (the failure and what was tried) takes one in the bar.
        text = QStringLiteral("Link: lost (%1)").arg(QString::fromStdString(oneLine(link_.reason)));
        const auto left = link_.nextAttempt - s_.clock.monotonicNow();
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
        text += seconds > 0 ? QStringLiteral(", trying again in %1 s").arg(seconds)
                            : QStringLiteral(", trying again now");
        break;
    }
    case LinkState::Closed:
        text = QStringLiteral("Link: closed");
        break;
    }
    lblLink->setText(text);
}

// One notice per outage: a box in "boxes" mode, which holds nothing (polling has stopped with
// the link anyway); in "notify" mode the event history and the desktop notification tell.
void Console::tellOutage(const LinkStatus& status) {
    if (alertMode_ != AlertMode::Boxes)
        return;
    engine::PromptBox box;
    box.message = outageText(status.reason);
    box.icon = PromptIcon::Exclamation;
    box.title = kProgramTitle;
    presenter_->present(box, [](int) {});
}

void Console::linkOpened() {
    if (dialog_)
        dialog_->finishConnected();
}

// A read over a fast link is through in milliseconds: the box would only flash, and making
// and painting it would take the processor from the read itself. It appears once the read has
// taken long enough for the operator to be waiting on it.
void Console::inventoryStarted() {
    if (reading_)
        return;
    reading_ = true;
    progressText_ = QStringLiteral("Reading the frame\u2026");
    progressMaximum_ = -1;
    progressDelay_->start();
}

void Console::showProgress() {
    if (!reading_ || progress_)
        return;
    auto* progress = new QProgressDialog(main_->isVisible() ? main_.get() : nullptr);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowTitle(QString::fromUtf8(kProgramTitle));
    progress->setCancelButton(nullptr);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumWidth(320);
    if (progressMaximum_ >= 0) {
        progress->setMaximum(progressMaximum_);
        progress->setValue(progressValue_);
    }
    progress->setLabelText(progressText_);
    progress_ = progress;
    progress->show();
}

void Console::endProgress() {
    reading_ = false;
    progressDelay_->stop();
    if (progress_)
        progress_->close();
}

void Console::inventoryProgress(const std::string& category, std::int16_t card,
                                std::int16_t count) {
    if (!reading_)
        return;
    progressMaximum_ = count;
    progressValue_ = card - 1;
    progressText_ = readingText(category, card, count);
    if (!progress_)
        return;
    progress_->setMaximum(progressMaximum_);
    progress_->setValue(progressValue_);
    progress_->setLabelText(progressText_);
}

void Console::inventoryRead(const clsCardInventory::Image& image, bool) {
    mirror_.adopt(image);
    trends_.sampleInventory(mirror_);
}

void Console::faultsChanged(const std::shared_ptr<const FaultWatch>& judged) {
    awareness_->faultsChanged(*judged);
}

void Console::fanControllersRead(int count) {
    fanControllers_ = count;
    endProgress();
    if (!started_)
        return;
    loadTree();
    emit inventoryRebuilt();
}

void Console::recordChanged(const std::string& category, std::int16_t number,
                            const clsCardInventory::CardPtr& copy) {
    if (category.empty())
        mirror_.adoptFrameRecord(copy);
    else
        mirror_.adoptCard(category, number, copy);
}

void Console::cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                         std::int16_t number) {
    events_.cardPolled(copy, treeCategory, number);
    trends_.cardPolled(copy, treeCategory, number);
}

void Console::pollEvent(const PollEvent& event) {
    events_.pollEvent(event);
    trends_.pollEvent(event);
    awareness_->pollEvent(event);
}

void Console::pollRoundCompleted() {
    awareness_->roundCompleted();
}

// A click that only sends, refused for want of a link: said, without holding anything.
void Console::refused(const std::string& text) {
    engine::PromptBox box;
    box.message = text;
    box.icon = PromptIcon::Exclamation;
    box.title = kProgramTitle;
    presenter_->present(box, [](int) {});
}

void Console::connectionFailed(const std::string& text) {
    awareness_->connectionFailed(text);
}

void Console::redrawTreeNode(std::int16_t category, std::int16_t card, bool online) {
    if (tree_)
        tree_->RedrawTreeNode(category, card, online);
}

void Console::watchdogMenuVisible(bool visible) {
    main_->mnuRedundantMatrix->setVisible(visible);
}

void Console::watchdogMenuEnabled(bool enabled) {
    main_->mnuRedundantMatrix->setEnabled(enabled);
}

void Console::alert(const std::string& card, const std::string& message) {
    awareness_->offlineAlert(card, message);
}

void Console::askOperator(const engine::PromptBox& box, engine::EnginePrompt::Answer answer) {
    presenter_->present(box, std::move(answer));
}

} // namespace tessivar::ui
