/*
 * Keeps the console's view of every frame's health: an alert list shown in a dock panel, a
 * status-bar summary and a legend dialog, fed by one FrameAwareness per frame. Each FrameAwareness
 * registers itself when built and removes itself when destroyed, holds its frame's FaultWatch,
 * last poll round and startup error keys, and turns poll events into alerts raised or ended on the
 * console or, in boxes mode, into boxes. Changes to the alert list are gathered through a
 * zero-interval single-shot timer whose timeout refreshes the panel and emits changed, which
 * repaints the status bar.
 */
#include "ui/shell/Awareness.h"

#include "common/Clock.h"
#include "common/TimeFormatter.h"
#include "monitor/CardNames.h"
#include "monitor/clsEventRecorder.h"
#include "ui/base/mdiMain.h"
#include "ui/controls/HealthMarks.h"
#include "ui/shell/AlertBoxes.h"
#include "ui/shell/frmTree.h"
#include "ui/views/frmAlerts.h"
#include "views/TreeNodes.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace tessivar::ui {

Awareness::Awareness(Services services) : s_(std::move(services)), none_(s_.clock) {
    // Single-shot at zero delay: any number of alertsChanged calls in one event-loop turn lead to
    // one refresh and one changed signal.
    alertsShown_.setSingleShot(true);
    alertsShown_.setInterval(0);
    connect(&alertsShown_, &QTimer::timeout, this, [this] {
        if (frmAlerts* panel = alertsWindow())
            panel->refresh();
        emit changed();
    });
    dock_ = new QDockWidget(QStringLiteral("Alerts"), &s_.main);
    dock_->setObjectName(QStringLiteral("dockAlerts"));
    dock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea |
                           Qt::RightDockWidgetArea);
    // The panel has no parent until setWidget hands it to the dock, which then owns it.
    auto* panel = new frmAlerts(alerts_, s_.formatter);
    panel->form().openCard = [this](const std::string& frame, const std::string& card) {
        if (s_.openNode)
            s_.openNode(frame, card);
    };
    connect(panel, &frmAlerts::acknowledged, this, &Awareness::alertsChanged);
    panel->recordAcknowledged = [this](const std::vector<ListedAlert>& alerts,
                                       const std::string& note) {
        recordAcknowledged(alerts, note);
    };
    dock_->setWidget(panel);
    s_.main.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    // Hidden from the start; raise shows it when an alert comes, and showAlerts when btnAlerts is
    // clicked.
    dock_->hide();
    s_.main.addDockWindow("frmAlerts", dock_);

    mnuLegend = new QAction(QStringLiteral("Tree &Legend"), &s_.main);
    mnuLegend->setObjectName(QStringLiteral("mnuLegend"));
    s_.main.mnuHelp->insertAction(s_.main.mnuAbout, mnuLegend);
    connect(mnuLegend, &QAction::triggered, this, &Awareness::showLegend);

    lblWorst = new QLabel(&s_.main);
    lblWorst->setObjectName(QStringLiteral("lblWorst"));
    lblCards = new QLabel(&s_.main);
    lblCards->setObjectName(QStringLiteral("lblCards"));
    lblCards->setToolTip(QStringLiteral("Cards of the tree, worst first: gone offline, with a "
                                        "fault, with errors since they were last cleared (and "
                                        "nothing worse), and all answering (with or without a "
                                        "fault)"));
    lblRound = new QLabel(&s_.main);
    lblRound->setObjectName(QStringLiteral("lblRound"));
    lblRound->setToolTip(QStringLiteral("When the poll cycle last went round every card and "
                                        "controller query"));
    btnAlerts = new QToolButton(&s_.main);
    btnAlerts->setObjectName(QStringLiteral("btnAlerts"));
    btnAlerts->setAutoRaise(true);
    btnAlerts->setToolTip(QStringLiteral("Alerts not yet acknowledged; click to show them"));
    connect(btnAlerts, &QToolButton::clicked, this, &Awareness::showAlerts);
    // Room between the fields, so each reads as its own; the mark stays with its counts.
    lblCards->setContentsMargins(2, 0, 12, 0);
    lblRound->setContentsMargins(12, 0, 12, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{lblWorst, lblCards, lblRound, btnAlerts})
        s_.main.statusBar()->addPermanentWidget(w);
    connect(this, &Awareness::changed, this, &Awareness::showStatus);
    showStatus();
}

