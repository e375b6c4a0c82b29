#pragma once
// One frame as a program follows it: the engine's view, written once for the console and the
// headless monitor. It keeps what every program keeps of a frame (the link's state and why
// the last connection failed, the event history, and, when asked, the frame's records as
// detached copies with what the tree and the menus read of the controller) and hands the rest
// to its listener, which each program implements for what it shows: windows, or metrics.
//
// Every call arrives on the thread that owns the follower (the engine's view mailbox), so
// what the listener reads of the follower is current when it is told.

#include "engine/FrameView.h"
#include "monitor/clsEventRecorder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessivar {
class IClock;
} // namespace tessivar

namespace tessivar::engine {

class FrameFollower final : public IFrameView {
public:
    // What the follower keeps beyond the link and the history; told as one notice each,
    // since the listener reads the value from the follower.
    enum class Kept {
        Faults,     // faults(): the frame's health as the engine judged it
        Controller, // controllerReading(): temperature and sync references
        LinkStats,  // linkStats(): what the link has carried
        Watchdog,   // watchdogVisible(), watchdogEnabled()
    };

    // A program's share. Each call comes after the follower took the news in; what a program
    // does not show it does not override.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The link's state, or only the time of its next attempt; before is what it was.
        virtual void linkChanged(const LinkStatus& before) { (void)before; }
        // The connection's link is open: the rest of its sequence runs.
        virtual void linkOpened() {}
        // An attempt to connect failed, in the words its box used (lastConnectFailure()).
        virtual void connectionFailed(const std::string& why) { (void)why; }
        virtual void inventoryStarted() {}
        virtual void inventoryProgress(const std::string& category, std::int16_t card,
                                       std::int16_t count) {
            (void)category, (void)card, (void)count;
        }
        // The whole frame, in the mirror already when one is kept.
        virtual void inventoryRead(const clsCardInventory::Image& image, bool anew) {
            (void)image, (void)anew;
        }
        // fanControllers() is read: the tree can be built.
        virtual void fanControllersRead() {}
        virtual void cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                                std::int16_t number) {
            (void)copy, (void)treeCategory, (void)number;
        }
        // In the history already.
        virtual void pollEvent(const PollEvent& event) { (void)event; }
        virtual void pollRoundCompleted() {}
        virtual void keptChanged(Kept what) { (void)what; }
        virtual void redrawTreeNode(std::int16_t category, std::int16_t card, bool online) {
            (void)category, (void)card, (void)online;
        }
        // An offline alert in "notify" mode.
        virtual void alert(const std::string& card, const std::string& message) {
            (void)card, (void)message;
        }
        // A write a window asked for was not sent, and why.
        virtual void refused(const std::string& text) { (void)text; }
        // A box of the engine's; answer exactly once, from this thread (the answer that
        // changes nothing when nobody can).
        virtual void askOperator(const PromptBox& box, EnginePrompt::Answer answer) = 0;
    };

    struct Options {
        // Entries the history keeps; a program that only hands each on keeps one.
        std::size_t history = clsEventRecorder::kDefaultCapacity;
        // Keep the frame's records as detached copies (the windows read them).
        bool mirror = true;
    };

    FrameFollower(IClock& clock, Listener& listener, Options options);
    FrameFollower(const FrameFollower&) = delete;
    FrameFollower& operator=(const FrameFollower&) = delete;

    const LinkStatus& link() const { return link_; }
    // Why the last attempt to connect failed; empty once the link is up.
    const std::string& lastConnectFailure() const { return lastConnectFailure_; }
    clsEventRecorder& events() { return events_; }
    const clsEventRecorder& events() const { return events_; }
    // The records as the engine last published them (empty unless Options::mirror).
    clsCardInventory& mirror() { return mirror_; }
    const clsCardInventory& mirror() const { return mirror_; }
    int fanControllers() const { return fanControllers_; }
    // Null until the engine first judged the frame.
    const std::shared_ptr<const FaultWatch>& faults() const { return faults_; }
    const ControllerReading& controllerReading() const { return controller_; }
    const LinkStats& linkStats() const { return stats_; }
    bool watchdogVisible() const { return watchdogVisible_; }
    bool watchdogEnabled() const { return watchdogEnabled_; }

    // IFrameView
    void linkChanged(const LinkStatus& status) override;
    void linkStats(const LinkStats& stats) override;
    void linkOpened() override;
    void connectionFailed(const std::string& why) override;
    void inventoryStarted() override;
    void inventoryProgress(const std::string& category, std::int16_t card,
                           std::int16_t count) override;
    void inventoryRead(const clsCardInventory::Image& image, bool anew) override;
    void fanControllersRead(int count) override;
    void recordChanged(const std::string& category, std::int16_t number,
                       const clsCardInventory::CardPtr& copy) override;
    void cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                    std::int16_t number) override;
    void pollEvent(const PollEvent& event) override;
    void pollRoundCompleted() override;
    void controllerRead(const ControllerReading& reading) override;
    void faultsChanged(const std::shared_ptr<const FaultWatch>& judged) override;
    void refused(const std::string& text) override;
    void redrawTreeNode(std::int16_t category, std::int16_t card, bool online) override;
    void watchdogMenuVisible(bool visible) override;
    void watchdogMenuEnabled(bool enabled) override;
    void alert(const std::string& card, const std::string& message) override;
    void askOperator(const PromptBox& box, EnginePrompt::Answer answer) override;

private:
    Listener& listener_;
    const Options options_;
    LinkStatus link_;
    std::string lastConnectFailure_;
    clsEventRecorder events_;
    clsCardInventory mirror_;
    int fanControllers_ = 0;
    std::shared_ptr<const FaultWatch> faults_;
    ControllerReading controller_;
    LinkStats stats_;
    // The menu item shows until the frame says otherwise, as the main window builds it.
    bool watchdogVisible_ = true;
    bool watchdogEnabled_ = true;
};

} // namespace tessivar::engine
