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
#include "ui/shell/frmFrameList.h"
#include "ui/shell/frmSplash.h"
#include "ui/shell/frmTree.h"
#include "ui/views/frmEvents.h"
#include "ui/views/frmOverview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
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

// How long the overview gathers news before it paints: a storm on 64 frames is one repaint.
constexpr int kOverviewGatherMs = 150;

} // namespace

Console::Console(Services services) : s_(std::move(services)), history_(s_.clock) {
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
    overviewDue_.setSingleShot(true);
    overviewDue_.setInterval(kOverviewGatherMs);
    connect(&overviewDue_, &QTimer::timeout, this, &Console::refreshOverview);

    mdiMain::Actions actions;
    actions.reinitialize = [this] { reinitialize(); };
    actions.frameInfo = [this] {
        const clsQuorvelBoard* record = currentFrame().inventory().frameRecord();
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
        [this](const std::string& frame, const std::string& node) {
            ConsoleFrame* f = frame.empty() ? &this->frame() : frameNamed(frame);
            if (f && f->branch())
                f->branch()->openNode(node);
        },
        operatingSystemUser()});
    awareness_->setAcknowledgeEnded(readAcknowledgeEnded(s_.store));
    connect(awareness_.get(), &Awareness::changed, this, &Console::scheduleOverview);
    // The alerts panel and the event history share the bottom edge one above the other, each
    // as wide as the main window, rather than side by side with half the width for each
    // one's columns and filters.
    if (QDockWidget* alerts = main_->dockWindow("frmAlerts"))
        main_->splitDockWidget(alerts, eventsDock_, Qt::Vertical);

    makeFrame({}, {});
    notifier_ = std::make_unique<DesktopNotifier>(*main_, history_);
    // The history is every frame's: its export starts where the first frame's windows start
    // theirs (whichever frame is first when it is asked), and a row opens its card in the
    // entry's own frame.
    CsvExportButton::Place place{
        s_.store, [this](const std::string& kind) { return frame().context().startFolder(kind); },
        [this](const std::string& what, const std::string& extension) {
            return frame().context().suggestedName(what, extension);
        }};
    frmEvents::Services events{s_.formatter, s_.files, s_.prompt, std::move(place),
                               [this](const EventEntry& entry, const WindowRoute& route) {
                                   ConsoleFrame* f =
                                       entry.frame.empty() ? &frame() : frameNamed(entry.frame);
                                   if (!f)
                                       return;
                                   f->context().openCardWindow(route.windowKind, route.category,
                                                               route.cardNumber, route.title);
                               }};
    eventsDock_->setWidget(new frmEvents(events, history_));
    addFrameMenus();
    addAlertMenu();
    applyAlertMode(readAlertMode(s_.store));
    // The menus act on the frame whose window is in front, or whose node was chosen last.
    connect(main_->area(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        for (Slot& slot : frames_)
            if (sub && slot.frame->windows().owns(sub))
                setCurrent(slot.frame.get());
    });
    showLinkState();
}

Console::~Console() {
    // The engines go first: nothing they still tell can reach a window being destroyed.
    for (Slot& slot : frames_)
        slot.frame->engine().requestShutdown();
    for (Slot& slot : frames_)
        slot.frame->shutdown(std::chrono::milliseconds(1000));
    notifier_.reset();
    // The windows go before the frames whose context they read.
    main_.reset();
    frames_.clear();
    closed_.clear();
    awareness_.reset();
}

// A frame's engine runs from here on; the stored alert mode goes to it (what was asked before
// its thread ran reached nothing).
void Console::startEngine(ConsoleFrame& frame) {
    frame.engine().start();
    if (s_.handDriven)
        frame.engine().setAutomaticPolling(false);
    frame.setAlertMode(alertMode_);
}