void Awareness::showStatus() {
    // Every frame's cards together; the round that all of them have been through.
    HealthCounts counts = watch().counts();
    // With one frame, the first frame's watch and round stand for all.
    std::optional<LocalDateTime> lastRound =
        frames_.empty() ? std::nullopt : frames_.front()->lastRound();
    // Counts are summed over frames and the round shown is the earliest of theirs; a frame with no
    // round yet makes it no round at all. Example: rounds at 10:00:05 and 10:00:02 show 10:00:02.
    if (several_) {
        counts = {};
        for (const FrameAwareness* f : frames_) {
            const HealthCounts c = f->watch().counts();
            counts.online += c.online;
            counts.offline += c.offline;
            counts.faults += c.faults;
            counts.absent += c.absent;
            counts.errors += c.errors;
            const auto& round = f->lastRound();
            // Comparing as a tuple orders by year, then month, and so on down to the second.
            const auto key = [](const LocalDateTime& t) {
                return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second);
            };
            if (!round || (lastRound && key(*round) < key(*lastRound)))
                lastRound = round;
        }
    }
    // The frame as the tree's frame node draws it: the same ranking, the same mark; with
    // several, the worst of them.
    Concern worst = Concern::Empty;
    // With no frame, the empty watch none_ is judged as if its link were up.
    if (frames_.empty())
        worst = watch().concern("", true);
    for (const FrameAwareness* f : frames_) {
        worst = std::max(worst, f->watch().concern("", f->linkUp()));
        // Only the first frame counts unless several_ is set.
        if (!several_)
            break;
    }
    const NodeLook look = groupNodeLook(worst);
    const int size = lblCards->fontMetrics().height();
    lblWorst->setPixmap(
        look.mark == HealthMark::None ? QPixmap() : healthMarkIcon(look.mark).pixmap(size, size));
    lblWorst->setToolTip(QString::fromStdString(
        std::string(several_ ? "The frames at worst: " : "The frame: ") + concernText(worst)));
    lblCards->setText(QString::fromStdString(healthCountsText(counts)));
    QPalette pal = lblCards->palette();
    // kNodeBlack takes the window's own text colour; any other node colour gets its alpha byte set
    // to opaque.
    pal.setColor(QPalette::WindowText,
                 look.colour == kNodeBlack
                     ? s_.main.palette().color(QPalette::WindowText)
                     : QColor::fromRgb(static_cast<QRgb>(look.colour | 0xFF000000U)));
    lblCards->setPalette(pal);
    lblRound->setText(lastRound
                          ? QStringLiteral("Last poll round: %1")
                                .arg(QString::fromStdString(s_.formatter.timeOfDay(*lastRound)))
                          : QStringLiteral("No poll round yet"));
    btnAlerts->setText(
        QString::fromStdString(waitingAlertsText(alerts_.size(), alerts_.endedCount())));
    // Alerts still standing stand out; none, or only ended ones, is no news.
    QFont font = btnAlerts->font();
    font.setBold(alerts_.size() > alerts_.endedCount());
    btnAlerts->setFont(font);
}

const FaultWatch& Awareness::watch() const {
    // none_ is built on the clock in the constructor, so watch has something to return before any
    // frame is added.
    return frames_.empty() ? none_ : frames_.front()->watch();
}

void Awareness::addFrame(FrameAwareness& frame) {
    frames_.push_back(&frame);
    connect(&frame, &FrameAwareness::changed, this, &Awareness::showStatus);
    connect(&frame, &FrameAwareness::roundDone, this, &Awareness::showStatus);
    showStatus();
}

// The status bar is not painted here: a frame's share may go with the main window already
// gone.
void Awareness::removeFrame(FrameAwareness& frame) {
    // Every connection from this frame to the console goes, so no late signal reaches a removed
    // frame; origins pointing at it are dropped too, and recordAcknowledged then falls back to the
    // first frame.
    disconnect(&frame, nullptr, this, nullptr);
    std::erase(frames_, &frame);
    std::erase_if(origins_, [&frame](const auto& entry) { return entry.second == &frame; });
}

