#include "switching/frmXYCrosspoints.h"

#include "support/SwitchingRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::SwitchingRig;
using Marks = frmXYCrosspoints::RowMarks;
using Texts = std::vector<std::string>;

constexpr MatrixRange kRange{1, 16, 1, 8};

TEST(XYCrosspoints, EachRowShowsTheRoutedAndThePendingInputOfItsOutput) {
    struct Case {
        const char* status;
        const char* scratch;
        Marks expected;
    } cases[] = {
        {"---", "", {}},
        {"5", "", {5, std::nullopt, false}},
        {"---", "7", {std::nullopt, 7, false}},
        {"5", "5", {5, std::nullopt, false}}, // taken: nothing pending
        {"5", "9", {5, 9, false}},
        {"12 (read)", "3x", {12, 3, false}}, // the number a cell starts with
        // Nothing a take could send or the frame could have reported.
        {"0", "0", {}},
        {"-4", "abc", {}},
        {"40000", "32768", {}},
    };
    SwitchingRig rig;
    auto view = rig.openView(kRange);
    SpreadGrid& grid = view->routing().grid();
    for (const Case& c : cases) {
        grid.setText(kColStatus, 3, c.status);
        grid.setText(kColScratch, 3, c.scratch);
        EXPECT_EQ(view->rowMarks(3), c.expected) << c.status << " / " << c.scratch;
    }
    grid.setText(kColStatus, 3, "5");
    grid.setText(kColScratch, 3, "9");
    EXPECT_EQ(view->mark(5, 3), CrosspointMark::Routed);
    EXPECT_EQ(view->mark(9, 3), CrosspointMark::Pending);
    EXPECT_EQ(view->mark(5, 4), CrosspointMark::None);
    EXPECT_EQ(view->rowMarks(99), Marks{}); // no such output
}

TEST(XYCrosspoints, TheViewAndThePanelShowOneRoutingState) {
    SwitchingRig rig;
    auto view = rig.openView(kRange);
    EXPECT_EQ(view->place(7, 3), "");
    auto panel = rig.openPanel(kRange);
    // Opened beside the view, the panel shows the view's scratchpad instead of a new one.
    EXPECT_EQ(&panel->grdStatus(), &view->routing().grid());
    EXPECT_EQ(panel->grdStatus().text(kColScratch, 3), "7");
    panel->grdStatus().operatorEdit(kColScratch, 4, "9");
    EXPECT_EQ(view->rowMarks(4).pending, std::optional<std::int16_t>(9));
    EXPECT_EQ(view->pendingCount(), 2);
    // A second click on the pending crosspoint takes it out; another input replaces it.
    EXPECT_EQ(view->place(7, 3), "");
    EXPECT_EQ(panel->grdStatus().text(kColScratch, 3), "");
    EXPECT_EQ(view->place(2, 4), "");
    EXPECT_EQ(panel->grdStatus().text(kColScratch, 4), "2");
    view->clearScratch();
    EXPECT_EQ(panel->grdStatus().text(kColScratch, 4), "");
    // Points off the frame and protected outputs are refused with the reason.
    EXPECT_EQ(view->place(17, 1), "No crosspoint there");
    EXPECT_EQ(view->place(1, 9), "No crosspoint there");
    rig.routing.names().replaceAll(PortKind::Output, {{5, "PGM"}});
    view->toggleProtected(5);
    EXPECT_EQ(view->place(1, 5), "Output 5 PGM is protected");
    EXPECT_EQ(panel->grdStatus().text(kColScratch, 5), "");
    view->toggleProtected(5);
    EXPECT_FALSE(rig.routing.protection().isProtected(5));
}

TEST(XYCrosspoints, ThePanelAloneStartsAfreshAndADifferentRangeIsBuiltAgain) {
    SwitchingRig rig;
    {
        auto panel = rig.openPanel(kRange);
        panel->grdStatus().setText(kColScratch, 1, "4");
    }
    // Nobody held the state: the next panel starts with an empty scratchpad.
    auto panel = rig.openPanel(kRange);
    EXPECT_EQ(panel->grdStatus().text(kColScratch, 1), "");
    panel.reset();

    auto view = rig.openView(kRange);
    view->place(4, 1);
    // The frame changed between openings: the panel builds its own range, and the view
    // follows it (it draws the same state).
    auto bigger = rig.openPanel({1, 16, 1, 16});
    EXPECT_EQ(view->range().lastOutput, 16);
    EXPECT_EQ(view->routing().rows(), 16);
    EXPECT_EQ(bigger->grdStatus().text(kColScratch, 1), "");
    // The view opened beside a panel keeps the panel's grid whatever range it asks for.
    auto second = rig.openView(kRange);
    EXPECT_EQ(second->range().lastOutput, 16);
}