ConsoleFrame& Console::makeFrame(const std::string& scope, const std::string& label) {
    ConsoleFrame::Services services{s_.store,        s_.prompt,    s_.files,
                                    s_.clock,        s_.formatter, s_.enginePorts,
                                    s_.memoryFolder, scope,        label};
    Slot slot;
    slot.frame = std::make_unique<ConsoleFrame>(static_cast<ConsoleFrame::Host&>(*this), services);
    ConsoleFrame* frame = slot.frame.get();
    slot.named = !label.empty();
    // Every frame's news in the console's history, each entry with its frame's label.
    slot.subscription = frame->events().subscribe(
        [this, frame](const EventEntry& e) { history_.adopt(e, frame->label()); });
    frame->registerWindows();
    frame->setAlertMode(alertMode_);
    if (s_.handDriven)
        frame->context().refreshByTimer = false;
    frames_.push_back(std::move(slot));
    if (!current_)
        setCurrent(frame);
    if (mnuFrameHeading)
        severalChanged();
    return *frame;
}

Console::Slot* Console::slotOf(const ConsoleFrame& frame) {
    for (Slot& slot : frames_)
        if (slot.frame.get() == &frame)
            return &slot;
    return nullptr;
}

ConsoleFrame* Console::frameNamed(const std::string& label) const {
    for (const Slot& slot : frames_)
        if (slot.frame->label() == label)
            return slot.frame.get();
    return nullptr;
}

frmOverview* Console::overview() const {
    return overview_ ? qobject_cast<frmOverview*>(overview_->widget()) : nullptr;
}

frmTree& Console::consoleTree() {
    if (!tree_) {
        tree_ = new frmTree(main_.get());
        connect(tree_, &frmTree::closeRequested, this, [this](frmTree::Branch& branch) {
            for (Slot& slot : frames_)
                if (slot.frame->branch() == &branch) {
                    closeFrame(*slot.frame);
                    return;
                }
        });
        // The node the operator chose says which frame the menus act on.
        connect(tree_->tvTree, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* item) {
                    if (!tree_)
                        return;
                    const frmTree::Branch* branch = tree_->branchOf(item);
                    for (Slot& slot : frames_)
                        if (branch && slot.frame->branch() == branch)
                            setCurrent(slot.frame.get());
                });
        // The dock follows the strip's width as frames come and go.
        connect(tree_, &frmTree::refitted, this, [this] {
            if (tree_)
                main_->setTree(tree_);
        });
        main_->setTree(tree_);
    }
    return *tree_;
}

