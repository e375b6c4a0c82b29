// The one ranking every view of the frame draws: the state of a card decides how its own node
// looks and how its category and the frame node look, and nothing calmer ever stands above
// something worse.

#include "views/TreeNodes.h"

#include "support/CardReplies.h"
#include "support/CardRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessivar {
namespace {

using testing::CardRig;
using testing::statusWord1;
using testing::temperatureWord;

const NodeLook kPlain{kNodeBlack, HealthMark::None};
const NodeLook kEmptySlot{kNodeSilver, HealthMark::None};
const NodeLook kErrors{kNodeAmber, HealthMark::Errors};
const NodeLook kFault{kNodeRed, HealthMark::Fault};
const NodeLook kGoneCard{kNodeSilver, HealthMark::Offline};
const NodeLook kGoneGroup{kNodeRed, HealthMark::Offline};
const NodeLook kLinkLost{kNodeRed, HealthMark::LinkLost};

std::string describe(const NodeLook& look) {
    const char* marks[] = {"none", "errors", "fault", "offline", "link lost"};
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", look.colour);
    return std::string(colour) + "/" + marks[static_cast<int>(look.mark)];
}

// One input and three outputs; output 3's slot is empty.
class Ranking : public ::testing::Test {
public:
    void SetUp() override {
        watch = FaultWatch{rig.clock};
        rig.scriptFrame({1, 3, 0, 0, 0});
        for (int slot = 1; slot <= 2; ++slot)
            script("OUTPUT", slot, 40, true, 0);
        script("INPUT", 1, 40, true, 0);
        rig.channel.replies[testing::statusCommand("OUTPUT", 3)] = "";
        rig.boot();
        watch.inventory(rig.inventory);
    }
    // What the card reports at its next poll.
    void script(const std::string& category, int slot, int degrees, bool railsGood, int errors) {
        const int od1 = statusWord1(0, true, railsGood, true, true);
        const int temperatureAt = category == "OUTPUT" ? 10 : 3;
        const std::string command = testing::statusCommand(category, slot);
        rig.channel.replies[command] =
            testing::cardReply(command, testing::expectedWords(category, slot),
                               {{1, od1}, {temperatureAt, temperatureWord(2, degrees)}}, errors);
    }
    // ... and that poll, handed to the watch as the engine does.
    void set(const std::string& category, int slot, int degrees, bool railsGood, int errors) {
        script(category, slot, degrees, railsGood, errors);
        clsQuorvelBoard* r = rig.pollAgain(category, slot);
        ASSERT_NE(r, nullptr);
        watch.cardPolled(*r, category == "OUTPUT" ? 1 : 2, static_cast<std::int16_t>(slot));
    }
    void silence(const std::string& category, int slot) {
        clsQuorvelBoard* r = rig.silence(category, slot);
        ASSERT_NE(r, nullptr);
        watch.cardPolled(*r, category == "OUTPUT" ? 1 : 2, static_cast<std::int16_t>(slot));
    }
    NodeLook look(const std::string& key, bool linkUp) {
        const auto found = rankedNodeLook(watch, key, linkUp);
        EXPECT_TRUE(found.has_value()) << key;
        return found.value_or(NodeLook{});
    }