TEST(XYCrosspoints, TakeSendsThePendingRoutesAndReadsThoseOutputsBack) {
    SwitchingRig rig;
    auto view = rig.openView(kRange);
    SpreadGrid& grid = view->routing().grid();
    grid.setText(kColStatus, 1, "3");
    grid.setText(kColScratch, 1, "3"); // already routed: not sent again
    grid.setText(kColScratch, 2, "6");
    grid.setText(kColScratch, 5, "9");
    grid.setChecked(kColSync2, 5, true);
    rig.route(2, 6);
    rig.route(5, 9);
    view->take();
    EXPECT_EQ(rig.channel.commands, (Texts{"SW 2,6", "SW 5,9,1", "SS 2", "SS 5"}));
    EXPECT_EQ(grid.text(kColStatus, 2), "6");
    EXPECT_EQ(grid.text(kColStatus, 5), "9");
    EXPECT_EQ(view->pendingCount(), 0);
    // The switches' progress, then the read-back's.
    EXPECT_EQ(rig.viewHost.progress,
              (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {0, 0}, {1, 2}, {2, 2}, {0, 0}}));
    EXPECT_FALSE(view->busy());
    // Nothing pending: nothing sent.
    rig.channel.commands.clear();
    view->take();
    EXPECT_TRUE(rig.channel.commands.empty());
}

// The last read showed input 5 on output 3, and the frame has been switched elsewhere since.
// A click on input 5 is the operator's choice: it is pending and Take sends it, whatever the
// last read said. A scratch value that only repeats the status is no such choice.
TEST(XYCrosspoints, ARoutePlacedOverAStaleStatusIsPendingAndTaken) {
    SwitchingRig rig;
    auto view = rig.openView(kRange);
    auto panel = rig.openPanel(kRange);
    SpreadGrid& grid = view->routing().grid();
    grid.setText(kColStatus, 3, "5");
    grid.setText(kColStatus, 4, "6");
    panel->moveStatus(); // output 4's scratch repeats its status
    rig.route(3, 5);
    EXPECT_EQ(view->place(5, 3), "");
    EXPECT_EQ(view->mark(5, 3), CrosspointMark::Pending);
    EXPECT_EQ(view->rowMarks(3), (Marks{5, 5, false}));
    EXPECT_EQ(view->tooltip(5, 3), "5 \u2192 3\nin the scratchpad, not taken");
    EXPECT_EQ(view->mark(6, 4), CrosspointMark::Routed);
    EXPECT_EQ(view->pendingCount(), 1);
    view->take();
    EXPECT_EQ(rig.takeSwitches(), (Texts{"SW 3,5"}));
    // Sent and read back: routed, nothing waits.
    EXPECT_EQ(view->mark(5, 3), CrosspointMark::Routed);
    EXPECT_EQ(view->pendingCount(), 0);
    view->take();
    EXPECT_TRUE(rig.takeSwitches().empty());

    // A second click takes a placement out again; a placement the panel's cell changed is no
    // longer the operator's click, even when the cell comes back to the same input.
    struct Case {
        const char* name;
        std::function<void()> afterPlacing;
        int pending;
    } cases[] = {
        {"placed", [] {}, 1},
        {"clicked again", [&] { view->place(6, 4); }, 0},
        {"typed over and back",
         [&] {
             grid.operatorEdit(kColScratch, 4, "7");
             grid.operatorEdit(kColScratch, 4, "6");
         },
         0},
        {"cleared and moved again",
         [&] {
             panel->clearScratch();
             panel->moveStatus();
         },
         0},
    };
    for (const Case& c : cases) {
        panel->clearScratch();
        panel->moveStatus();
        view->place(6, 4);
        c.afterPlacing();
        EXPECT_EQ(view->pendingCount(), c.pending) << c.name;
    }
}

