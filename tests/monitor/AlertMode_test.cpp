#include "monitor/AlertMode.h"

#include "common/SettingsStore.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

using testing::MonitorRig;

TEST(AlertMode, StoredUnderOptionsAlertsWithNotifyTheDefault) {
    const std::pair<std::optional<std::string>, AlertMode> cases[] = {
        {std::nullopt, AlertMode::Notify}, {"boxes", AlertMode::Boxes},
        {"notify", AlertMode::Notify},     {"Boxes", AlertMode::Notify},
        {"", AlertMode::Notify},           {"boxes ", AlertMode::Notify},
    };
    for (const auto& [stored, mode] : cases) {
        MemorySettingsStore store;
        if (stored)
            store.write("Options", "Alerts", *stored);
        EXPECT_EQ(readAlertMode(store), mode) << stored.value_or("(missing)");
    }
    MemorySettingsStore store;
    writeAlertMode(store, AlertMode::Notify);
    EXPECT_EQ(store.read("Options", "Alerts"), "notify");
    writeAlertMode(store, AlertMode::Boxes);
    EXPECT_EQ(store.read("Options", "Alerts"), "boxes");
}

TEST(AlertMode, RepeatedAlertsForOneCardShareItsOpenBox) {
    AlertBoard board;
    EXPECT_TRUE(board.raise("Output 3", "Output card 3 has gone offline"));
    EXPECT_TRUE(board.raise("Input 3", "Input card 3 has gone offline"));
    EXPECT_FALSE(board.raise("Output 3", "Output card 3 has gone offline"));
    EXPECT_FALSE(board.raise("Output 3", "Output card 3 has gone offline"));
    EXPECT_EQ(board.openBoxes(), 2U);
    ASSERT_NE(board.find("Output 3"), nullptr);
    EXPECT_EQ(alertBoxText(*board.find("Output 3")), "Output card 3 has gone offline (3 times)");
    EXPECT_EQ(alertBoxText(*board.find("Input 3")), "Input card 3 has gone offline");

    board.dismiss("Output 3");
    EXPECT_EQ(board.find("Output 3"), nullptr);
    EXPECT_TRUE(board.raise("Output 3", "Output card 3 has gone offline"));
    EXPECT_EQ(alertBoxText(*board.find("Output 3")), "Output card 3 has gone offline");
}

struct RecordingOutlet : IAlertOutlet {
    void raiseAlert(const std::string& card, const std::string& message) override {
        alerts.push_back(card + ": " + message);
    }
    std::vector<std::string> alerts;
};

// Every output card of the frame stops answering: with an outlet the round goes on card
// after card, one per tick, and no box is shown by the cycle itself.
TEST(AlertMode, WithAnOutletAnOfflineStormNeverHoldsTheTick) {
    MonitorRig rig;
    rig.channel.replies["NF"] = "NF\r\nFan Controllers: 2\r\n>";
    rig.start({0, 8, 0, 19, 0});
    rig.logEverything();
    RecordingOutlet outlet;
    rig.cycle.setAlertOutlet(&outlet);
    rig.runToRoundEnd();
    for (int n = 1; n <= 8; ++n)
        rig.silence("OUTPUT", n);
    rig.silence("POWER", 18);
    // A box would run inside the tick; none may.
    rig.prompt.onBox = [](const testing::PromptRecord& box) { ADD_FAILURE() << box.message; };

    rig.cycle.tick(); // index 0 of the inputs: on to the outputs
    for (int n = 1; n <= 8; ++n) {
        rig.channel.commands.clear();
        rig.cycle.tick();
        EXPECT_EQ(rig.channel.commands, std::vector<std::string>{"OB " + std::to_string(n)});
        EXPECT_EQ(rig.cycle.pollIndex(), n + 1);
    }
    rig.runToRoundEnd();
    // Alerts that wait in a list say what the history says: the log's words, not the box's.
    std::vector<std::string> expected;
    for (int n = 1; n <= 8; ++n)
        expected.push_back("Output " + std::to_string(n) + ": OUTPUT " + std::to_string(n) +
                           " has gone OFFLINE.");
    expected.push_back("Fan Controller 1: Fan controller 1 has gone offline");
    EXPECT_EQ(outlet.alerts, expected);
    EXPECT_TRUE(rig.prompt.boxes.empty());
    // The tree and the log still follow.
    EXPECT_EQ(rig.tree.redraws.size(), 9U);
    EXPECT_NE(rig.simpleLog().find("OUTPUT 8 has gone OFFLINE."), std::string::npos);

    // Back to boxes: the next offline card holds its tick in a box again.
    rig.cycle.setAlertOutlet(nullptr);
    rig.prompt.onBox = nullptr;
    rig.answer("OUTPUT", 1);
    rig.runToRoundEnd();
    rig.silence("OUTPUT", 1);
    rig.runToRoundEnd();
    EXPECT_EQ(rig.prompt.messages(), std::vector<std::string>{"Output card 1 has gone offline"});
}

} // namespace
} // namespace tessivar