    CardRig rig;
    FaultWatch watch{rig.clock};
};

TEST_F(Ranking, ACardsStateDecidesItsNodeItsCategoryAndTheFrame) {
    struct Case {
        const char* name;
        std::function<void(Ranking&)> act; // on outputs 1 and 2 (both good before)
        bool linkUp;
        NodeLook output1;
        NodeLook outputs;
        NodeLook frame;
    };
    const Case cases[] = {
        {"all good", [](Ranking&) {}, true, kPlain, kPlain, kPlain},
        {"errors since they were last cleared", [](Ranking& r) { r.set("OUTPUT", 1, 40, true, 2); },
         true, kErrors, kErrors, kErrors},
        {"a fault", [](Ranking& r) { r.set("OUTPUT", 1, 88, true, 0); }, true, kFault, kFault,
         kFault},
        {"a fault and errors: the fault", [](Ranking& r) { r.set("OUTPUT", 1, 40, false, 3); },
         true, kFault, kFault, kFault},
        {"errors beside a fault on another card: the fault above",
         [](Ranking& r) {
             r.set("OUTPUT", 1, 40, true, 2);
             r.set("OUTPUT", 2, 90, true, 0);
         },
         true, kErrors, kFault, kFault},
        {"offline: grey itself, the alarm colour above", [](Ranking& r) { r.silence("OUTPUT", 1); },
         true, kGoneCard, kGoneGroup, kGoneGroup},
        {"offline beside a fault: never calmer than the fault",
         [](Ranking& r) {
             r.silence("OUTPUT", 1);
             r.set("OUTPUT", 2, 90, false, 5);
         },
         true, kGoneCard, kGoneGroup, kGoneGroup},
        {"the link lost outranks every card; the card keeps what was last known",
         [](Ranking& r) { r.set("OUTPUT", 1, 88, true, 0); }, false, kFault, kLinkLost, kLinkLost},
        {"the link lost over an offline card", [](Ranking& r) { r.silence("OUTPUT", 1); }, false,
         kGoneCard, kLinkLost, kLinkLost},
        {"back to good", [](Ranking& r) { r.set("OUTPUT", 1, 40, true, 0); }, true, kPlain, kPlain,
         kPlain},
    };
    for (const Case& c : cases) {
        SetUp();
        c.act(*this);
        EXPECT_EQ(describe(look("OC1", c.linkUp)), describe(c.output1)) << c.name;
        EXPECT_EQ(describe(look("Output", c.linkUp)), describe(c.outputs)) << c.name;
        EXPECT_EQ(describe(look("Root", c.linkUp)), describe(c.frame)) << c.name;
        // The other category stands apart while the link is up.
        EXPECT_EQ(describe(look("Input", c.linkUp)), describe(c.linkUp ? kPlain : kLinkLost))
            << c.name;
        EXPECT_EQ(describe(look("FCStatus", c.linkUp)), describe(c.linkUp ? kPlain : kLinkLost))
            << c.name;
        // An empty slot is grey without a mark, and ranks below everything.
        EXPECT_EQ(describe(look("OC3", c.linkUp)), describe(kEmptySlot)) << c.name;
    }
}

TEST_F(Ranking, NodesThatStandForNoCardAreNotRanked) {
    for (const char* key : {"CommSummary", "RouterStatus", "Logging", "Events", "OutputMonitor"})
        EXPECT_FALSE(rankedNodeLook(watch, key, true).has_value()) << key;
    // A card node the watch has not heard of is an empty slot.
    EXPECT_EQ(describe(look("MC4", true)), describe(kEmptySlot));
}

// The controller's own faults rank with the frame's cards.
TEST_F(Ranking, TheControllersFaultsRankForTheFrame) {
    ControllerReading hot;
    hot.temperature = 90;
    watch.controllerRead(hot);
    EXPECT_EQ(describe(look("FCStatus", true)), describe(kFault));
    EXPECT_EQ(describe(look("Root", true)), describe(kFault));
    EXPECT_EQ(describe(look("Output", true)), describe(kPlain));
    silence("INPUT", 1);
    EXPECT_EQ(describe(look("Root", true)), describe(kGoneGroup));
}

// The legend shows every look the ranking draws, worst explained.
TEST(TreeLegend, ShowsEveryLookTheRankingDraws) {
    std::vector<std::string> shown;
    for (const LegendEntry& e : treeLegend())
        shown.push_back(describe(e.look));
    for (const NodeLook& look :
         {kPlain, kEmptySlot, kErrors, kFault, kGoneCard, kGoneGroup, kLinkLost})
        EXPECT_NE(std::find(shown.begin(), shown.end(), describe(look)), shown.end())
            << describe(look);
}

} // namespace
} // namespace tessivar
