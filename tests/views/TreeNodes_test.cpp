/*
 * Tests for the tree of frame nodes built from a TreeSource inventory and for the helpers that map
 * between node keys, node texts, poll event codes and the windows a node click opens.
 * TreeNodeTable lays its nodes out in a fixed order, includes power, monitor and fan nodes only as
 * the inventory allows, and colours valid cards black and absent ones silver; RedrawTreeNode then
 * recolours the one node named by a category code and card number and returns its index.
 * redrawNodeKey, redrawNodeText, nodeKeyOfText and routeForNode have to agree, so that a poll
 * event, an alert text and a click all reach the same node and window. Smaller cases cover window
 * matching that ignores letter case, the turning logo's geometry and how a frame root looks when
 * its link is lost.
 */
#include "views/TreeNodes.h"

#include "monitor/FaultWatch.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

// Gathers the keys in table order, so a whole layout can be compared as one vector.
std::vector<std::string> keysOf(const TreeNodeTable& t) {
    std::vector<std::string> keys;
    for (const auto& n : t.nodes())
        keys.push_back(n.key);
    return keys;
}

// A missing key fails the test through EXPECT_GE, and at() then throws on -1 turned into a huge
// size_t instead of reading past the end.
const TreeNode& node(const TreeNodeTable& t, const std::string& key) {
    int i = t.indexOf(key);
    EXPECT_GE(i, 0) << key;
    return t.nodes().at(static_cast<std::size_t>(i));
}

// A small frame: 2 inputs (2 absent), 1 output, no matrix cards, 19 power slots with power
// supply 2 and fan controller 2 absent, and fan controllers reported.
TreeSource smallFrame() {
    TreeSource s;
    s.inputValid = {true, false};
    s.outputValid = {true};
    s.powerValid = std::vector<bool>(19, true);
    // Index 1 is power supply 2 and index 18 is the second fan controller; index 16 stays valid,
    // and the optional-node cases tie it to the output monitor node.
    s.powerValid[1] = false;
    s.powerValid[18] = false;
    // One fan controller is enough to bring in both fan nodes, FC18 and FC19.
    s.fanControllers = 1;
    return s;
}

TEST(TreeNodeTable, BuildsNodesInTableOrderWithParentsAndColours) {
    TreeNodeTable t(smallFrame());
    // Category nodes stay even when they are empty (Matrix has no cards here), then come 16 power
    // nodes, the monitor, the fan nodes and the fixed views.
    std::vector<std::string> expected = {"Root",   "FCStatus", "Input",  "IC1",  "IC2",
                                         "Output", "OC1",      "Matrix", "Power"};
    for (int n = 1; n <= 16; ++n)
        expected.push_back("PC" + std::to_string(n));
    for (const char* k : {"OutputMonitor", "FC18", "FC19", "CommSummary", "RouterStatus",
                          "XYCrosspoints", "CommandLine", "Logging"})
        expected.push_back(k);
    EXPECT_EQ(keysOf(t), expected);

    EXPECT_EQ(node(t, "Root").text, "QUORVEL");
    EXPECT_EQ(node(t, "Root").parent, "");
    EXPECT_EQ(node(t, "IC2").text, "Input 2");
    EXPECT_EQ(node(t, "IC2").parent, "Input");
    EXPECT_EQ(node(t, "PC16").text, "Power 16");
    // Fan keys are numbered by power slot, so FC19 reads as fan controller 2, and fan nodes hang
    // under the root rather than under Power.
    EXPECT_EQ(node(t, "FC19").text, "Fan Controller 2");
    EXPECT_EQ(node(t, "FC19").parent, "Root");
    EXPECT_EQ(node(t, "RouterStatus").text, "Router/Switch Status");

    // The colour follows validity: absent input 2, power 2 and slot 19 (FC19) are silver, present
    // cards are black.
    EXPECT_EQ(node(t, "IC1").colour, kNodeBlack);
    EXPECT_EQ(node(t, "IC2").colour, kNodeSilver);
    EXPECT_EQ(node(t, "PC2").colour, kNodeSilver);
    EXPECT_EQ(node(t, "FC18").colour, kNodeBlack);
    EXPECT_EQ(node(t, "FC19").colour, kNodeSilver);
    // isCard tells card nodes apart from category nodes.
    EXPECT_FALSE(node(t, "Input").isCard);
    EXPECT_TRUE(node(t, "FC18").isCard);
}