std::size_t Console::treePosition(const ConsoleFrame& frame) const {
    std::size_t before = 0;
    for (const Slot& slot : frames_) {
        if (slot.frame.get() == &frame)
            break;
        if (slot.frame->branch())
            ++before;
    }
    return before;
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

// File > Add Frame... and Close Frame; Window > Facility Overview; and, above the Settings
// menu's items while there are several frames, the frame they act on.
void Console::addFrameMenus() {
    mnuAddFrame = new QAction(QStringLiteral("&Add Frame..."), main_.get());
    mnuAddFrame->setObjectName(QStringLiteral("mnuAddFrame"));
    mnuAddFrame->setToolTip(QStringLiteral("Watch another frame beside this one"));
    mnuCloseFrame = new QAction(QStringLiteral("&Close Frame"), main_.get());
    mnuCloseFrame->setObjectName(QStringLiteral("mnuCloseFrame"));
    main_->mnuFile->insertAction(main_->mnuExit, mnuAddFrame);
    main_->mnuFile->insertAction(main_->mnuExit, mnuCloseFrame);
    main_->mnuFile->insertSeparator(main_->mnuExit);
    connect(mnuAddFrame, &QAction::triggered, this, [this] { addFrame(); });
    connect(mnuCloseFrame, &QAction::triggered, this, [this] { closeFrame(currentFrame()); });

    mnuOverview = new QAction(QStringLiteral("Facility &Overview"), main_.get());
    mnuOverview->setObjectName(QStringLiteral("mnuOverview"));
    main_->addWindowMenuAction(mnuOverview);
    connect(mnuOverview, &QAction::triggered, this, &Console::showOverview);

    QList<QAction*> items = main_->mnuSettings->actions();
    mnuFrameHeading = new QAction(main_.get());
    mnuFrameHeading->setObjectName(QStringLiteral("mnuFrameHeading"));
    mnuFrameHeading->setEnabled(false);
    main_->mnuSettings->insertAction(items.isEmpty() ? nullptr : items.front(), mnuFrameHeading);
    severalChanged();
}

void Console::setAlertMode(AlertMode mode) {
    writeAlertMode(s_.store, mode);
    applyAlertMode(mode);
}

void Console::applyAlertMode(AlertMode mode) {
    alertMode_ = mode;
    for (Slot& slot : frames_)
        slot.frame->setAlertMode(mode);
    awareness_->setMode(mode);
    mnuAlertBoxes->setChecked(mode == AlertMode::Boxes);
    mnuAlertNotify->setChecked(mode == AlertMode::Notify);
}

QWidget* Console::boxParent() const {
    if (main_ && main_->isVisible())
        return main_.get();
    for (const Slot& slot : frames_)
        if (slot.dialog && slot.dialog->isVisible())
            return slot.dialog;
    if (frameList_ && frameList_->isVisible())
        return frameList_;
    return nullptr;
}

frmEvents* Console::eventsWindow() const {
    return eventsDock_ ? qobject_cast<frmEvents*>(eventsDock_->widget()) : nullptr;
}

// --- Start-up ---

void Console::Main(const StartOptions& options) {
    if (options.showSplash) {
        frmSplash splash;
        splash.exec();
        // Closed while the splash was up (a termination signal): nothing more starts.
        if (closing_)
            return;
    }
    if (!options.connect && options.offerSavedFrames) {
        const std::vector<SavedFrame> saved = FrameList(s_.store).read();
        if (FrameList::worthOffering(saved)) {
            offerSavedFrames(saved, options);
            return;
        }
    }
    startClassic(options);
}

// The usual start: the connection dialog of the first frame, then the frames named beside it.
void Console::startClassic(const StartOptions& options) {
    Slot& first = frames_.front();
    ConsoleFrame& f = *first.frame;
    if (!options.label.empty()) {
        f.setLabel(options.label);
        first.named = true;
    }
    startEngine(f);
    first.atStart = true;
    dialog_ = makeDialog(first, false);
    if (options.connect)
        dialog_->fill(*options.connect);
    first.silent = options.connect && options.silentConnect;
    for (const FrameLink& link : options.moreFrames) {
        ConsoleFrame& more = addFrame(link);
        slotOf(more)->atStart = true;
    }
    // The dialog shows only if a silent attempt fails.
    if (!first.silent)
        dialog_->open();
    awaitAccessCode(first.silent, options.connect.has_value());
}

// The first frame's access code is where the keeper keeps it (the desktop's keyring, or the
// settings file): its dialog waits for it, and a connection asked for goes once it is found.
void Console::awaitAccessCode(bool silent, bool connect) {
    silent_ = silent;
    connectWhenCodeFound_ = connect;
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

void Console::offerSavedFrames(const std::vector<SavedFrame>& saved, const StartOptions& options) {
    frmFrameList::Actions actions;
    actions.open = [this](std::vector<SavedFrame> chosen) { openSaved(chosen); };
    actions.oneFrame = [this, options] {
        StartOptions classic = options;
        classic.offerSavedFrames = false;
        startClassic(classic);
    };
    actions.endProgram = s_.endProgram;
    frameList_ = new frmFrameList(s_.store, s_.prompt, saved, std::move(actions), main_.get());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        frameList_->adjustSize();
        frameList_->move(screen->availableGeometry().center() - frameList_->rect().center());
    }
    frameList_->open();
}

// The frames of the last run, each connected with its own stored settings; one that cannot
// be reached shows its dialog.
void Console::openSaved(const std::vector<SavedFrame>& chosen) {
    // The first frame of the list takes the place of the first frame, which has not been
    // used yet; its settings may be another scope's.
    const Slot& unused = frames_.front();
    if (chosen.front().scope != unused.frame->scope()) {
        ConsoleFrame* gone = unused.frame.get();
        gone->events().unsubscribe(unused.subscription);
        if (current_ == gone)
            current_ = nullptr;
        frames_.erase(frames_.begin());
        makeFrame(chosen.front().scope, chosen.front().label);
        std::rotate(frames_.begin(), frames_.end() - 1, frames_.end());
    } else {
        frames_.front().frame->setLabel(chosen.front().label);
        frames_.front().named = true;
    }
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        Slot* slot = &frames_.front();
        if (i > 0) {
            ConsoleFrame& more = makeFrame(chosen[i].scope, chosen[i].label);
            slot = slotOf(more);
        }
        slot->atStart = true;
        slot->silent = true;
        startEngine(*slot->frame);
        frmCOMSelect* dialog = makeDialog(*slot, i > 0);
        if (i == 0)
            dialog_ = dialog;
        // The usual place's access code may be in the keyring: that frame waits for it.
        if (slot->frame->scope().empty())
            awaitAccessCode(true, true);
        else
            dialog->cmdOK->click();
    }
}