TEST(XYCrosspoints, ReadingStopsForAClosingWindowAStopOrAGridBuiltAgain) {
    using View = std::unique_ptr<frmXYCrosspoints>;
    struct Case {
        const char* name;
        std::function<void(SwitchingRig&, View&)> betweenTheSecondAndThird;
        Texts statuses;
    } cases[] = {
        {"the view closes",
         [](SwitchingRig& rig, View& v) { rig.closeView(v); },
         {"101", "102", "---", "---"}},
        {"Stop", [](SwitchingRig&, View& v) { v->stopReading(); }, {"101", "102", "---", "---"}},
        // The panel opens on a larger frame: the rows now stand for other outputs' statuses.
        {"the panel rebuilds the grid",
         [](SwitchingRig& rig, View&) {
             rig.openPanel({1, 16, 1, 6});
         },
         {"---", "---", "---", "---"}},
    };
    for (const Case& c : cases) {
        SwitchingRig rig;
        for (int o = 1; o <= 6; ++o)
            rig.route(o, 100 + o);
        const std::shared_ptr<RoutingState> state = rig.routing.routing();
        auto view = rig.openView({1, 16, 1, 4});
        rig.atBetweenCommands(2, [&] { c.betweenTheSecondAndThird(rig, view); });
        // Nothing of the view is touched after the click: a closed one is gone.
        frmXYCrosspoints* clicked = view.get();
        clicked->getStatus();
        Texts statuses;
        for (int row = 1; row <= 4; ++row)
            statuses.push_back(state->grid().text(kColStatus, row));
        EXPECT_EQ(statuses, c.statuses) << c.name;
        EXPECT_EQ(rig.channel.commands, (Texts{"SS 1", "SS 2"})) << c.name;
        EXPECT_FALSE(state->busy()) << c.name;
        if (view) {
            EXPECT_FALSE(view->reading()) << c.name;
        }
    }
}

TEST(XYCrosspoints, WhileOneWindowTalksToTheFrameTheOtherIsRefused) {
    SwitchingRig rig;
    for (int o = 1; o <= 4; ++o)
        rig.route(o, o);
    auto view = rig.openView({1, 16, 1, 4});
    auto panel = rig.openPanel({1, 16, 1, 4});
    panel->grdStatus().setText(kColScratch, 1, "9");
    std::size_t sentDuring = 0;
    rig.atBetweenCommands(2, [&] {
        EXPECT_TRUE(view->busy());
        const std::size_t before = rig.channel.commands.size();
        view->take();
        view->getStatus();
        sentDuring = rig.channel.commands.size() - before;
        // Scratch edits are no talk with the frame: they go through at once.
        view->place(8, 2);
        // The operator closes the panel in the middle of its Get Status.
        rig.closePanel(panel);
    });
    frmSwitch* clicked = panel.get();
    clicked->cmdGetStatus();
    EXPECT_EQ(sentDuring, 0U);
    EXPECT_EQ(panel, nullptr);
    // The view keeps the routing state the closed panel shared with it.
    EXPECT_EQ(view->routing().grid().text(kColScratch, 2), "8");
    EXPECT_EQ(view->routing().grid().text(kColStatus, 2), "2");
    EXPECT_FALSE(view->busy());
    rig.channel.commands.clear();
    rig.frame.betweenCommands = nullptr;
    view->take();
    EXPECT_EQ(rig.takeSwitches(), (Texts{"SW 1,9", "SW 2,8"}));
}

// What a window switches is in the shared routing state at once, route by route: the panel's
// Status column and the view's lit crosspoints show it, and nothing is left pending.
TEST(XYCrosspoints, RoutesSwitchedShowInBothWindowsAsTheyGo) {
    SwitchingRig rig;
    auto view = rig.openView({1, 16, 1, 4});
    auto panel = rig.openPanel({1, 16, 1, 4});
    SpreadGrid& grid = panel->grdStatus();
    grid.setText(kColScratch, 1, "7");
    grid.setText(kColScratch, 3, "9");
    grid.setChecked(kColSync2, 3, true);
    EXPECT_EQ(view->pendingCount(), 2);
    rig.atBetweenCommands(1, [&] {
        // The first route is shown before the second goes out.
        EXPECT_EQ(view->mark(7, 1), CrosspointMark::Routed);
        EXPECT_EQ(view->mark(9, 3), CrosspointMark::Pending);
    });
    panel->takeAll();
    EXPECT_EQ(rig.takeSwitches(), (Texts{"SW 1,7", "SW 3,9,1"}));
    EXPECT_EQ(grid.text(kColStatus, 1), "7");
    EXPECT_EQ(grid.text(kColStatus, 3), "9");
    // Marked as sent: nothing has read those outputs back yet.
    EXPECT_EQ(view->rowMarks(3), (Marks{9, std::nullopt, false, true}));
    EXPECT_EQ(grid.annotation(kColStatus, 3), "(sent)");
    EXPECT_EQ(view->tooltip(9, 3), "9 \u2192 3\nrouted (sent, not read back)");
    EXPECT_EQ(view->pendingCount(), 0);

    // A pattern too.
    rig.frame.betweenCommands = nullptr;
    panel->fields.startInput = "5";
    panel->allCall();
    for (int output = 1; output <= 4; ++output) {
        EXPECT_EQ(view->mark(5, output), CrosspointMark::Routed) << output;
        EXPECT_EQ(grid.text(kColStatus, output), "5") << output;
    }
    // The scratch routes differ from what the frame now has: they are pending again.
    EXPECT_EQ(view->pendingCount(), 2);

    // A read brings the outputs back: the mark goes.
    rig.frame.betweenCommands = nullptr;
    rig.route(3, 5);
    panel->cmdGetStatus();
    EXPECT_EQ(view->rowMarks(3), (Marks{5, 9, false, false}));
    EXPECT_EQ(grid.annotation(kColStatus, 3), "");
}

