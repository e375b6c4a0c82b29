/*
 * Implements the follower: each call from the frame's thread first updates what the follower
 * keeps, then passes the news to the listener, so the listener's reads of the getters are already
 * current. Kept values are announced only as a Kept tag through keptChanged, and the listener
 * reads the value back. Record copies reach the mirror only when Options::mirror is set. Calls
 * that keep nothing are handed straight on.
 */
#include "engine/FrameFollower.h"

namespace tessivar::engine {

FrameFollower::FrameFollower(IClock& clock, Listener& listener, Options options)
    : listener_(listener), options_(options), events_(clock, options.history) {}

void FrameFollower::linkChanged(const LinkStatus& status) {
    // The old status is saved so the listener gets what the link was, while link() already returns
    // the new status.
    const LinkStatus before = link_;
    link_ = status;
    // Only a connected link clears the failure text. Any other state, including a later loss,
    // leaves the last failure readable.
    if (status.state == LinkState::Connected)
        lastConnectFailure_.clear();
    listener_.linkChanged(before);
}

void FrameFollower::linkStats(const LinkStats& stats) {
    stats_ = stats;
    listener_.keptChanged(Kept::LinkStats);
}

void FrameFollower::linkOpened() {
    listener_.linkOpened();
}

void FrameFollower::connectionFailed(const std::string& why) {
    lastConnectFailure_ = why;
    listener_.connectionFailed(why);
}

void FrameFollower::inventoryStarted() {
    listener_.inventoryStarted();
}

void FrameFollower::inventoryProgress(const std::string& category, std::int16_t card,
                                      std::int16_t count) {
    listener_.inventoryProgress(category, card, count);
}

void FrameFollower::inventoryRead(const clsCardInventory::Image& image, bool anew) {
    // The mirror adopts the image before the listener hears, so an inventoryRead handler can read
    // mirror().
    if (options_.mirror)
        mirror_.adopt(image);
    listener_.inventoryRead(image, anew);
}

void FrameFollower::fanControllersRead(int count) {
    fanControllers_ = count;
    listener_.fanControllersRead();
}

void FrameFollower::recordChanged(const std::string& category, std::int16_t number,
                                  const clsCardInventory::CardPtr& copy) {
    // Changed records feed only the mirror; the listener is never told of them here.
    if (!options_.mirror)
        return;
    // An empty category marks the frame record rather than a card.
    if (category.empty())
        mirror_.adoptFrameRecord(copy);
    else
        mirror_.adoptCard(category, number, copy);
}

void FrameFollower::cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                               std::int16_t number) {
    // The history takes the poll first, so events() already holds it when the listener runs.
    events_.cardPolled(copy, treeCategory, number);
    listener_.cardPolled(copy, treeCategory, number);
}

void FrameFollower::pollEvent(const PollEvent& event) {
    events_.pollEvent(event);
    listener_.pollEvent(event);
}

void FrameFollower::pollRoundCompleted() {
    listener_.pollRoundCompleted();
}

void FrameFollower::controllerRead(const ControllerReading& reading) {
    controller_ = reading;
    listener_.keptChanged(Kept::Controller);
}

void FrameFollower::faultsChanged(const std::shared_ptr<const FaultWatch>& judged) {
    faults_ = judged;
    listener_.keptChanged(Kept::Faults);
}

void FrameFollower::refused(const std::string& text) {
    listener_.refused(text);
}

void FrameFollower::redrawTreeNode(std::int16_t category, std::int16_t card, bool online) {
    listener_.redrawTreeNode(category, card, online);
}

void FrameFollower::watchdogMenuVisible(bool visible) {
    watchdogVisible_ = visible;
    listener_.keptChanged(Kept::Watchdog);
}

void FrameFollower::watchdogMenuEnabled(bool enabled) {
    watchdogEnabled_ = enabled;
    listener_.keptChanged(Kept::Watchdog);
}

void FrameFollower::alert(const std::string& card, const std::string& message) {
    listener_.alert(card, message);
}

void FrameFollower::askOperator(const PromptBox& box, EnginePrompt::Answer answer) {
    // The answer is moved on, so the listener owns it and must call it exactly once.
    listener_.askOperator(box, std::move(answer));
}

} // namespace tessivar::engine
