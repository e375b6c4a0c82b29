/*
 * Reads and writes the two alert settings, and keeps two in-memory collections of alerts.
 * AlertBoard keeps at most one open box per card and folds repeats into a count. AlertList keeps
 * the waiting alerts newest first: a repeat with the same frame, card, topic and text is merged
 * into its entry, which moves to the top. Ending an alert stamps its end time, and when
 * acknowledge-ended is on, end() then calls setAcknowledgeEnded, which sweeps every ended entry
 * out. The text helpers turn a box or the list's counts into the words the operator sees.
 */
#include "monitor/AlertMode.h"

#include "common/SettingsStore.h"

#include <algorithm>

namespace tessivar {

AlertMode readAlertMode(ISettingsStore& store) {
    // Any stored value other than exactly "boxes", including "Boxes" in another letter case, reads
    // as Notify.
    return store.get(kAlertModeSection, kAlertModeKey, "notify") == "boxes" ? AlertMode::Boxes
                                                                            : AlertMode::Notify;
}

void writeAlertMode(ISettingsStore& store, AlertMode mode) {
    store.write(kAlertModeSection, kAlertModeKey, alertModeText(mode));
}

const char* alertModeText(AlertMode mode) {
    return mode == AlertMode::Notify ? "notify" : "boxes";
}

bool readAcknowledgeEnded(ISettingsStore& store) {
    // Only the exact text "1" turns the option on; "true" or "yes" read as off.
    return store.get(kAlertModeSection, kAcknowledgeEndedKey, "0") == "1";
}

void writeAcknowledgeEnded(ISettingsStore& store, bool on) {
    store.write(kAlertModeSection, kAcknowledgeEndedKey, on ? "1" : "0");
}

bool AlertBoard::raise(const std::string& card, const std::string& message) {
    // The search is linear by card, and a match is updated in place rather than added, so each
    // card has at most one box.
    auto it = std::find_if(alerts_.begin(), alerts_.end(),
                           [&](const Alert& a) { return a.card == card; });
    if (it != alerts_.end()) {
        // The box shows the newest message, while count keeps how many alerts came since the box
        // opened.
        it->message = message;
        ++it->count;
        return false;
    }
    alerts_.push_back({card, message, 1});
    return true;
}

void AlertBoard::dismiss(const std::string& card) {
    alerts_.erase(std::remove_if(alerts_.begin(), alerts_.end(),
                                 [&](const Alert& a) { return a.card == card; }),
                  alerts_.end());
}

const AlertBoard::Alert* AlertBoard::find(const std::string& card) const {
    auto it = std::find_if(alerts_.begin(), alerts_.end(),
                           [&](const Alert& a) { return a.card == card; });
    // The pointer points into the vector and stays good only until the next raise or dismiss
    // changes it.
    return it == alerts_.end() ? nullptr : &*it;
}

std::string alertBoxText(const AlertBoard::Alert& alert) {
    if (alert.count <= 1)
        return alert.message;
    // A count of 2 with message "X" gives "X (2 times)".
    return alert.message + " (" + std::to_string(alert.count) + " times)";
}

std::string waitingAlertsText(std::size_t count, std::size_t ended) {
    if (count == 0)
        return "No alerts";
    // For count 3 and ended 1 this builds "3 alerts" and then appends " (1 ended)".
    std::string text = std::to_string(count) + (count == 1 ? " alert" : " alerts");
    if (ended > 0)
        text += " (" + std::to_string(ended) + " ended)";
    return text;
}

const ListedAlert& AlertList::raise(std::string card, std::string text, const LocalDateTime& at,
                                    std::string topic, std::string frame) {
    // A repeat must match on all four of frame, card, topic and text; the same card with different
    // text gets its own line.
    auto it = std::find_if(alerts_.begin(), alerts_.end(), [&](const ListedAlert& a) {
        return a.frame == frame && a.card == card && a.topic == topic && a.text == text;
    });
    ListedAlert alert;
    if (it != alerts_.end()) {
        // The match is moved out and erased so that it can be reinserted at the front, which keeps
        // the newest-first order; it keeps its id, and its count grows.
        alert = std::move(*it);
        alerts_.erase(it);
        ++alert.count;
        // It came again: it waits as it did before it ended.
        alert.ended.reset();
    } else {
        // Only a new alert takes an id, and nothing resets nextId_, so ids stay unique even after
        // acknowledgeAll.
        alert.id = nextId_++;
        alert.card = std::move(card);
        alert.topic = std::move(topic);
        alert.text = std::move(text);
        alert.frame = std::move(frame);
    }
    alert.at = at;
    alerts_.insert(alerts_.begin(), std::move(alert));
    // The returned reference points into the vector and is valid only until the list next changes.
    return alerts_.front();
}

std::size_t AlertList::end(const std::string& card, const std::string& topic,
                           const LocalDateTime& at, const std::string& frame) {
    std::size_t ended = 0;
    for (ListedAlert& a : alerts_) {
        // An empty topic never ends anything, so an alert raised without a topic waits until it is
        // acknowledged. Alerts that have already ended are skipped, so their first end time stays
        // and the returned count covers only new endings.
        if (a.ended || a.frame != frame || a.card != card || a.topic != topic || topic.empty())
            continue;
        a.ended = at;
        ++ended;
    }
    // With acknowledge-ended on, this sweep removes the alerts just marked, together with any that
    // ended earlier.
    if (acknowledgeEnded_)
        setAcknowledgeEnded(true);
    return ended;
}

void AlertList::acknowledgeFrame(const std::string& frame) {
    std::erase_if(alerts_, [&frame](const ListedAlert& a) { return a.frame == frame; });
}

std::size_t AlertList::countOf(const std::string& frame) const {
    return static_cast<std::size_t>(
        std::count_if(alerts_.begin(), alerts_.end(),
                      [&frame](const ListedAlert& a) { return a.frame == frame; }));
}

std::optional<ListedAlert> AlertList::acknowledge(std::uint64_t id) {
    auto it = std::find_if(alerts_.begin(), alerts_.end(),
                           [id](const ListedAlert& a) { return a.id == id; });
    if (it == alerts_.end())
        return std::nullopt;
    ListedAlert gone = std::move(*it);
    alerts_.erase(it);
    return gone;
}

std::vector<ListedAlert> AlertList::acknowledgeAll() {
    std::vector<ListedAlert> gone;
    // The swap hands the caller every alert and leaves the list empty in one step.
    gone.swap(alerts_);
    return gone;
}

void AlertList::setAcknowledgeEnded(bool on) {
    acknowledgeEnded_ = on;
    // Turning the option off leaves the list as it is; only turning it on removes ended alerts.
    if (on)
        alerts_.erase(std::remove_if(alerts_.begin(), alerts_.end(),
                                     [](const ListedAlert& a) { return a.ended.has_value(); }),
                      alerts_.end());
}

std::size_t AlertList::endedCount() const {
    return static_cast<std::size_t>(std::count_if(
        alerts_.begin(), alerts_.end(), [](const ListedAlert& a) { return a.ended.has_value(); }));
}

} // namespace tessivar
