/*
 * Builds and wires the console: main window, card inventory, poll cycle, event and trend
 * recorders, alert outlets and the registry of windows. The constructor builds these in dependency
 * order and hands the poll cycle its timer, menu item, tree painter and observers. Main then shows
 * the splash, connects through frmCOMSelect and only after that creates logging and voltages,
 * attaches logging to the poll cycle and marks polling ready. runInventory, called by the main
 * window's reinitialize action, reads the frame behind a progress box; each inventoryRebuilt
 * signal builds the tree again.
 */
#include "ui/Console.h"

#include "common/OperatorPrompt.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/ProgressPacer.h"
#include "ui/AlertBoxes.h"
#include "ui/CardWindows.h"
#include "ui/DesktopNotifier.h"
#include "ui/frmCOMSelect.h"
#include "ui/frmCmdScreen.h"
#include "ui/frmCommSummary.h"
#include "ui/frmConvRange.h"
#include "ui/frmConvSummary.h"
#include "ui/frmEvents.h"
#include "ui/frmFCStatus.h"
#include "ui/frmLogging.h"
#include "ui/frmOutMonitor.h"
#include "ui/frmPortNames.h"
#include "ui/frmReclock.h"
#include "ui/frmRedundant.h"
#include "ui/frmRedundantMain.h"
#include "ui/frmSplash.h"
#include "ui/frmSummary.h"
#include "ui/frmSwitch.h"
#include "ui/frmTree.h"
#include "ui/frmXYCrosspoints.h"
#include "ui/mdiMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace tessivar::ui {

class Console::PollTimer : public IPollTimer {
public:
    // Lets the inventory and poll cycle drive the main window's timUpdate timer through IPollTimer
    // without depending on Qt.
    explicit PollTimer(QTimer& timer) : timer_(timer) {}
    void setInterval(int ms) override { timer_.setInterval(ms); }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer& timer_;
};

class Console::WatchdogItem : public IWatchdogMenuItem {
public:
    explicit WatchdogItem(mdiMain& main) : main_(main) {}
    // Lets the poll cycle show, hide, enable or disable the Matrix Watchdog menu item.
    void setVisible(bool visible) override { main_.mnuRedundantMatrix->setVisible(visible); }
    void setEnabled(bool enabled) override { main_.mnuRedundantMatrix->setEnabled(enabled); }

private:
    mdiMain& main_;
};

// The poll cycle keeps this one painter; it follows the tree through its rebuilds.
class Console::TreePainter : public ITreeNodePainter {
public:
    explicit TreePainter(Console& console) : console_(console) {}
    void RedrawTreeNode(std::int16_t category, std::int16_t card, bool online) override {
        // tree() is null before the first loadTree, and then the redraw is dropped.
        if (frmTree* t = console_.tree())
            t->RedrawTreeNode(category, card, online);
    }

private:
    Console& console_;
};

namespace {

// Example: "INPUT", card 3, count 16 gives "Reading the frame…" over "Input card 3 of 16"; a
// category not listed reads "Card".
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

bool recordValid(const clsQuorvelBoard* record) {
    // A missing record counts as invalid.
    return record && record->isBoardValid();
}

} // namespace

Console::Console(Services services)
    : s_(std::move(services)), connectionSettings_(std::make_shared<clsConnectionData>(s_.store)),
      channel_(s_.channelFactory), commands_(channel_) {
    main_ = std::make_unique<mdiMain>(channel_, s_.prompt);
    timer_ = std::make_unique<PollTimer>(main_->timUpdate);
    watchdogItem_ = std::make_unique<WatchdogItem>(*main_);
    treePainter_ = std::make_unique<TreePainter>(*this);
    // timer_ is built first because the inventory keeps a reference to it.
    inventory_ = std::make_unique<clsCardInventory>(channel_, commands_, *timer_);
    events_ = std::make_unique<clsEventRecorder>(s_.clock);
    trends_ = std::make_unique<clsTrendHistory>(s_.clock, inventory_.get());
    alertBoxes_ = std::make_unique<AlertBoxes>(main_.get());
    notifier_ = std::make_unique<DesktopNotifier>(*main_, *events_);
    // The poll cycle needs the inventory, commands, channel and timer, so it comes after all of
    // them.
    poll_ = std::make_unique<clsPollCycle>(*inventory_, commands_, channel_, s_.prompt, *timer_);
    poll_->setWatchdogMenu(watchdogItem_.get());
    poll_->setTree(treePainter_.get());
    // Events and trends are told of each poll result as observers.
    poll_->addObserver(events_.get());
    poll_->addObserver(trends_.get());

    mdiMain::Actions actions;
    // The actions call into members through this, so they stay valid only while the console lives.
    actions.pollTick = [this] { poll_->tick(); };
    actions.reinitialize = [this] { runInventory(); };
    actions.frameInfo = [this] {
        const clsQuorvelBoard* frame = inventory_->frameRecord();
        return frame ? frame->getFrameInfo() : std::string();
    };
    actions.endProgram = [this] { s_.endProgram(); };
    main_->setActions(std::move(actions));
    connect(main_.get(), &mdiMain::inventoryRebuilt, this, &Console::loadTree);
    // The voltages and selected-key entries are lambdas because voltages_ exists only after
    // connecting and tree_ is replaced on every rebuild; they read the current value each time.
    context_ = std::make_unique<WindowContext>(WindowContext{
        *main_,
        *inventory_,
        commands_,
        channel_,
        s_.prompt,
        s_.store,
        s_.files,
        s_.clock,
        s_.formatter,
        selectedCardNumber_,
        [this] { return voltages_.get(); },
        [this] { return tree_ ? tree_->selectedKey() : std::string(); },
        routing_,
        trends_.get(),
    });
    // registerWindows dereferences context_ for the card windows, so it must follow the context.
    registerWindows();
    // The alert menu must exist before applyAlertMode sets the check marks of its two items.
    addAlertMenu();
    applyAlertMode(readAlertMode(s_.store));
}