TEST(TreeNodeTable, OptionalNodesFollowTheInventory) {
    struct Case {
        const char* name;
        std::size_t powerSlots;
        bool monitorValid;
        int fans;
        int powerSupplyNodes;
        bool monitorNode;
        bool fanNodes;
    };
    // The expected PC counts are three below the slot count once there are 16 or more slots (16
    // give 13, 19 give 16), the monitor node needs slot 17 to exist and be valid, and fan nodes
    // need a nonzero fan count.
    const Case cases[] = {
        {"no power cards", 0, false, 0, 0, false, false},
        {"three power slots", 3, false, 0, 0, false, false},
        {"sixteen slots", 16, false, 0, 13, false, false},
        {"monitor invalid", 19, false, 0, 16, false, false},
        {"monitor valid", 19, true, 0, 16, true, false},
        // fan nodes come in pairs; a short power list makes them silver, not a fault
        {"one fan controller", 17, true, 1, 14, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TreeSource s;
        s.powerValid = std::vector<bool>(c.powerSlots, true);
        // Slot 17 (index 16) carries the monitor's validity, so it is set only when the list is
        // long enough.
        if (c.powerSlots >= 17)
            s.powerValid[16] = c.monitorValid;
        s.fanControllers = c.fans;
        TreeNodeTable t(s);
        int supplies = 0;
        for (const auto& n : t.nodes())
            supplies += n.key.rfind("PC", 0) == 0 ? 1 : 0;
        EXPECT_EQ(supplies, c.powerSupplyNodes);
        EXPECT_EQ(t.indexOf("OutputMonitor") >= 0, c.monitorNode);
        EXPECT_EQ(t.indexOf("FC18") >= 0, c.fanNodes);
        EXPECT_EQ(t.indexOf("FC19") >= 0, c.fanNodes);
        // With 17 slots the fan indices 17 and 18 do not exist, and the expected silver shows that
        // a short list reads as absent.
        if (c.fanNodes && c.powerSlots < 19) {
            EXPECT_EQ(node(t, "FC18").colour, kNodeSilver);
        }
        // category nodes stay even when empty
        EXPECT_GE(t.indexOf("Matrix"), 0);
    }
}

TEST(TreeNodeTable, RedrawFindsOnlyTheNodeOfItsCategory) {
    TreeSource s;
    s.inputValid = {true, true, true};
    s.outputValid = {true, true, true};
    s.matrixValid = {true, true, true};
    s.powerValid = std::vector<bool>(19, true);
    s.powerValid[18] = false;
    s.fanControllers = 2;
    TreeNodeTable t(s);

    // Type 1 with card 3 hits OC3 alone even though IC3 and MC3 share the number, and the returned
    // index points at that node.
    auto touched = t.RedrawTreeNode(1, 3, false);
    ASSERT_EQ(touched.size(), 1U);
    EXPECT_EQ(t.nodes()[static_cast<std::size_t>(touched[0])].key, "OC3");
    EXPECT_EQ(node(t, "OC3").colour, kNodeSilver);
    EXPECT_EQ(node(t, "IC3").colour, kNodeBlack);
    EXPECT_EQ(node(t, "MC3").colour, kNodeBlack);

    // Types 5 and 4 reach the fan and power nodes, and the flag gives black when true and silver
    // when false.
    t.RedrawTreeNode(5, 19, true);
    EXPECT_EQ(node(t, "FC19").colour, kNodeBlack);
    t.RedrawTreeNode(4, 2, false);
    EXPECT_EQ(node(t, "PC2").colour, kNodeSilver);
    t.RedrawTreeNode(1, 3, true);
    EXPECT_EQ(node(t, "OC3").colour, kNodeBlack);

    // unknown types and cards without a node change nothing
    EXPECT_TRUE(t.RedrawTreeNode(6, 1, false).empty());
    EXPECT_TRUE(t.RedrawTreeNode(0, 1, false).empty());
    EXPECT_TRUE(t.RedrawTreeNode(2, 40, false).empty());
    // "Input 1" must not match "Input 12"-style prefixes
    EXPECT_EQ(t.RedrawTreeNode(2, 1, false).size(), 1U);
}

// The node a poll event names, by the tree's category codes; its key routes to the card's
// window, as a click on that node would.
TEST(TreeNodeTable, RedrawCodesNameTheNodeKeyToo) {
    // Each row ties a type and card pair to a key, a window kind and a card number, and the loop
    // also round-trips redrawNodeText through nodeKeyOfText.
    const std::tuple<std::int16_t, std::int16_t, const char*, const char*> cases[] = {
        {1, 3, "OC3", "frmOutputCard"},      {2, 12, "IC12", "frmInputCard"},
        {3, 1, "MC1", "frmMatrixCard"},      {4, 16, "PC16", "frmPowerCard"},
        {5, 19, "FC19", "frmFanController"},
    };
    for (const auto& [type, card, key, kind] : cases) {
        EXPECT_EQ(redrawNodeKey(type, card), key);
        EXPECT_EQ(routeForNode(key)->windowKind, kind);
        EXPECT_EQ(routeForNode(key)->cardNumber, card);
        // An alert names its card by the node's text; the key is found back from it.
        EXPECT_EQ(nodeKeyOfText(*redrawNodeText(type, card)), key);
    }
    EXPECT_EQ(nodeKeyOfText("Frame Controller Status"), "FCStatus");
    // Only an exact node text yields a key: an empty text, a missing or oversized number, trailing
    // spaces, leading zeros, suffixes, plurals and other wording all give none.
    for (const char* text : {"", "Output", "Output ", "Output 03", "Output 3a", "Outputs",
                             "Input Output 3", "Power Supply 3", "Output 12345"})
        EXPECT_EQ(nodeKeyOfText(text), std::nullopt) << text;
    // Codes 0 and 6 lie outside the five category codes used above.
    EXPECT_EQ(redrawNodeKey(0, 1), std::nullopt);
    EXPECT_EQ(redrawNodeKey(6, 1), std::nullopt);
    // Keys outside the built tree, such as Events, can still have a route.
    EXPECT_EQ(routeForNode("Events")->windowKind, "frmEvents");
}

TEST(TreeNodeTable, CardKeysReadTheirNumberFromTheKeyLength) {
    // The number is whatever follows the two-letter prefix, so IC12 gives 12 and OC100 gives 100;
    // a tail that is not a number reads as 0.
    const std::pair<std::string, int> cases[] = {
        {"IC7", 7}, {"IC12", 12}, {"OC100", 100}, {"FC18", 18}, {"PC9", 9}, {"ICx", 0},
    };
    for (const auto& [key, n] : cases)
        EXPECT_EQ(cardNumberFromKey(key), n) << key;
}

TEST(TreeNodeTable, NodeClicksRouteToTheirWindowKind) {
    struct Case {
        const char* key;
        RouteKind kind;
        const char* windowKind;
        const char* title;
        const char* category;
        int card;
    };
    // Single routes carry only a window kind, PerTitle routes add the title that tells one summary
    // from another, and Card routes add the card's title, category and number.
    const Case cases[] = {
        {"FCStatus", RouteKind::Single, "frmFCStatus", "", "", 0},
        {"Input", RouteKind::PerTitle, "frmSummary", "Inputs Summary", "", 0},
        {"Output", RouteKind::PerTitle, "frmSummary", "Outputs Summary", "", 0},
        {"Matrix", RouteKind::PerTitle, "frmSummary", "Matrices Summary", "", 0},
        {"Power", RouteKind::Single, "frmPowerSummary", "", "", 0},
        {"OutputMonitor", RouteKind::Single, "frmOutMonitor", "", "", 0},
        {"CommSummary", RouteKind::Single, "frmCommSummary", "", "", 0},
        {"RouterStatus", RouteKind::Single, "frmSwitch", "", "", 0},
        {"XYCrosspoints", RouteKind::Single, "frmXYCrosspoints", "", "", 0},
        {"CommandLine", RouteKind::Single, "frmCmdScreen", "", "", 0},
        {"Logging", RouteKind::Single, "frmLogging", "", "", 0},
        {"IC12", RouteKind::Card, "frmInputCard", "Input 12", "INPUT", 12},
        {"OC3", RouteKind::Card, "frmOutputCard", "Output 3", "OUTPUT", 3},
        {"MC16", RouteKind::Card, "frmMatrixCard", "Matrix 16", "MATRIX", 16},
        {"PC4", RouteKind::Card, "frmPowerCard", "Power Supply 4", "POWER", 4},
        {"FC19", RouteKind::Card, "frmFanController", "Fan Controller 2", "POWER", 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The fan controller case routes under POWER with its slot number 19, not 2.
        auto r = routeForNode(c.key);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->windowKind, c.windowKind);
        EXPECT_EQ(r->title, c.title);
        EXPECT_EQ(r->category, c.category);
        EXPECT_EQ(r->cardNumber, c.card);
    }
    // Root, unknown prefixes and empty or one-letter keys have no route.
    for (const char* key : {"Root", "XX3", "", "Q"})
        EXPECT_FALSE(routeForNode(key).has_value()) << key;
}

TEST(TreeNodeTable, WindowLookupIgnoresLetterCase) {
    // Kind and title compare without regard to letter case, and an empty title matches any title
    // of the same kind; a different title or kind gives no match.
    EXPECT_TRUE(windowMatches("frmInputCard", "Input 3", "frmInputCard", "input 3"));
    EXPECT_TRUE(windowMatches("frmInputCard", "Input 3", "FRMINPUTCARD", ""));
    EXPECT_FALSE(windowMatches("frmInputCard", "Input 3", "frmInputCard", "Input 4"));
    EXPECT_FALSE(windowMatches("frmOutputCard", "Input 3", "frmInputCard", "Input 3"));
}

TEST(TreeNodeTable, LogoTurnsAboutItsVerticalAxis) {
    struct Case {
        double angle;
        bool front;
        int x;
        int width;
    };
    // The width follows the full width times the size of the angle's cosine, centred, so 60
    // degrees gives width 50 at x 25 and 90 gives width 0 at x 50; the back shows at 120 and 180,
    // the front again at 300.
    const Case cases[] = {
        {0, true, 0, 100},    {60, true, 25, 50},   {90, true, 50, 0},
        {120, false, 25, 50}, {180, false, 0, 100}, {300, true, 25, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        auto f = logoFrameAt(c.angle, 100);
        EXPECT_EQ(f.front, c.front);
        EXPECT_EQ(f.x, c.x);
        EXPECT_EQ(f.width, c.width);
    }
    // Each tick adds 10 degrees and wraps at 360: 36 ticks return to 0, and 355 steps to 5.
    double a = 0;
    for (int tick = 0; tick < 36; ++tick)
        a = nextLogoAngle(a);
    EXPECT_EQ(a, 0.0); // one full turn takes 36 ticks
    EXPECT_EQ(nextLogoAngle(355), 5.0);
}

// In a tree of several frames a frame whose link is lost shows it on its root, whatever its
// cards last were (the ranking's table has them); with the link up an empty frame is plain.
TEST(TreeNodeTable, AFrameRootShowsALostLinkAboveItsCards) {
    // Nothing is fed to the watch, so the root's look turns on the link flag alone: a lost link
    // gives red with LinkLost, a working link gives plain black.
    testing::FakeClock clock;
    const FaultWatch watch{clock};
    EXPECT_EQ(rankedNodeLook(watch, "Root", false), (NodeLook{kNodeRed, HealthMark::LinkLost}));
    EXPECT_EQ(rankedNodeLook(watch, "Root", true), (NodeLook{kNodeBlack, HealthMark::None}));
}

} // namespace
} // namespace tessivar