frmCOMSelect* Console::makeDialog(Slot& slot, bool adding) {
    ConsoleFrame* frame = slot.frame.get();
    auto* dialog = new frmCOMSelect(
        frame->store(), s_.prompt,
        [this, frame](const ComSelectFields& fields, std::function<void(bool)> done) {
            if (Slot* s = slotOf(*frame))
                connectSlot(*s, fields, std::move(done));
        },
        s_.endProgram, s_.devicePathFor, main_.get());
    if (adding) {
        dialog->addingFrame([this, frame] { giveUp(*frame); });
        if (!frame->label().empty())
            dialog->txtLabel->setText(QString::fromStdString(frame->label()));
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        dialog->adjustSize();
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    }
    slot.dialog = dialog;
    return dialog;
}

void Console::connectSlot(Slot& slot, const ComSelectFields& fields,
                          std::function<void(bool)> done) {
    ConsoleFrame* frame = slot.frame.get();
    if (slot.dialog && slot.dialog->isAddingFrame()) {
        // A label of the operator's goes into titles and the tree: nothing that would break
        // a line, and no two frames of one name.
        const std::string label = slot.dialog->label();
        if (!label.empty()) {
            std::string refused;
            if (const auto why = refuseFrameName(label))
                refused = "The frame's label is refused: " + *why + ".";
            else if (ConsoleFrame* other = frameNamed(label); other && other != frame)
                refused = "Another frame is named \"" + label + "\" already.";
            if (!refused.empty()) {
                s_.prompt.tell(refused);
                done(false);
                return;
            }
            frame->setLabel(label);
            slot.named = true;
        }
    }
    // Named before anything of it is told: its first alerts carry its name.
    if (!slot.named)
        frame->setLabel(defaultFrameLabel(fields));
    // The code of the usual place is kept before the link is tried, as every other setting
    // is committed; a frame added beside it keeps its own with its settings.
    if (fields.kind == LinkKind::Remote && frame->scope().empty()) {
        accessCode_->keep(fields.password, [this, frame](const std::string& notice) {
            frame->events().note(EventCategory::Link, {}, {}, notice);
            if (Slot* s = slotOf(*frame); s && s->dialog)
                s->dialog->codeMoved(accessCode_->home(), QString::fromStdString(notice));
        });
    }
    frame->connect(fields, [this, frame, done = std::move(done)](bool ok) {
        done(ok);
        Slot* s = slotOf(*frame);
        if (!s || ok)
            return;
        if (s->silent && s->dialog && !s->dialog->isVisible()) {
            s->silent = false;
            s->dialog->open();
        }
        maybeStarted();
    });
}

ConsoleFrame& Console::addFrame(const FrameLink& link) {
    std::vector<SavedFrame> used;
    for (const Slot& slot : frames_)
        used.push_back({slot.frame->label(), slot.frame->scope()});
    for (const auto& frame : closed_)
        used.push_back({frame->label(), frame->scope()});
    ConsoleFrame& frame = makeFrame(FrameList::freeScope(used), link.name);
    Slot& slot = *slotOf(frame);
    startEngine(frame);
    frmCOMSelect* dialog = makeDialog(slot, true);
    dialog->fill(link.target);
    slot.silent = true;
    dialog->cmdOK->click();
    return frame;
}

