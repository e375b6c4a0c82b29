#pragma once
// What the frame's thread tells the user-interface thread. Every call arrives on the
// user-interface thread, in the order the frame's thread made them, with values only: card
// records are detached copies that can send nothing.

#include "engine/EnginePrompt.h"
#include "link/LinkSupervisor.h"
#include "monitor/CardHealth.h"
#include "monitor/FaultWatch.h"
#include "monitor/MonitorPorts.h"
#include "monitor/clsCardInventory.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessivar::engine {

class IFrameView {
public:
    virtual ~IFrameView() = default;

    virtual void linkChanged(const LinkStatus& status) = 0;
    // What the link has carried, after each step of the poll cycle's timer.
    virtual void linkStats(const LinkStats&) {}
    // The connection dialog's link is open: the dialog goes, the rest of its sequence runs.
    virtual void linkOpened() = 0;
    // An inventory begins (its progress box goes up).
    virtual void inventoryStarted() = 0;
    // Before each status command of the inventory, paced for painting.
    virtual void inventoryProgress(const std::string& category, std::int16_t card,
                                   std::int16_t count) = 0;
    // The whole frame, after every inventory; anew when the operator read it again to forget
    // what is gone.
    virtual void inventoryRead(const clsCardInventory::Image& image, bool anew) = 0;
    // The controller's fan controller count, read after the inventory for the tree.
    virtual void fanControllersRead(int count) = 0;
    // A record changed (category "" for the frame record).
    virtual void recordChanged(const std::string& category, std::int16_t number,
                               const clsCardInventory::CardPtr& copy) = 0;
    // The poll cycle polled this record (after recordChanged for it).
    virtual void cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                            std::int16_t number) = 0;
    virtual void pollEvent(const PollEvent& event) = 0;
    // The poll cycle has been through all its steps once more.
    virtual void pollRoundCompleted() {}
    // What the controller said of its own temperature and sync references, once a round.
    virtual void controllerRead(const ControllerReading&) {}
    // The frame's health as judged on the frame's thread: each card's state and faults and
    // the controller's, whenever any of it changed. Its events come as poll events.
    virtual void faultsChanged(const std::shared_ptr<const FaultWatch>&) {}
    // A write a window asked for was not sent, and why: "The link is lost: nothing was sent."
    virtual void refused(const std::string&) {}
    // The connection dialog's attempt failed, in the words its box used.
    virtual void connectionFailed(const std::string&) {}
    virtual void redrawTreeNode(std::int16_t category, std::int16_t card, bool online) = 0;
    virtual void watchdogMenuVisible(bool visible) = 0;
    virtual void watchdogMenuEnabled(bool enabled) = 0;
    // An offline alert in "notify" mode.
    virtual void alert(const std::string& card, const std::string& message) = 0;
    // A box of the frame's thread. Nothing waits on this call: answer, from this thread and
    // once, brings the operator's answer back to what asked (the answer that changes nothing
    // when the box goes without one).
    virtual void askOperator(const PromptBox& box, EnginePrompt::Answer answer) = 0;
};

} // namespace tessivar::engine
