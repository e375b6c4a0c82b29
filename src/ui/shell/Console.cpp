#include "ui/shell/Console.h"

#include "common/OperatorPrompt.h"
#include "model/clsQuorvelBoard.h"
#include "platform/OperatingSystemUser.h"
#include "ui/base/QtOperatorPrompt.h"
#include "ui/base/mdiMain.h"
#include "ui/shell/AlertBoxes.h"
#include "ui/shell/Awareness.h"
#include "ui/shell/DesktopNotifier.h"
#include "ui/shell/frmCOMSelect.h"
#include "ui/shell/frmSplash.h"
#include "ui/shell/frmTree.h"
#include "ui/views/frmEvents.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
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

std::string outageText(const std::string& reason) {
    return "The link to the frame controller is lost: " + reason +
           ".\n\nPolling stops and commands are refused until the controller answers again; "
           "the console tries again by itself.";
}

} // namespace

Console::Console(Services services) : s_(std::move(services)) {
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

    lblLink = new QLabel(main_.get());
    lblLink->setObjectName(QStringLiteral("lblLink"));
    main_->statusBar()->addPermanentWidget(lblLink);
    linkTimer_.setInterval(500);
    connect(&linkTimer_, &QTimer::timeout, this, &Console::showLinkState);

    mdiMain::Actions actions;
    actions.reinitialize = [this] { reinitialize(); };
    actions.frameInfo = [this] {
        const clsQuorvelBoard* record = frame().inventory().frameRecord();
        return record ? record->getFrameInfo() : std::string();
    };
    actions.endProgram = [this] { s_.endProgram(); };
    actions.close = [this] { close(); };
    main_->setActions(std::move(actions));

    // The event history lives in a dock along the bottom, hidden until it is opened; the
    // tree keeps the full height of the left edge. Its dock goes before the alerts', which
    // the Window menu lists after it.
    eventsDock_ = new QDockWidget(QStringLiteral("Events"), main_.get());
    eventsDock_->setObjectName(QStringLiteral("dockEvents"));
    eventsDock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea |
                                 Qt::RightDockWidgetArea);
    main_->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    main_->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    main_->addDockWidget(Qt::BottomDockWidgetArea, eventsDock_);
    eventsDock_->hide();
    main_->addDockWindow("frmEvents", eventsDock_);
    awareness_ = std::make_unique<Awareness>(Awareness::Services{
        *main_, *alertBoxes_, s_.clock, s_.formatter,
        [this](const std::string& node) { openNodeByText(node); }, operatingSystemUser()});
    awareness_->setAcknowledgeEnded(readAcknowledgeEnded(s_.store));
    // The alerts panel and the event history share the bottom edge one above the other, each
    // as wide as the main window, rather than side by side with half the width for each
    // one's columns and filters.
    if (QDockWidget* alerts = main_->dockWindow("frmAlerts"))
        main_->splitDockWidget(alerts, eventsDock_, Qt::Vertical);

    ConsoleFrame::Services frameServices{s_.store,     s_.prompt,      s_.files,       s_.clock,
                                         s_.formatter, s_.enginePorts, s_.memoryFolder};
    frames_.push_back(
        std::make_unique<ConsoleFrame>(static_cast<ConsoleFrame::Host&>(*this), frameServices));
    notifier_ = std::make_unique<DesktopNotifier>(*main_, frame().events());
    frame().registerWindows(main_->windows());
    eventsDock_->setWidget(new frmEvents(frame().context(), frame().events()));
    addAlertMenu();
    applyAlertMode(readAlertMode(s_.store));
    showLinkState();
}