void Console::addFrame() {
    if (closing_)
        return;
    std::vector<SavedFrame> used;
    for (const Slot& slot : frames_)
        used.push_back({slot.frame->label(), slot.frame->scope()});
    for (const auto& frame : closed_)
        used.push_back({frame->label(), frame->scope()});
    ConsoleFrame& frame = makeFrame(FrameList::freeScope(used), {});
    Slot& slot = *slotOf(frame);
    startEngine(frame);
    makeDialog(slot, true)->open();
}

// The operator gave the dialog of a frame being added up: the frame goes, nothing of it was
// shown yet.
void Console::giveUp(ConsoleFrame& frame) {
    Slot* slot = slotOf(frame);
    if (!slot || frame.isConnected())
        return;
    retire(*slot);
    reapClosedFrames();
    maybeStarted();
}

// The frame leaves the console's frames for the closed ones: its dialog goes, its history is
// no longer followed, and its engine ends by itself (its close sequence, verbose-on when the
// link is live); nothing here waits for it, whatever the frame's link is doing.
void Console::retire(Slot& slot) {
    ConsoleFrame& frame = *slot.frame;
    if (slot.dialog)
        slot.dialog->deleteLater();
    frame.events().unsubscribe(slot.subscription);
    frame.engine().requestShutdown();
    if (current_ == &frame)
        current_ = nullptr;
    closed_.push_back(std::move(slot.frame));
    std::erase_if(frames_, [](const Slot& s) { return !s.frame; });
    if (!current_)
        setCurrent(&this->frame());
    severalChanged();
}

void Console::closeFrame(ConsoleFrame& frame) {
    Slot* slot = slotOf(frame);
    if (!slot || frames_.size() < 2 || closing_)
        return;
    // Open windows may hold the operator's work (a scratchpad): ask before they go.
    const std::size_t open = frame.windows().windows().size();
    if (open > 0) {
        const std::string question = "Stop watching the frame \"" + frame.label() + "\"? Its " +
                                     std::to_string(open) +
                                     (open == 1 ? " window closes." : " windows close.");
        if (!s_.prompt.confirm(question))
            return;
    }
    frame.endProgress();
    frame.windows().closeAll();
    frame.detachTree();
    awareness_->forgetFrame(frame.label());
    retire(*slot);
    saveFrameList();
    scheduleOverview();
    reapClosedFrames();
    emit framesChanged();
}

// A frame that was closed goes once its engine has ended and the last of its windows has
// gone: they read its context until then.
void Console::reapClosedFrames() {
    std::erase_if(closed_, [](const std::unique_ptr<ConsoleFrame>& f) {
        return f->engine().hasEnded() && f->windows().windows().empty();
    });
    if (!closed_.empty())
        QTimer::singleShot(100, this, &Console::reapClosedFrames);
}

void Console::maybeStarted() {
    if (started_ || !main_->isVisible())
        return;
    for (const Slot& slot : frames_)
        if (slot.atStart && !slot.frame->isConnected() &&
            !(slot.dialog && slot.dialog->isVisible() && !slot.dialog->connecting()))
            return;
    started_ = true;
    if (severalFrames())
        showOverview();
    // The docked tree takes its width when the window is laid out, which happens once the
    // events just posted are handled; windows opened before that would take its place.
    QTimer::singleShot(0, this, [this] { emit started(); });
}

void Console::frameConnected(ConsoleFrame& frame) {
    if (!main_->isVisible()) {
        // Without a window manager (a bare X server, a kiosk session) maximising does nothing,
        // so the window is first sized to the screen's free area.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            main_->setGeometry(screen->availableGeometry());
        main_->showMaximized();
    }
    if (!frame.tree())
        frame.loadTree();
    if (Slot* slot = slotOf(frame); slot && slot->dialog && slot->dialog->isAddingFrame())
        slot->dialog->deleteLater();
    const bool several = severalFrames();
    severalChanged();
    saveFrameList();
    scheduleOverview();
    emit framesChanged();
    // The second frame makes the console one of several: the overview comes first.
    if (started_ && several && !overview_)
        showOverview();
    maybeStarted();
}

