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

#include <utility>

namespace tessivar::ui {

Awareness::Awareness(Services services) : s_(std::move(services)), watch_(s_.clock) {
    dock_ = new QDockWidget(QStringLiteral("Alerts"), &s_.main);
    dock_->setObjectName(QStringLiteral("dockAlerts"));
    dock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea |
                           Qt::RightDockWidgetArea);
    auto* panel = new frmAlerts(alerts_, s_.formatter);
    panel->form().openCard = [this](const std::string& card) {
        if (s_.openNode)
            s_.openNode(card);
    };
    connect(panel, &frmAlerts::acknowledged, this, &Awareness::alertsChanged);
    panel->recordAcknowledged = [this](const std::vector<ListedAlert>& alerts,
                                       const std::string& note) {
        recordAcknowledged(alerts, note);
    };
    dock_->setWidget(panel);
    s_.main.addDockWidget(Qt::BottomDockWidgetArea, dock_);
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

void Awareness::setLinkUp(bool up) {
    if (up == linkUp_)
        return;
    linkUp_ = up;
    showStatus();
}

void Awareness::showStatus() {
    // The frame as the tree's frame node draws it: the same ranking, the same mark.
    const NodeLook look = rankedNodeLook(watch_, "Root", linkUp_).value_or(NodeLook{});
    const int size = lblCards->fontMetrics().height();
    lblWorst->setPixmap(
        look.mark == HealthMark::None ? QPixmap() : healthMarkIcon(look.mark).pixmap(size, size));
    lblWorst->setToolTip(QString::fromStdString(std::string("The frame: ") +
                                                concernText(watch_.concern("", linkUp_))));
    lblCards->setText(QString::fromStdString(healthCountsText(watch_.counts())));
    QPalette pal = lblCards->palette();
    pal.setColor(QPalette::WindowText,
                 look.colour == kNodeBlack
                     ? s_.main.palette().color(QPalette::WindowText)
                     : QColor::fromRgb(static_cast<QRgb>(look.colour | 0xFF000000U)));
    lblCards->setPalette(pal);
    lblRound->setText(lastRound_
                          ? QStringLiteral("Last poll round: %1")
                                .arg(QString::fromStdString(s_.formatter.timeOfDay(*lastRound_)))
                          : QStringLiteral("No poll round yet"));
    btnAlerts->setText(
        QString::fromStdString(waitingAlertsText(alerts_.size(), alerts_.endedCount())));
    // Alerts still standing stand out; none, or only ended ones, is no news.
    QFont font = btnAlerts->font();
    font.setBold(alerts_.size() > alerts_.endedCount());
    btnAlerts->setFont(font);
}

void Awareness::setTree(frmTree* tree) {
    if (tree_)
        disconnect(this, &Awareness::changed, tree_, nullptr);
    tree_ = tree;
    if (!tree)
        return;
    tree->setHealth(&watch_, &s_.formatter);
    connect(this, &Awareness::changed, tree, &frmTree::showHealth);
}

void Awareness::showLegend() {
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
    return dock_ ? qobject_cast<frmAlerts*>(dock_->widget()) : nullptr;
}

void Awareness::showAlerts() {
    if (!dock_)
        return;
    dock_->show();
    dock_->raise();
}

void Awareness::faultsChanged(const FaultWatch& judged) {
    watch_ = judged;
    checkStartupErrors();
    emit changed();
}

void Awareness::frameStarted() {
    if (std::exchange(startupListed_, true))
        return;
    const auto cards = watch_.cardsWithErrors();
    if (cards.empty())
        return;
    const std::string text = cardsWithErrorsText(cards);
    for (const CardErrors& c : cards)
        startupErrorKeys_.push_back(c.key);
    s_.events.note(EventCategory::Errors, {}, {}, text);
    if (mode_ == AlertMode::Notify)
        raise({}, text, kTopicErrors);
    else
        s_.boxes.raiseAlert({}, text);
}

void Awareness::checkStartupErrors() {
    if (startupErrorKeys_.empty())
        return;
    for (const std::string& key : startupErrorKeys_) {
        const CardStatus* s = watch_.status(key);
        // A card that no longer answers has told nothing of its count: the alert stands.
        if (s && (s->state == CardState::Offline || s->faults.errors))
            return;
    }
    startupErrorKeys_.clear();
    end({}, kTopicErrors);
}

// Each fault's start, a frame found changed when it was read again and the link lost go to
// the panel in "notify" mode, to a box that holds nothing in "boxes" mode (the engine polls
// on); an end marks the alert of its start as ended. The outage is told by a box of its own
// in "boxes" mode; in "notify" mode it waits with the rest.
void Awareness::pollEvent(const PollEvent& event) {
    switch (event.kind) {
    case PollEvent::Kind::LinkLost:
        if (mode_ == AlertMode::Notify)
            raise({}, event.text, kTopicLink);
        break;
    case PollEvent::Kind::LinkBack:
        end({}, kTopicLink);
        break;
    case PollEvent::Kind::CardOnline:
        end(redrawNodeText(event.treeCategory, event.card).value_or(std::string()), kTopicOffline);
        break;
    case PollEvent::Kind::Fault:
        if (mode_ == AlertMode::Boxes)
            s_.boxes.raiseAlert(event.cardText, event.text);
        else if (event.starts)
            raise(event.cardText, event.text, event.topic);
        if (!event.starts)
            end(event.cardText, event.topic);
        break;
    case PollEvent::Kind::Frame:
        if (mode_ == AlertMode::Notify)
            raise(event.cardText, event.text, kTopicFrame);
        else
            s_.boxes.raiseAlert(event.cardText, event.text);
        break;
    default:
        break;
    }
}

void Awareness::offlineAlert(const std::string& card, const std::string& message) {
    raise(card, message, kTopicOffline);
}

void Awareness::roundCompleted() {
    lastRound_ = s_.clock.localNow();
    showStatus();
}

void Awareness::connectionFailed(const std::string& text) {
    s_.events.note(EventCategory::Link, {}, {}, text);
}

void Awareness::raise(const std::string& card, const std::string& text, const std::string& topic) {
    alerts_.raise(card, text, s_.clock.localNow(), topic);
    // A hidden panel comes back for news, without taking the keyboard from the operator.
    if (dock_ && dock_->isHidden())
        dock_->show();
    alertsChanged();
}

void Awareness::end(const std::string& card, const std::string& topic) {
    if (alerts_.end(card, topic, s_.clock.localNow()) > 0)
        alertsChanged();
}

void Awareness::setAcknowledgeEnded(bool on) {
    alerts_.setAcknowledgeEnded(on);
    alertsChanged();
}

void Awareness::recordAcknowledged(const std::vector<ListedAlert>& alerts,
                                   const std::string& note) {
    for (const ListedAlert& a : alerts)
        s_.events.note(EventCategory::Acknowledged, nodeKeyOfText(a.card).value_or(std::string()),
                       nodeKeyOfText(a.card) ? a.card : std::string(),
                       acknowledgementText(a, note, s_.user, s_.formatter));
}

void Awareness::alertsChanged() {
    if (frmAlerts* panel = alertsWindow())
        panel->refresh();
    emit changed();
}

} // namespace tessivar::ui