Console::~Console() {
    // The engines go first: nothing they still tell can reach a window being destroyed.
    for (auto& f : frames_)
        f->shutdown(std::chrono::milliseconds(1000));
    notifier_.reset();
    // The windows go before the frames whose context they read.
    main_.reset();
    frames_.clear();
    awareness_.reset();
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
    for (auto& f : frames_)
        f->setAlertMode(mode);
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

void Console::Main(const StartOptions& options) {
    if (options.showSplash) {
        frmSplash splash;
        splash.exec();
        // Closed while the splash was up (a termination signal): nothing more starts.
        if (closing_)
            return;
    }
    frame().engine().start();
    // Requests made before the engine's thread ran reached nothing: the stored alert mode
    // goes again now.
    frame().setAlertMode(alertMode_);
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
        frame().events().note(EventCategory::Link, {}, {}, found.notice);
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
            frame().events().note(EventCategory::Link, {}, {}, notice);
            if (dialog_)
                dialog_->codeMoved(accessCode_->home(), QString::fromStdString(notice));
        });
    }
    frame().connect(fields, [this, done = std::move(done)](bool ok) {
        done(ok);
        if (!ok && silent_ && dialog_ && !dialog_->isVisible()) {
            silent_ = false;
            dialog_->open();
        }
    });
}

void Console::frameConnected(ConsoleFrame& frame) {
    if (started_)
        return;
    started_ = true;
    // Without a window manager (a bare X server, a kiosk session) maximising does nothing, so
    // the window is first sized to the screen's free area.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        main_->setGeometry(screen->availableGeometry());
    main_->showMaximized();
    if (!frame.tree())
        frame.loadTree();
    // The docked tree takes its width when the window is laid out, which happens once the
    // events just posted are handled; windows opened before that would take its place.
    QTimer::singleShot(0, this, [this] { emit started(); });
}

void Console::reinitialize() {
    if (closing_)
        return;
    frame().reinitialize();
}

bool Console::openNodeByText(const std::string& text) {
    if (frmTree* tree = frame().tree(); tree && tree->openNode(text))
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
    const frmTree* tree = frames_.front()->tree();
    return tree ? tree->nodeTexts() : std::vector<std::string>{};
}

void Console::close() {
    if (closing_)
        return;
    closing_ = true;
    // A read cut short by the close leaves no progress box behind.
    for (auto& f : frames_)
        f->endProgress();
    // Each engine sends the verbose-on character when its link is live and ends; a link
    // that holds it past the second is left behind with the process.
    bool ended = true;
    for (auto& f : frames_)
        ended = f->shutdown(std::chrono::milliseconds(1000)) && ended;
    if (!ended) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    QApplication::quit();
}

// --- What a frame tells ---

void Console::frameLinkChanged(ConsoleFrame& frame, const LinkStatus& before) {
    const LinkStatus& status = frame.link();
    showLinkState();
    // The countdown to the next attempt moves on its own while the link is lost.
    if (status.state == LinkState::Lost)
        linkTimer_.start();
    else
        linkTimer_.stop();
    if (status.state == LinkState::Lost && before.state != LinkState::Lost && started_)
        tellOutage(status);
}

void Console::showLinkState() {
    const LinkStatus& link = frames_.empty() ? LinkStatus{} : frames_.front()->link();
    QString text;
    switch (link.state) {
    case LinkState::Opening:
        text = QStringLiteral("Link: connecting");
        break;
    case LinkState::Connected:
        text = QStringLiteral("Link: connected");
        break;
    case LinkState::Lost: {
        // A reason of several lines (the failure and what was tried) takes one in the bar.
        text = QStringLiteral("Link: lost (%1)").arg(QString::fromStdString(oneLine(link.reason)));
        const auto left = link.nextAttempt - s_.clock.monotonicNow();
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

void Console::frameLinkOpened(ConsoleFrame&) {
    if (dialog_)
        dialog_->finishConnected();
}

void Console::frameRebuilt(ConsoleFrame&) {
    emit inventoryRebuilt();
}

void Console::frameWatchdogChanged(ConsoleFrame& frame) {
    main_->mnuRedundantMatrix->setVisible(frame.watchdogVisible());
    main_->mnuRedundantMatrix->setEnabled(frame.watchdogEnabled());
}

void Console::present(const engine::PromptBox& box, std::function<void(int)> answered) {
    presenter_->present(box, std::move(answered));
}

} // namespace tessivar::ui