void Console::setCurrent(ConsoleFrame* frame) {
    if (!frame || frame == current_)
        return;
    current_ = frame;
    main_->setFrameWindows(&frame->windows());
    if (mnuFrameHeading)
        mnuFrameHeading->setText(
            QStringLiteral("Frame: %1").arg(QString::fromStdString(frame->label())));
    frameWatchdogChanged(*frame);
}

void Console::severalChanged() {
    const bool several = severalFrames();
    for (Slot& slot : frames_) {
        slot.frame->showFrameName(several);
        if (slot.frame->branch())
            slot.frame->branch()->setLabel(slot.frame->label());
    }
    if (tree_)
        tree_->showHealth();
    awareness_->setSeveralFrames(several);
    notifier_->setNameFrames(several);
    if (frmEvents* events = eventsWindow())
        events->setShowFrames(several);
    // A console of one frame shows only how to add one.
    mnuCloseFrame->setVisible(several);
    mnuOverview->setVisible(several);
    mnuFrameHeading->setVisible(several);
    if (current_)
        mnuFrameHeading->setText(
            QStringLiteral("Frame: %1").arg(QString::fromStdString(current_->label())));
    // Back to one frame: the console as an operator of one frame knows it.
    if (!several && wasSeveral_ && overview_) {
        QMdiSubWindow* sub = overview_;
        overview_ = nullptr;
        sub->close();
    }
    wasSeveral_ = several;
    showLinkState();
}

// The frames open now, for the next start; a console of one frame in its usual place keeps
// no list.
void Console::saveFrameList() {
    std::vector<SavedFrame> open;
    for (const Slot& slot : frames_)
        if (slot.frame->isConnected())
            open.push_back({slot.frame->label(), slot.frame->scope()});
    FrameList(s_.store).write(open);
}

void Console::reinitialize() {
    if (closing_)
        return;
    currentFrame().reinitialize();
}

// --- The overview ---

std::vector<FrameGlance> Console::glances() const {
    std::vector<FrameGlance> out;
    for (const Slot& slot : frames_) {
        const ConsoleFrame& f = *slot.frame;
        FrameGlance g;
        g.label = f.label();
        g.link = f.link().state;
        g.controller = f.controllerState();
        const HealthCounts counts = const_cast<ConsoleFrame&>(f).awareness().watch().counts();
        g.offline = counts.offline;
        g.faults = counts.faults;
        g.alerts = static_cast<int>(
            awareness_->alerts().countOf(awareness_->severalFrames() ? f.label() : std::string()));
        out.push_back(std::move(g));
    }
    return out;
}

void Console::showOverview() {
    if (!overview_) {
        auto* view = new frmOverview;
        view->opened = [this](std::size_t index) {
            if (index >= frames_.size())
                return;
            ConsoleFrame& f = *frames_[index].frame;
            if (f.branch() && tree_) {
                tree_->showBranch(*f.branch());
                setCurrent(&f);
            }
        };
        overview_ = main_->showChild(view);
        overview_->setWindowTitle(QStringLiteral("Facility Overview"));
    } else {
        mdiMain::bringToFront(overview_);
    }
    refreshOverview();
}

void Console::scheduleOverview() {
    if (overview_ && !overviewDue_.isActive())
        overviewDue_.start();
    if (severalFrames())
        showLinkState();
}

void Console::refreshOverview() {
    if (frmOverview* view = overview())
        view->setFrames(glances());
}

// --- What a frame tells ---

void Console::frameLinkChanged(ConsoleFrame& frame, const LinkStatus& before) {
    const LinkStatus& status = frame.link();
    showLinkState();
    // The countdown to the next attempt moves on its own while a link is lost.
    const bool anyLost = std::any_of(frames_.begin(), frames_.end(), [](const Slot& s) {
        return s.frame->link().state == LinkState::Lost;
    });
    if (anyLost)
        linkTimer_.start();
    else
        linkTimer_.stop();
    if (status.state == LinkState::Lost && before.state != LinkState::Lost && started_)
        tellOutage(frame, status);
    scheduleOverview();
}

