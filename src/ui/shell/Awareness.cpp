#include "ui/shell/Awareness.h"

#include "commands/clsControllerCommands.h"
#include "common/Clock.h"
#include "link/CommandChannel.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsEventRecorder.h"
#include "ui/shell/AlertBoxes.h"
#include "ui/shell/mdiMain.h"
#include "ui/views/frmAlerts.h"

#include <QDockWidget>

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
    dock_->setWidget(panel);
    s_.main.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    dock_->hide();
    s_.main.addDockWindow("frmAlerts", dock_);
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

void Awareness::inventoryRead(const clsCardInventory& frame) {
    tell(watch_.inventory(frame));
    emit changed();
}

void Awareness::fanControllersRead(int count) {
    watch_.setFanControllers(count);
    emit changed();
}

void Awareness::cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                           std::int16_t number) {
    const std::uint64_t before = watch_.revision();
    tell(watch_.cardPolled(copy, treeCategory, number));
    if (watch_.revision() != before)
        emit changed();
}

void Awareness::pollEvent(const PollEvent& event) {
    // The outage is told by a box of its own in "boxes" mode; here it waits with the rest.
    if (event.kind == PollEvent::Kind::LinkLost && mode_ == AlertMode::Notify)
        raise({}, event.text);
}

void Awareness::offlineAlert(const std::string& card, const std::string& message) {
    raise(card, message);
}

void Awareness::roundCompleted() {
    readController();
}

void Awareness::connectionFailed(const std::string& text) {
    s_.events.note(EventCategory::Link, {}, {}, text);
}

// Each start and end goes to the history; in "notify" mode to the panel, in "boxes" mode to a
// box that holds nothing (the engine has polled on long before the operator reads it).
void Awareness::tell(const std::vector<FaultEvent>& events) {
    for (const FaultEvent& e : events) {
        s_.events.note(EventCategory::Fault, e.cardKey, e.card, e.text);
        if (mode_ == AlertMode::Notify)
            raise(e.card, e.text);
        else
            s_.boxes.raiseAlert(e.card, e.text);
    }
}

void Awareness::raise(const std::string& card, const std::string& text) {
    alerts_.raise(card, text, s_.clock.localNow());
    // A hidden panel comes back for news, without taking the keyboard from the operator.
    if (dock_ && dock_->isHidden())
        dock_->show();
    alertsChanged();
}

void Awareness::alertsChanged() {
    if (frmAlerts* panel = alertsWindow())
        panel->refresh();
    emit changed();
}

// One read at a time: a slow controller must not pile them up behind the poll cycle.
void Awareness::readController() {
    if (!calls_ && s_.frameCalls)
        calls_ = s_.frameCalls();
    if (!calls_ || calls_->pending() > 0)
        return;
    callFrame(
        *calls_,
        [](FrameAccess& f) {
            ControllerReading r;
            const int degrees = f.commands.getFCTemp();
            // 0 is what the query gives when the answer holds no temperature.
            if (f.channel.lastAnswered() && degrees > 0)
                r.temperature = degrees;
            for (std::int16_t s = 1; s <= 2; ++s) {
                std::string said = f.commands.getSyncStatus(s);
                if (f.channel.lastAnswered())
                    r.sync[static_cast<std::size_t>(s - 1)] = std::move(said);
            }
            return r;
        },
        [this](ControllerReading r) {
            const std::uint64_t before = watch_.revision();
            tell(watch_.controllerRead(r));
            if (watch_.revision() != before)
                emit changed();
        });
}

} // namespace tessivar::ui
