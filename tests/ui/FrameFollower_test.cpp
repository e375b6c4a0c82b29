// The engine's view that the console and the monitor share: what it keeps is current when its
// listener is told, a failed connection is forgotten once the link is up, and only a follower
// asked for a mirror keeps the frame's records.

#include "engine/FrameFollower.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using engine::FrameFollower;
using engine::IFrameView;

// Writes down what the follower holds at the moment each notice arrives.
struct Recorder : FrameFollower::Listener {
    // Reading link() and lastConnectFailure() from inside the notice shows that the follower
    // stored the new state first and, on reaching connected, had already cleared the failure text.
    void linkChanged(const LinkStatus& before) override {
        seen.push_back("link " + std::string(linkStateText(before.state)) + "->" +
                       linkStateText(follower->link().state) + " failure '" +
                       follower->lastConnectFailure() + "'");
    }
    void connectionFailed(const std::string& why) override {
        seen.push_back("failed '" + follower->lastConnectFailure() + "' " + why);
    }
    // The count comes from the follower's mirror, not from the image passed in, so a follower
    // built without a mirror reports 0 here even though three outputs were read.
    void inventoryRead(const clsCardInventory::Image&, bool anew) override {
        seen.push_back("read " + std::to_string(follower->mirror().outputCount()) +
                       (anew ? " anew" : ""));
    }
    void fanControllersRead() override {
        seen.push_back("fans " + std::to_string(follower->fanControllers()));
    }
    void pollEvent(const PollEvent& event) override {
        seen.push_back("event " + std::to_string(follower->events().size()) + " " + event.text);
    }
    // Each case reads its value back from the follower, which proves the kept value was updated
    // before the follower named it.
    void keptChanged(FrameFollower::Kept what) override {
        switch (what) {
        case FrameFollower::Kept::Watchdog:
            seen.push_back(std::string("watchdog ") +
                           (follower->watchdogVisible() ? "shown" : "hidden"));
            break;
        case FrameFollower::Kept::Faults:
            seen.push_back(std::string("faults ") + (follower->faults() ? "judged" : "none"));
            break;
        case FrameFollower::Kept::Controller:
            // value_or(0) prints a missing temperature as 0; the test sets 41, so a 0 would mean
            // the reading was not kept.
            seen.push_back("controller " +
                           std::to_string(follower->controllerReading().temperature.value_or(0)));
            break;
        case FrameFollower::Kept::LinkStats:
            seen.push_back("commands " + std::to_string(follower->linkStats().commands));
            break;
        }
    }
    // Every prompt is answered at once with choice 0, so no question can hold up a test.
    void askOperator(const engine::PromptBox&, engine::EnginePrompt::Answer answer) override {
        answer(0);
    }

    // The follower is built with this listener, so this pointer is set right after construction;
    // the test sends no notice before then.
    FrameFollower* follower = nullptr;
    std::vector<std::string> seen;
};

// The image has three outputs, so a mirroring follower reports "read 3".
clsCardInventory::Image threeOutputs() {
    clsCardInventory::Image image;
    image.outputs.resize(3);
    image.outputCount = 3;
    return image;
}

TEST(FrameFollower, KeepsTheNewsBeforeItTellsAndForgetsAFailedAttemptOnceConnected) {
    testing::FakeClock clock;
    // The same sequence runs with and without a mirror; only the "read" line may differ between
    // the two runs.
    for (const bool mirror : {true, false}) {
        Recorder listener;
        // The 100 bounds the event history, as the test below with a history of 1 shows.
        FrameFollower follower(clock, listener, {100, mirror});
        listener.follower = &follower;
        IFrameView& view = follower;

        // The failure arrives before any link change, and the first link notice expects
        // "connecting->lost", so the follower starts out connecting and hands its listener the
        // status it replaced.
        view.connectionFailed("Unable to connect.");
        LinkStatus lost;
        lost.state = LinkState::Lost;
        view.linkChanged(lost);
        LinkStatus up;
        up.state = LinkState::Connected;
        view.linkChanged(up);
        view.inventoryRead(threeOutputs(), true);
        view.fanControllersRead(2);
        PollEvent offline;
        offline.kind = PollEvent::Kind::CardOffline;
        offline.treeCategory = 1;
        offline.card = 3;
        offline.text = "OUTPUT 3 has gone OFFLINE.";
        view.pollEvent(offline);
        view.watchdogMenuVisible(false);
        // A non-null fault watch reads as "judged"; a null one would read "none".
        view.faultsChanged(std::make_shared<const FaultWatch>(clock));
        ControllerReading reading;
        reading.temperature = 41;
        view.controllerRead(reading);
        LinkStats stats;
        stats.commands = 12;
        view.linkStats(stats);

        const std::vector<std::string> want = {
            "failed 'Unable to connect.' Unable to connect.",
            "link connecting->lost failure 'Unable to connect.'",
            "link lost->connected failure ''",
            std::string("read ") + (mirror ? "3" : "0") + " anew",
            "fans 2",
            "event 1 OUTPUT 3 has gone OFFLINE.",
            "watchdog hidden",
            "faults judged",
            "controller 41",
            "commands 12",
        };
        EXPECT_EQ(listener.seen, want) << (mirror ? "with a mirror" : "without one");
    }
}

// With room for one entry, the second event pushes out the first.
TEST(FrameFollower, AHistoryOfOneKeepsTheNewestEntryOnly) {
    testing::FakeClock clock;
    Recorder listener;
    FrameFollower follower(clock, listener, {1, false});
    listener.follower = &follower;
    for (const char* text : {"first", "second"}) {
        PollEvent e;
        e.kind = PollEvent::Kind::LinkLost;
        e.text = text;
        static_cast<IFrameView&>(follower).pollEvent(e);
    }
    ASSERT_EQ(follower.events().size(), 1U);
    EXPECT_EQ(follower.events().entries().front().text, "second");
    // The sequence number counts every event that was received, including the one pushed out, so
    // the survivor is numbered 2, not 1.
    EXPECT_EQ(follower.events().entries().front().sequence, 2U);
}

} // namespace
} // namespace tessivar