void Console::showLinkState() {
    if (severalFrames()) {
        lblLink->setText(QString::fromStdString(framesLinkText(glances())));
        QString tip;
        for (const Slot& slot : frames_)
            tip += QStringLiteral("%1%2: %3")
                       .arg(tip.isEmpty() ? QString() : QStringLiteral("\n"))
                       .arg(QString::fromStdString(slot.frame->label()))
                       .arg(QString::fromUtf8(linkStateText(slot.frame->link().state)));
        lblLink->setToolTip(tip);
        return;
    }
    lblLink->setToolTip(QString());
    const LinkStatus link = frames_.empty() ? LinkStatus{} : frames_.front().frame->link();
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

// A box of a frame names its frame in its title while there are several.
std::string Console::boxTitle(const ConsoleFrame& frame) const {
    return severalFrames() ? std::string(kProgramTitle) + " - " + frame.label()
                           : std::string(kProgramTitle);
}

// One notice per outage: a box in "boxes" mode, which holds nothing (polling has stopped with
// the link anyway); in "notify" mode the event history and the desktop notification tell.
void Console::tellOutage(ConsoleFrame& frame, const LinkStatus& status) {
    if (alertMode_ != AlertMode::Boxes)
        return;
    engine::PromptBox box;
    box.message = outageText(status.reason);
    box.icon = PromptIcon::Exclamation;
    box.title = boxTitle(frame);
    presenter_->present(box, [](int) {});
}

void Console::frameLinkOpened(ConsoleFrame& frame) {
    if (Slot* slot = slotOf(frame); slot && slot->dialog)
        slot->dialog->finishConnected();
}

void Console::frameRebuilt(ConsoleFrame&) {
    emit inventoryRebuilt();
}

void Console::frameWatchdogChanged(ConsoleFrame& frame) {
    if (&frame != &currentFrame())
        return;
    main_->mnuRedundantMatrix->setVisible(frame.watchdogVisible());
    main_->mnuRedundantMatrix->setEnabled(frame.watchdogEnabled());
}

void Console::frameChanged(ConsoleFrame&) {
    scheduleOverview();
}

void Console::present(ConsoleFrame& frame, const engine::PromptBox& box,
                      std::function<void(int)> answered) {
    if (!severalFrames() || box.title != kProgramTitle) {
        presenter_->present(box, std::move(answered));
        return;
    }
    engine::PromptBox named = box;
    named.title = boxTitle(frame);
    presenter_->present(named, std::move(answered));
}

// --- Opening windows by name ---

bool Console::openNodeByText(const std::string& text) {
    // "studio A: Output 3" opens output 3 of the frame labelled "studio A".
    for (const Slot& slot : frames_) {
        const std::string prefix = slot.frame->label() + ": ";
        if (severalFrames() && text.rfind(prefix, 0) == 0 && slot.frame->branch()) {
            setCurrent(slot.frame.get());
            return slot.frame->branch()->openNode(text.substr(prefix.size()));
        }
    }
    if (ConsoleFrame& f = frame(); f.branch() && f.branch()->openNode(text))
        return true;
    // The Settings and Window menus' windows, by their captions, as the menus open them.
    const std::pair<const char*, QAction*> settings[] = {
        {"Output Reclock Rate Selection", main_->mnuReclock},
        {"HD To SD Converter Card Option Selection", main_->mnuConverter},
        {"Matrix Watchdog", main_->mnuRedundantMatrix},
        {"Input and Output Names", main_->mnuPortNames},
        {"Facility Overview", mnuOverview},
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
    const frmTree::Branch* branch = frames_.front().frame->branch();
    return branch ? branch->nodeTexts() : std::vector<std::string>{};
}

// --- The end ---

void Console::close() {
    if (closing_)
        return;
    closing_ = true;
    // A read cut short by the close leaves no progress box behind.
    for (Slot& slot : frames_)
        slot.frame->endProgress();
    // Each engine sends the verbose-on character when its link is live and ends, all of them
    // at once and within one second together; a link that holds it past that is left behind
    // with the process.
    for (Slot& slot : frames_)
        slot.frame->engine().requestShutdown();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool ended = true;
    for (Slot& slot : frames_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        ended = slot.frame->shutdown(std::max(left, std::chrono::milliseconds(0))) && ended;
    }
    if (!ended) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    QApplication::quit();
}

} // namespace tessivar::ui