void Awareness::showLegend() {
    // Built only while legend_ is null; otherwise the same dialog is shown and raised.
    if (!legend_) {
        auto* box = new QDialog(&s_.main);
        box->setObjectName(QStringLiteral("frmLegend"));
        box->setWindowTitle(QStringLiteral("Tree Legend"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        auto* grid = new QGridLayout;
        int row = 0;
        for (const LegendEntry& e : treeLegend()) {
            auto* mark = new QLabel(box);
            if (e.look.mark != HealthMark::None)
                mark->setPixmap(healthMarkIcon(e.look.mark).pixmap(16, 16));
            auto* sample = new QLabel(QString::fromStdString(e.sample), box);
            QPalette pal = sample->palette();
            pal.setColor(QPalette::WindowText,
                         QColor::fromRgb(static_cast<QRgb>(e.look.colour | 0xFF000000U)));
            sample->setPalette(pal);
            auto* text = new QLabel(QString::fromStdString(e.text), box);
            text->setWordWrap(true);
            grid->addWidget(mark, row, 0, Qt::AlignTop);
            grid->addWidget(sample, row, 1, Qt::AlignTop);
            grid->addWidget(text, row, 2);
            ++row;
        }
        grid->setColumnStretch(2, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, box);
        connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::close);
        auto* column = new QVBoxLayout(box);
        column->addLayout(grid);
        column->addWidget(buttons);
        // The width is fixed at 520 and the height comes from the layout, so the wrapped texts set
        // the height.
        box->resize(520, box->sizeHint().height());
        legend_ = box;
    }
    legend_->show();
    legend_->raise();
}

Awareness::~Awareness() {
    // The panel reads the list that goes with this object.
    delete dock_;
}

frmAlerts* Awareness::alertsWindow() const {
    // nullptr once the dock is gone or when it holds some other widget.
    return dock_ ? qobject_cast<frmAlerts*>(dock_->widget()) : nullptr;
}

void Awareness::showAlerts() {
    if (!dock_)
        return;
    dock_->show();
    dock_->raise();
}

void Awareness::setSeveralFrames(bool several) {
    several_ = several;
    if (frmAlerts* panel = alertsWindow())
        panel->setShowFrames(several);
    showStatus();
}

void Awareness::forgetFrame(const std::string& frame) {
    alerts_.acknowledgeFrame(frame);
    alertsChanged();
}

void Awareness::raise(const std::string& card, const std::string& text, const std::string& topic,
                      FrameAwareness* from) {
    // The alert carries the frame's label only when several frames are shown, through alertFrame.
    const ListedAlert& alert =
        alerts_.raise(card, text, s_.clock.localNow(), topic, from ? from->alertFrame() : "");
    // origins_ remembers the raising frame by alert id, for the history entry written on
    // acknowledgement.
    origins_[alert.id] = from;
    // A hidden panel comes back for news, without taking the keyboard from the operator.
    if (dock_ && dock_->isHidden())
        dock_->show();
    alertsChanged();
}

void Awareness::end(const std::string& card, const std::string& topic, FrameAwareness* from) {
    // Only a call that ended at least one alert schedules a refresh.
    if (alerts_.end(card, topic, s_.clock.localNow(), from ? from->alertFrame() : "") > 0)
        alertsChanged();
}

void Awareness::setAcknowledgeEnded(bool on) {
    alerts_.setAcknowledgeEnded(on);
    alertsChanged();
}

// Each acknowledgement is kept in the history of the frame the alert came from, against its
// card, with the operating system's user and the operator's note.
void Awareness::recordAcknowledged(const std::vector<ListedAlert>& alerts,
                                   const std::string& note) {
    for (const ListedAlert& a : alerts) {
        const auto origin = origins_.find(a.id);
        // An alert with no recorded origin, or one raised with no frame, is noted in the first
        // frame; with no frames at all it is skipped.
        FrameAwareness* frame = origin != origins_.end() && origin->second
                                    ? origin->second
                                    : (frames_.empty() ? nullptr : frames_.front());
        if (origin != origins_.end())
            origins_.erase(origin);
        if (!frame)
            continue;
        // A card text that gives no node key is noted with empty key and card fields.
        const std::optional<std::string> key = nodeKeyOfText(a.card);
        frame->events().note(EventCategory::Acknowledged, key.value_or(std::string()),
                             key ? a.card : std::string(),
                             acknowledgementText(a, note, s_.user, s_.formatter));
    }
}

void Awareness::alertsChanged() {
    // Starting the timer while it waits would restart it; the check keeps the first schedule.
    if (!alertsShown_.isActive())
        alertsShown_.start();
}

// --- One frame's share ---

FrameAwareness::FrameAwareness(Awareness& console, clsEventRecorder& events)
    : console_(console), events_(events), watch_(console.clock()) {
    // Registering here makes the status bar count this frame from its construction on.
    console_.addFrame(*this);
}

FrameAwareness::~FrameAwareness() {
    console_.removeFrame(*this);
}

void FrameAwareness::setTree(frmTree::Branch* branch) {
    branch_ = branch;
    // The branch reads watch_ through a pointer, so later assignments in faultsChanged show
    // without setting it again.
    if (branch)
        branch->setHealth(&watch_, &console_.formatter());
}

void FrameAwareness::setLinkUp(bool up) {
    // Only a real change of link state emits changed.
    if (up == linkUp_)
        return;
    linkUp_ = up;
    emit changed();
}

void FrameAwareness::faultsChanged(const FaultWatch& judged) {
    watch_ = judged;
    // Startup errors are checked against the new judgement before the tree and the status bar
    // repaint.
    checkStartupErrors();
    if (branch_)
        branch_->showHealth();
    emit changed();
}

std::string FrameAwareness::alertFrame() const {
    return console_.severalFrames() ? label_ : std::string();
}

void FrameAwareness::frameStarted() {
    // exchange makes the listing happen once per frame: the first call sets the flag and goes on,
    // later ones return.
    if (std::exchange(startupListed_, true))
        return;
    const auto cards = watch_.cardsWithErrors();
    if (cards.empty())
        return;
    const std::string text = cardsWithErrorsText(cards);
    for (const CardErrors& c : cards)
        startupErrorKeys_.push_back(c.key);
    // The list is written to the frame's history in either mode; the alert goes to the panel in
    // notify mode and to a box otherwise.
    events_.note(EventCategory::Errors, {}, {}, text);
    if (console_.mode() == AlertMode::Notify)
        console_.raise({}, text, kTopicErrors, this);
    else
        console_.boxes().raiseAlert(boxCard({}), text);
}

void FrameAwareness::checkStartupErrors() {
    if (startupErrorKeys_.empty())
        return;
    // Any listed card that is offline or still has errors keeps the alert; only when every one is
    // clear or unknown to the watch are the keys dropped and the alert ended.
    for (const std::string& key : startupErrorKeys_) {
        const CardStatus* s = watch_.status(key);
        // A card that no longer answers has told nothing of its count: the alert stands.
        if (s && (s->state == CardState::Offline || s->faults.errors))
            return;
    }
    startupErrorKeys_.clear();
    console_.end({}, kTopicErrors, this);
}

// Each fault's start, a frame found changed when it was read again and the link lost go to
// the panel in "notify" mode, to a box that holds nothing in "boxes" mode (the engine polls
// on); an end marks the alert of its start as ended, in either mode. The outage is told by a
// box of its own in "boxes" mode; in "notify" mode it waits with the rest.
void FrameAwareness::pollEvent(const PollEvent& event) {
    const bool notify = console_.mode() == AlertMode::Notify;
    switch (event.kind) {
    case PollEvent::Kind::LinkLost:
        // In boxes mode a lost link raises nothing here.
        if (notify)
            console_.raise({}, event.text, kTopicLink, this);
        break;
    case PollEvent::Kind::LinkBack:
        console_.end({}, kTopicLink, this);
        break;
    case PollEvent::Kind::CardOnline:
        // The card text comes from the tree category and card; with no text, the end goes to the
        // offline alert with an empty card.
        console_.end(redrawNodeText(event.treeCategory, event.card).value_or(std::string()),
                     kTopicOffline, this);
        break;
    case PollEvent::Kind::Fault:
        // In boxes mode a start and an end alike open or count in a box; a fault's end also ends
        // its listed alert in either mode.
        if (!notify)
            console_.boxes().raiseAlert(boxCard(event.cardText), event.text);
        else if (event.starts)
            console_.raise(event.cardText, event.text, event.topic, this);
        if (!event.starts)
            console_.end(event.cardText, event.topic, this);
        break;
    case PollEvent::Kind::Frame:
        if (notify)
            console_.raise(event.cardText, event.text, kTopicFrame, this);
        else
            console_.boxes().raiseAlert(boxCard(event.cardText), event.text);
        break;
    default:
        break;
    }
}

void FrameAwareness::offlineAlert(const std::string& card, const std::string& message) {
    console_.raise(card, message, kTopicOffline, this);
}

// The boxes of "boxes" mode count by card: the same card of two frames is two boxes.
std::string FrameAwareness::boxCard(const std::string& card) const {
    const std::string frame = alertFrame();
    // Example: with frame label "Frame 2" and card "Slot 3", the box card is "Frame 2: Slot 3"; an
    // empty label or card leaves the card as it is.
    return frame.empty() || card.empty() ? card : frame + ": " + card;
}

void FrameAwareness::roundCompleted() {
    // The round is stamped with the console clock, then roundDone makes the status bar show it.
    lastRound_ = console_.clock().localNow();
    emit roundDone();
}

void FrameAwareness::connectionFailed(const std::string& text) {
    // A failed connection is only noted in the frame's history; it raises no alert here.
    events_.note(EventCategory::Link, {}, {}, text);
}

} // namespace tessivar::ui