Console::~Console() {
    // Windows go before the objects they read.
    notifier_.reset();
    main_.reset();
}

// Settings > Alerts: the modal boxes of old, or boxes that leave polling running.
void Console::addAlertMenu() {
    main_->mnuSettings->addSeparator();
    QMenu* menu = main_->mnuSettings->addMenu(QStringLiteral("&Alerts"));
    menu->setObjectName(QStringLiteral("mnuAlerts"));
    // The group makes the two checkable actions exclusive.
    auto* group = new QActionGroup(menu);
    mnuAlertBoxes = menu->addAction(QStringLiteral("&Message Boxes (polling waits)"));
    mnuAlertNotify = menu->addAction(QStringLiteral("&Non-blocking Boxes (polling goes on)"));
    for (QAction* a : {mnuAlertBoxes, mnuAlertNotify}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    connect(mnuAlertBoxes, &QAction::triggered, this, [this] { setAlertMode(AlertMode::Boxes); });
    connect(mnuAlertNotify, &QAction::triggered, this, [this] { setAlertMode(AlertMode::Notify); });
}

void Console::setAlertMode(AlertMode mode) {
    // The mode is stored first, so the next start reads it back in the constructor.
    writeAlertMode(s_.store, mode);
    applyAlertMode(mode);
}

void Console::applyAlertMode(AlertMode mode) {
    alertMode_ = mode;
    // Only Notify gives the poll cycle an alert outlet; Boxes passes nullptr.
    poll_->setAlertOutlet(mode == AlertMode::Notify ? alertBoxes_.get() : nullptr);
    mnuAlertBoxes->setChecked(mode == AlertMode::Boxes);
    mnuAlertNotify->setChecked(mode == AlertMode::Notify);
}

frmEvents* Console::eventsWindow() const {
    // Null when the dock is not built yet or holds another widget.
    return eventsDock_ ? qobject_cast<frmEvents*>(eventsDock_->widget()) : nullptr;
}

void Console::registerWindows() {
    WindowRegistry& w = main_->windows();
    w.add("frmLogging", [this]() -> QWidget* {
        // This factory dereferences logFile_ and logging_ when called; both are created in
        // loadMainWindow once connected.
        return new frmLogging(*logFile_, *logging_, s_.store, s_.prompt);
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
    eventsDock_->setWidget(new frmEvents(context(), *events_));
    main_->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    main_->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    main_->addDockWidget(Qt::BottomDockWidgetArea, eventsDock_);
    eventsDock_->hide();
    // The dock is registered under "frmEvents", the name the tree's Events entry opens.
    main_->addDockWindow("frmEvents", eventsDock_);
}

bool Console::Main(const StartOptions& options) {
    if (options.showSplash) {
        frmSplash splash;
        splash.exec();
    }
    channel_.channel(); // the hidden command channel
    // false when no connection was made; the main window is then never shown.
    if (!loadMainWindow(options))
        return false;
    // Without a window manager (a bare X server, a kiosk session) maximising does nothing, so
    // the window is first sized to the screen's free area.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        main_->setGeometry(screen->availableGeometry());
    main_->showMaximized();
    loadTree();
    return true;
}

bool Console::loadMainWindow(const StartOptions& options) {
    dialog_ =
        new frmCOMSelect(s_.store, s_.prompt, *this, s_.endProgram, s_.devicePathFor, main_.get());
    if (options.connect)
        dialog_->fill(*options.connect);
    bool connected = false;
    if (options.connect && options.silentConnect) {
        // A silent connect clicks OK at once; when accepted the dialog is never shown.
        dialog_->cmdOK->click();
        connected = dialog_->result() == QDialog::Accepted;
    }
    if (!connected) {
        if (options.connect && !options.silentConnect) {
            QPointer<frmCOMSelect> d = dialog_;
            // Otherwise the click is queued to run once exec's loop starts; the QPointer skips it
            // when the dialog is gone by then.
            QTimer::singleShot(0, dialog_, [d] {
                if (d)
                    d->cmdOK->click();
            });
        }
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            dialog_->adjustSize();
            dialog_->move(screen->availableGeometry().center() - dialog_->rect().center());
        }
        connected = dialog_->exec() == QDialog::Accepted;
    }
    if (!connected)
        return false;

    // Logging and voltages exist only for a connected frame.
    logFile_ = std::make_unique<clsLogFile>(s_.files, s_.store, s_.prompt, s_.clock, s_.formatter);
    logging_ = std::make_unique<clsLogging>(s_.store);
    voltages_ = std::make_unique<clsVoltages>();
    poll_->attachLogging(*logFile_, *logging_);
    main_->setPollReady(true);
    // The watchdog item is shown according to whether the frame is redundant.
    applyWatchdogMenuAtStart(commands_.isRedundantFrame(), *watchdogItem_);
    return true;
}

void Console::loadTree() {
    frmTree::Source source;
    source.read = [this] {
        TreeSource t;
        // One entry per card from 1 to count: count 4 gives four flags, index 0 for card 1.
        auto validity = [](const clsCardInventory::CardList& list, std::int16_t count) {
            std::vector<bool> v;
            for (std::int16_t n = 1; n <= count; ++n)
                v.push_back(recordValid(cardAt(list, n)));
            return v;
        };
        t.inputValid = validity(inventory_->inputCards(), inventory_->inputCount());
        t.outputValid = validity(inventory_->outputCards(), inventory_->outputCount());
        t.matrixValid = validity(inventory_->matrixCards(), inventory_->matrixCount());
        t.powerValid = validity(inventory_->powerCards(), inventory_->powerCount());
        t.fanControllers = commands_.hasFanControllers();
        return t;
    };
    source.cardValid = [this](const std::string& category, std::int16_t card) {
        return recordValid(inventory_->card(category, card));
    };
    // Adds an "Events" entry beside the card categories, shown with the text "Events".
    source.extraEntries = {{"Events", "Events"}};
    tree_ = new frmTree(*main_, std::move(source), selectedCardNumber_);
    main_->setTree(tree_);
}

bool Console::openNodeByText(const std::string& text) {
    // Tree nodes come first; the settings windows below are tried only when no node has the text.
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
        // A disabled or hidden menu item is not opened, so its caption counts as unknown.
        if (text == caption && item->isEnabled() && item->isVisible()) {
            item->trigger();
            return true;
        }
    }
    return false;
}

std::string Console::openNodes(const std::vector<std::string>& texts) {
    // Right after start-up the main window has not laid out the docked tree yet; a window
    // placed now would take the width the tree is about to claim.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Empty when every text opened a window; one line per unknown text otherwise.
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

void Console::replaceSettings() {
    // A fresh record read from the store; openConnection uses whichever record is current.
    connectionSettings_ = std::make_shared<clsConnectionData>(s_.store);
}

void Console::discardChannel() {
    channel_.discard();
}

bool Console::openConnection() {
    return channel_.channel().openConnection(connectionSettings_);
}

void Console::turnOffVerbose() {
    channel_.turnOffVerbose();
}

std::string Console::getActiveStatus() {
    return commands_.getActiveStatus();
}

void Console::doTakeOver() {
    commands_.doTakeOver();
}

void Console::setPollInterval(int milliseconds) {
    inventory_->pollInterval(milliseconds);
}

void Console::hideDialog() {
    if (dialog_)
        dialog_->finishConnected();
}

// The inventory sends one status command per slot: hundreds of blocking commands. Between
// them the progress box repaints, paced so that painting does not cost more than the link;
// user input waits, and poll ticks are dropped while the link is busy here.
void Console::runInventory() {
    // Names and protected outputs belong to the frame this connection reaches.
    routing_.setFrame(frameKeyOf(*connectionSettings_));
    main_->setLinkBusy(true);
    // Parented to the main window only while it is visible; otherwise the box stands alone.
    auto progress = std::make_unique<QProgressDialog>(main_->isVisible() ? main_.get() : nullptr);
    progress_ = progress.get();
    progress->setWindowTitle(QString::fromUtf8(kProgramTitle));
    // Without a cancel button the read cannot be stopped from the box.
    progress->setCancelButton(nullptr);
    progress->setMinimumDuration(0);
    // Reaching the maximum of one category must not close or reset the box before the next begins.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumWidth(320);
    progress->setLabelText(QStringLiteral("Reading the frame\u2026"));
    progress->show();
    // Lets the box paint before the first blocking command.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ProgressPacer pacer(s_.clock);
    // The callback captures the pacer by reference; it is cleared right after InitCardArrays,
    // before the pacer goes out of scope.
    inventory_->setProgress(
        [this, &pacer](const std::string& category, std::int16_t card, std::int16_t count) {
            if (pacer.due(card, count))
                showProgress(category, card, count);
        });
    inventory_->InitCardArrays();
    inventory_->setProgress({});
    // Trends are sampled only after the whole inventory is read.
    trends_->sampleInventory(*inventory_);
    progress->close();
    main_->setLinkBusy(false);
}

void Console::showProgress(const std::string& category, std::int16_t card, std::int16_t count) {
    if (!progress_)
        return;
    progress_->setMaximum(count);
    // card - 1 shows the slots already done: card 1 of 16 shows 0 of 16.
    progress_->setValue(card - 1);
    progress_->setLabelText(readingText(category, card, count));
    // Repaints without taking user input while the link is busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tessivar::ui