// What another window learnt of a route (the command line's typed switch, the output card
// window's reads) shows in the routing state at once: a switch marked as sent, a read plain.
TEST(XYCrosspoints, RoutesOtherWindowsLearntShowAtOnce) {
    SwitchingRig rig;
    auto view = rig.openView({1, 16, 1, 4});
    SpreadGrid& grid = view->routing().grid();
    std::vector<RouteNews> heard;
    const Subscription listening =
        rig.routing.watchRoutes([&heard](const RouteNews& news) { heard.push_back(news); });
    rig.routing.tell({2, "11", true});
    EXPECT_EQ(grid.text(kColStatus, 2), "11");
    EXPECT_EQ(view->rowMarks(2), (Marks{11, std::nullopt, false, true}));
    rig.routing.tell({2, "12", false});
    EXPECT_EQ(view->rowMarks(2), (Marks{12, std::nullopt, false, false}));
    rig.routing.tell({9, "1", true}); // no such row: nothing
    EXPECT_EQ(grid.text(kColStatus, 4), "---");
    // And what the view's own take sends reaches the other windows the same way.
    grid.setText(kColScratch, 1, "3");
    rig.route(1, 3);
    view->take();
    ASSERT_GE(heard.size(), 5U);
    EXPECT_EQ(heard[3].output, 1);
    EXPECT_EQ(heard[3].status, "3");
    EXPECT_TRUE(heard[3].sent);
    EXPECT_FALSE(heard[4].sent); // read back
}

TEST(XYCrosspoints, NamesShowBesideTheNumbersInTheHeadersTipsAndThePanelsGrid) {
    SwitchingRig rig;
    auto panel = rig.openPanel(kRange);
    auto view = rig.openView(kRange);
    SpreadGrid& grid = panel->grdStatus();
    grid.setText(kColStatus, 3, "5");
    grid.setText(kColScratch, 3, "7");
    EXPECT_EQ(view->inputLabel(5), "5");
    EXPECT_EQ(grid.annotation(kColOutput, 3), "");
    EXPECT_EQ(view->tooltip(5, 3), "5 \u2192 3\nrouted");

    int rowsChanged = 0;
    const Subscription watching =
        view->routing().watchRows([&](int first, int last) { rowsChanged += last - first + 1; });
    rig.routing.names().replaceAll(PortKind::Input, {{5, "CAM 5"}, {7, "VTR"}});
    rig.routing.names().replaceAll(PortKind::Output, {{3, "MON WALL 2"}});
    EXPECT_EQ(rowsChanged, 16); // every row shown again, twice
    EXPECT_EQ(grid.annotation(kColOutput, 3), "MON WALL 2");
    EXPECT_EQ(grid.annotation(kColStatus, 3), "CAM 5");
    EXPECT_EQ(grid.annotation(kColScratch, 3), "VTR");
    EXPECT_EQ(grid.annotation(kColSync2, 3), "");
    // The cell texts the panel reads, saves and takes stay the numbers.
    EXPECT_EQ(grid.text(kColOutput, 3), "3");
    EXPECT_EQ(grid.text(kColStatus, 3), "5");
    EXPECT_EQ(view->inputLabel(7), "7 VTR");
    EXPECT_EQ(view->outputLabel(3), "3 MON WALL 2");
    EXPECT_EQ(view->tooltip(5, 3), "5 CAM 5 \u2192 3 MON WALL 2\nrouted");
    view->toggleProtected(3);
    EXPECT_EQ(view->tooltip(7, 3),
              "7 VTR \u2192 3 MON WALL 2\nin the scratchpad, not taken\noutput protected");
    EXPECT_EQ(view->tooltip(1, 3), "1 \u2192 3 MON WALL 2\noutput protected");
}

} // namespace
} // namespace tessivar
