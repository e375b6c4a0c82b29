/*
 * Tests the switch panel: how its range comes from the card inventory, the grid and pattern
 * defaults it opens with, Get Status and the continual poll, takes and patterns, clear and undo,
 * scratchpad files, and what happens when the link fails. The Panel harness wires a lone frmSwitch
 * to fakes through DirectFrameCalls, so every call to the frame runs at once against scripted
 * replies. SwitchingRig is used where the shared routing state, protection, a crosspoint view or
 * closing a window matters. The betweenCommands hook lets a test act in the middle of a run,
 * between two commands to the frame.
 */
#include "switching/frmSwitch.h"

#include "commands/clsControllerCommands.h"
#include "common/TimeFormatter.h"
#include "monitor/FrameCalls.h"
#include "monitor/MonitorRig.h"
#include "monitor/clsCardInventory.h"
#include "support/Fakes.h"
#include "support/SwitchingRig.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tessivar {
namespace {

using testing::FakeClock;
using testing::FakeCommandChannel;
using testing::FakePrompt;
using testing::MemoryFileSystem;
using testing::SwitchingRig;
using Texts = std::vector<std::string>;
using Progress = std::vector<std::pair<int, int>>;

// The window system as the panel sees it: progress recorded, later steps run by the test.
using FakeHost = testing::ScriptedHost;

// Which rows are on screen.
struct VisibleRows : SpreadGrid::IView {
    // The change notifications are ignored; only isRowVisible matters, because the continual
    // status poll asks it which rows to read.
    void shapeChanged() override {}
    void cellsChanged(int, int, int, int) override {}
    void headersChanged() override {}
    void selectionChanged() override {}
    void shownChanged(bool) override {}
    // A row is on screen when it lies between first and last, inclusive. The defaults 1 and 0 form
    // an empty range, so a fresh VisibleRows shows no row at all, which the no-row-on-screen test
    // relies on.
    bool isRowVisible(int row) const override { return row >= first && row <= last; }
    int first = 1;
    int last = 0;
};

// Builds the whole exchange the frame sends back for one output: the echoed command, the output
// line with its input field, and the prompt. For example, statusReply(2, "9") gives "SS
// 2\r\nOutput 2 Input: 9\r\n>". A reply without the "Input:" field is written out by hand where a
// test needs one.
std::string statusReply(int output, const std::string& input) {
    return "SS " + std::to_string(output) + "\r\nOutput " + std::to_string(output) +
           " Input: " + input + "\r\n>";
}

// A panel on its own (no console routing: nothing protected), its calls to the frame run at
// once against a scripted controller.
struct Panel {
    // Opens at once, so each test starts with a grid of one row per output. The default range is
    // 16 inputs and 32 outputs.
    explicit Panel(MatrixRange range = {1, 16, 1, 32}) { panel.open(range); }
    // The SW commands sent, in order.
    Texts switches() const {
        Texts sent;
        // rfind at position 0 is a prefix test. It drops the "SS n" reads, so tests can compare
        // only the switches.
        for (const std::string& c : channel.commands)
            if (c.rfind("SW ", 0) == 0)
                sent.push_back(c);
        return sent;
    }
    // Grid rows count from 1, up to maxRows, so element i of the result holds row i + 1.
    Texts column(int col) const {
        Texts texts;
        for (int row = 1; row <= panel.grdStatus().maxRows(); ++row)
            texts.push_back(panel.grdStatus().text(col, row));
        return texts;
    }
    // Scripts output o to report input o + 100; for example, reading output 3 shows "103". This
    // makes every read distinguishable from a scratch value.
    void routeAll(int outputs) {
        for (int o = 1; o <= outputs; ++o)
            channel.replies["SS " + std::to_string(o)] = statusReply(o, std::to_string(o + 100));
    }

    FakeCommandChannel channel;
    // The members are built in declaration order: the channel first, then the command layer over
    // it, and the calls that use both.
    clsControllerCommands commands{channel};
    FakePrompt prompt;
    MemoryFileSystem files;
    FakeClock clock;
    FixedTimeFormatter formatter;
    FakeHost host;
    clsCardInventory inventory;
    DirectFrameCalls calls{commands, inventory, channel};
    // panel is declared last because it is built from references to the fakes above. Moving it
    // higher would hand it members that are not yet constructed.
    frmSwitch panel{{calls, prompt, files, clock, formatter, host}};
};

// Runs action the nth time a call of the panel asks whether to go on (n counts from 1).
void atBetweenCommands(DirectFrameCalls& calls, int n, std::function<void()> action) {
    // The count lives in the mutable lambda, so each hook counts on its own. Assigning a new hook
    // restarts the count. Calls after the nth do nothing, so the action runs exactly once.
    calls.betweenCommands = [n, action = std::move(action), seen = 0]() mutable {
        if (++seen == n)
            action();
    };
}

// For example, sends({{9, 12}}, ",1") gives {"SW 9,12,1"}. This is the same text frmSwitch sends
// for a route that has its sync mark.
Texts sends(const std::vector<std::pair<int, int>>& routes, const std::string& suffix = "") {
    Texts texts;
    for (auto [output, input] : routes)
        texts.push_back("SW " + std::to_string(output) + "," + std::to_string(input) + suffix);
    return texts;
}

// --- Opening ---

TEST(SwitchPanel, RangeCountsSixteenPerInputAndOutputCardAndAtLeastOne) {
    struct Case {
        int inputCards, outputCards;
        MatrixRange expected;
    } cases[] = {
        {8, 12, {1, 128, 1, 192}},
        {0, 0, {1, 1, 1, 1}},
        {1, 2, {1, 16, 1, 32}},
    };
    // Each case starts a fresh MonitorRig with only the card counts set, and reads the range from
    // its inventory.
    for (const Case& c : cases) {
        testing::MonitorRig rig;
        rig.start({c.inputCards, c.outputCards, 0, 0, 0});
        // Every card adds 16 ports: 8 input cards and 12 output cards give inputs 1-128 and
        // outputs 1-192. With no cards at all, the range is still 1-1 on both sides.
        EXPECT_EQ(matrixRangeOf(rig.inventory), c.expected) << c.inputCards << "x" << c.outputCards;
    }
}

// The block size defaults to the number of outputs, 192 here, so an All Call with the defaults
// covers the whole frame.
TEST(SwitchPanel, OpeningBuildsTheGridLabelsAndPatternDefaults) {
    Panel p({1, 128, 1, 192});
    EXPECT_EQ(p.panel.grdStatus().maxRows(), 192);
    EXPECT_EQ(p.panel.grdStatus().text(kColOutput, 192), "192");
    // Labels 0 to 3 are, in order, the first input, the last input, the first output and the last
    // output.
    EXPECT_EQ(p.panel.rangeLabel(0), "First Input: 1");
    EXPECT_EQ(p.panel.rangeLabel(1), "Last Input: 128");
    EXPECT_EQ(p.panel.rangeLabel(2), "First Output: 1");
    EXPECT_EQ(p.panel.rangeLabel(3), "Last Output: 192");
    EXPECT_EQ(p.panel.fields.startInput, "1");
    EXPECT_EQ(p.panel.fields.startOutput, "1");
    EXPECT_EQ(p.panel.fields.blockSize, "192");
    EXPECT_EQ(p.panel.fields.stepSize, "1");
    EXPECT_TRUE(p.panel.fields.diagonalWrap);
    EXPECT_FALSE(p.panel.fields.useSynch2);
    EXPECT_FALSE(p.panel.fields.getStatusAfter);
}

// --- Get Status ---

TEST(SwitchPanel, GetStatusReadsEveryOutputRetryingOnceAndShowsProgress) {
    Panel p({1, 16, 1, 4});
    p.channel.replies["SS 1"] = statusReply(1, "5");
    // The answers are used in order: an empty first reply makes the panel ask again, and the retry
    // returns the route.
    p.channel.replySequences["SS 2"] = {"", statusReply(2, "9")}; // answers on the retry
    // Both tries lack the input field, so output 3 shows "---" after its retry.
    p.channel.replies["SS 3"] = "SS 3\r\nOutput 3\r\n>";          // never an input field
    // Input 0 is treated like no answer. It is asked again, and since it answers 0 again, it shows
    // "---".
    p.channel.replies["SS 4"] = statusReply(4, "0");
    int between = 0;
    // The hook fires between outputs, so it runs 3 times for 4 outputs. Each time, the row just
    // read already has text, and the panel still reports it is refreshing.
    p.calls.betweenCommands = [&] {
        ++between;
        // Each output is in the grid before the next one is read.
        EXPECT_NE(p.panel.grdStatus().text(kColStatus, between), "") << between;
        EXPECT_TRUE(p.panel.refreshing());
    };
    p.panel.cmdGetStatus();
    EXPECT_EQ(p.column(kColStatus), (Texts{"5", "9", "---", "---"}));
    // At most one retry per output: output 1 answered first time, and every other output was asked
    // twice.
    EXPECT_EQ(p.channel.commands, (Texts{"SS 1", "SS 2", "SS 2", "SS 3", "SS 3", "SS 4", "SS 4"}));
    EXPECT_EQ(between, 3); // between the outputs
    // Progress is reported as (done, total) after each output, and {0, 0} clears it when the read
    // ends.
    EXPECT_EQ(p.host.progress, (Progress{{1, 4}, {2, 4}, {3, 4}, {4, 4}, {0, 0}}));
    EXPECT_FALSE(p.panel.busy());
    EXPECT_FALSE(p.panel.refreshing());
}

TEST(SwitchPanel, WhileGetStatusRunsTheFrameOperationsAreRefusedAndTheGridOnesRun) {
    struct Case {
        const char* name;
        std::function<void(frmSwitch&)> action;
        // true for every action: the second half of the loop proves that each one does reach the
        // frame when the panel is idle.
        bool sendsSomething; // when the panel is idle
    } cases[] = {
        {"Get Status", [](frmSwitch& s) { s.cmdGetStatus(); }, true},
        {"Take All", [](frmSwitch& s) { s.takeAll(); }, true},
        {"Take Selected", [](frmSwitch& s) { s.takeSelected(); }, true},
        {"All Call", [](frmSwitch& s) { s.allCall(); }, true},
        {"Diagonal", [](frmSwitch& s) { s.diagonal(); }, true},
        {"All Call Inc", [](frmSwitch& s) { s.allCallInc(); }, true},
        {"Diagonal Dec", [](frmSwitch& s) { s.diagonalDec(); }, true},
    };
    for (const Case& c : cases) {
        Panel p({1, 16, 1, 4});
        p.routeAll(4);
        // A scratch route on the active cell gives Take Selected a row even without a selection,
        // so an idle Take Selected has something to send.
        p.panel.grdStatus().setText(kColScratch, 1, "3");
        p.panel.grdStatus().setActiveCell(kColScratch, 1);
        std::size_t sentInside = 0;
        // Fires after the second read (SS 2), while the panel still holds the busy flag.
        atBetweenCommands(p.calls, 2, [&] {
            EXPECT_TRUE(p.panel.busy());
            const std::size_t before = p.channel.commands.size();
            c.action(p.panel);
            sentInside = p.channel.commands.size() - before;
            // Grid operations act at once.
            p.panel.moveStatus();
            p.panel.clearScratch();
        });
        p.panel.cmdGetStatus();
        EXPECT_EQ(sentInside, 0U) << c.name;
        EXPECT_EQ(p.panel.grdStatus().text(kColScratch, 1), "") << c.name;
        // Only SS 1 to SS 4 went out, each answered first time; nothing came from the refused
        // action.
        EXPECT_EQ(p.channel.commands.size(), 4U) << c.name;
        EXPECT_FALSE(p.panel.busy()) << c.name;

        // The same action on an idle panel does reach the frame.
        p.calls.betweenCommands = nullptr;
        p.panel.grdStatus().setText(kColScratch, 1, "3");
        const std::size_t before = p.channel.commands.size();
        c.action(p.panel);
        EXPECT_EQ(p.channel.commands.size() > before, c.sendsSomething) << c.name;
    }
}

TEST(SwitchPanel, ClosingOrStoppingDuringGetStatusEndsItAtOnceAndFreesTheFlag) {
    for (bool closing : {true, false}) {
        SwitchingRig rig;
        for (int o = 1; o <= 8; ++o)
            rig.route(o, 100 + o);
        // The routing state outlives a closed panel while the test holds it.
        const std::shared_ptr<RoutingState> state = rig.routing.routing();
        auto panel = rig.openPanel({1, 16, 1, 8});
        // Fires after SS 3. Closing the window and pressing Stop must both end the read before SS
        // 4.
        rig.atBetweenCommands(3, [&] {
            if (closing)
                rig.closePanel(panel);
            else
                panel->stopRefresh();
        });
        // Nothing of the panel is touched after the click: a closed one is gone.
        frmSwitch* clicked = panel.get();
        clicked->cmdGetStatus();
        EXPECT_EQ(rig.channel.commands, (Texts{"SS 1", "SS 2", "SS 3"})) << closing;
        Texts statuses;
        for (int row = 1; row <= 8; ++row)
            statuses.push_back(state->grid().text(kColStatus, row));
        // Rows 1-3 were read before the stop; rows 4-8 keep their unread "---".
        EXPECT_EQ(statuses, (Texts{"101", "102", "103", "---", "---", "---", "---", "---"}))
            << closing;
        EXPECT_FALSE(state->busy()) << closing;
        EXPECT_EQ(panel == nullptr, closing);
        if (!closing) {
            EXPECT_FALSE(panel->refreshing());
            // Stopping also clears the progress display, with a final {0, 0}.
            EXPECT_EQ(rig.panelHost.progress.back(), (std::pair<int, int>{0, 0}));
        }
    }
}

// --- Get Status After ---

TEST(SwitchPanel, GetStatusAfterReadsThreeHundredMillisecondsLaterHoldingTheFlag) {
    SwitchingRig rig;
    for (int o = 1; o <= 4; ++o)
        rig.route(o, 100 + o);
    const std::shared_ptr<RoutingState> state = rig.routing.routing();
    auto panel = rig.openPanel({1, 16, 1, 4});
    // With a block size of 2, All Call switches outputs 1 and 2 to the default start input 1.
    panel->fields.getStatusAfter = true;
    panel->fields.blockSize = "2";
    panel->allCall();
    EXPECT_EQ(rig.channel.commands, (Texts{"SW 1,1", "SW 2,1"}));
    // Exactly one step is put off, for 300 ms. The read happens only when the host runs it.
    ASSERT_EQ(rig.panelHost.delays, (std::vector<int>{300}));
    // Meanwhile the panel holds the flag: the crosspoint view is refused.
    EXPECT_TRUE(state->busy());
    auto view = rig.openView({1, 16, 1, 4});
    view->getStatus();
    EXPECT_EQ(rig.channel.commands.size(), 2U);
    rig.panelHost.runLaterSteps();
    // The delayed read covers every output of the range, not only the two that were switched.
    EXPECT_EQ(rig.channel.commands, (Texts{"SW 1,1", "SW 2,1", "SS 1", "SS 2", "SS 3", "SS 4"}));
    EXPECT_EQ(state->grid().text(kColStatus, 4), "104");
    EXPECT_FALSE(state->busy());

    // Nothing sent: the status is read all the same.
    SwitchingRig other;
    other.route(1, 101);
    other.route(2, 102);
    auto q = other.openPanel({1, 16, 1, 2});
    q->fields.getStatusAfter = true;
    // Start input 0 makes All Call send nothing. The read after it is still scheduled, as the
    // second half of the test checks.
    q->fields.startInput = "0";
    q->allCall();
    EXPECT_TRUE(other.channel.commands.empty());
    other.panelHost.runLaterSteps();
    EXPECT_EQ(other.channel.commands, (Texts{"SS 1", "SS 2"}));
    EXPECT_EQ(q->grdStatus().text(kColStatus, 2), "102");
}

TEST(SwitchPanel, ClosingDuringTheWaitOfGetStatusAfterSkipsTheRefresh) {
    SwitchingRig rig;
    for (int o = 1; o <= 4; ++o)
        rig.route(o, 100 + o);
    const std::shared_ptr<RoutingState> state = rig.routing.routing();
    auto panel = rig.openPanel({1, 16, 1, 4});
    panel->fields.getStatusAfter = true;
    panel->fields.blockSize = "2";
    panel->allCall();
    // One delayed step is queued when the window closes.
    ASSERT_EQ(rig.panelHost.later.size(), 1U);
    rig.closePanel(panel);
    // Closing frees the flag at once; it does not wait for the delayed step.
    EXPECT_FALSE(state->busy());
    // The step comes due after all (a timer that outlived the window): it reads nothing.
    rig.panelHost.runLaterSteps();
    EXPECT_EQ(rig.channel.commands, (Texts{"SW 1,1", "SW 2,1"}));
}

// --- Continual status ---

TEST(SwitchPanel, ContinualStatusReadsTheRowsOnScreenOnlyAndWraps) {
    Panel p({1, 16, 1, 10});
    p.routeAll(10);
    VisibleRows view;
    // Only outputs 8-10 are on screen.
    view.first = 8;
    view.last = 10;
    p.panel.grdStatus().setView(&view);
    // continualStatus is still false, so a tick sends nothing.
    p.panel.statusTick(); // unchecked: nothing
    EXPECT_TRUE(p.channel.commands.empty());
    p.panel.continualStatus = true;
    for (int i = 0; i < 4; ++i)
        p.panel.statusTick();
    // Each tick reads one visible output and cycles 8, 9, 10, then back to 8.
    EXPECT_EQ(p.channel.commands, (Texts{"SS 8", "SS 9", "SS 10", "SS 8"}));
    EXPECT_EQ(p.panel.grdStatus().text(kColStatus, 9), "109");
    // The operator scrolls to the top: the poll follows, wrapping past the last output.
    view.first = 1;
    view.last = 2;
    p.channel.commands.clear();
    for (int i = 0; i < 3; ++i)
        p.panel.statusTick();
    EXPECT_EQ(p.channel.commands, (Texts{"SS 1", "SS 2", "SS 1"}));
    // Detaches the stack-local VisibleRows before it goes out of scope, so the grid is not left
    // pointing at it.
    p.panel.grdStatus().setView(nullptr);
}

TEST(SwitchPanel, ContinualStatusWithNoRowOnScreenSkipsTheTick) {
    Panel p({1, 16, 1, 10});
    VisibleRows view; // nothing visible
    p.panel.grdStatus().setView(&view);
    p.panel.continualStatus = true;
    // With no row visible, each tick is skipped without sending anything.
    p.panel.statusTick();
    p.panel.statusTick();
    EXPECT_TRUE(p.channel.commands.empty());
    p.panel.grdStatus().setView(nullptr);
}

// The poll retries once after an empty reply or input 0. Two empty replies show "0" here, unlike
// Get Status; a negative input shows "---"; and a retry that brings a real input shows that input.
TEST(SwitchPanel, ContinualStatusShowsZeroForAnOutputWithoutAnInputField) {
    struct Case {
        Texts replies;
        const char* shown;
        std::size_t commands;
    } cases[] = {
        {{statusReply(1, "7")}, "7", 1},
        {{"", ""}, "0", 2},
        {{"", statusReply(1, "-1")}, "---", 2},
        {{statusReply(1, "0"), statusReply(1, "4")}, "4", 2},
    };
    for (const Case& c : cases) {
        Panel p({1, 16, 1, 1});
        p.channel.replySequences["SS 1"] = {c.replies.begin(), c.replies.end()};
        p.panel.continualStatus = true;
        p.panel.statusTick();
        EXPECT_EQ(p.panel.grdStatus().text(kColStatus, 1), c.shown);
        EXPECT_EQ(p.channel.commands.size(), c.commands);
    }
}

// --- Takes ---

TEST(SwitchPanel, TakeAllSendsPositiveScratchValuesThatFitWithTheirSyncMark) {
    Panel p({1, 16, 1, 10});
    // 70000 would be 4464 after a 16-bit wrap.
    const char* scratch[] = {"5", "", "---", "abc", "0", "-3", "70000", "7.5", "12", "32768"};
    for (int row = 1; row <= 10; ++row)
        p.panel.grdStatus().setText(kColScratch, row, scratch[row - 1]);
    p.panel.grdStatus().setChecked(kColSync2, 9, true);
    p.panel.takeAll();
    // Row 1's "5" goes out. Row 8's "7.5" goes out as 8. Row 9's "12" gets ",1" from its sync
    // mark. Empty text, "---", non-numbers, 0, negatives, 70000 and 32768 are skipped.
    EXPECT_EQ(p.switches(), (Texts{"SW 1,5", "SW 8,8", "SW 9,12,1"}));

    Panel empty({1, 16, 1, 9});
    // With an empty scratchpad, Take All sends no command at all.
    empty.panel.takeAll();
    EXPECT_TRUE(empty.channel.commands.empty());
}

// The scratch value of row r is r, so each expected switch is "SW r,r". A block lists first
// column, first row, last column, last row. -1 in the column fields selects whole rows, and -1 in
// the row fields selects a whole column. That takes every row, and only after a Yes. With no
// selection, the active cell's row is taken; an active cell of 0,0 takes nothing.
TEST(SwitchPanel, TakeSelectedTakesTheRowsOfTheSelection) {
    struct Case {
        const char* name;
        std::vector<GridBlock> blocks;
        int activeCol, activeRow;
        Texts expected;
        std::deque<PromptAnswer> answers;
    } cases[] = {
        {"block", {{3, 2, 3, 3}}, 1, 1, {"SW 2,2", "SW 3,3"}, {}},
        {"block over the Output column", {{1, 4, 1, 4}}, 1, 1, {"SW 4,4"}, {}},
        {"whole rows", {{-1, 5, -1, 6}}, 1, 1, {"SW 5,5", "SW 6,6"}, {}},
        {"whole column is every row",
         {{3, -1, 3, -1}},
         1,
         1,
         {"SW 1,1", "SW 2,2", "SW 3,3", "SW 4,4", "SW 5,5", "SW 6,6"},
         {PromptAnswer::Yes}},
        {"active cell only", {}, 3, 5, {"SW 5,5"}, {}},
        {"nothing", {}, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        Panel p({1, 16, 1, 6});
        for (int row = 1; row <= 6; ++row)
            p.panel.grdStatus().setText(kColScratch, row, std::to_string(row));
        p.panel.grdStatus().setSelection(c.blocks);
        p.panel.grdStatus().setActiveCell(c.activeCol, c.activeRow);
        p.prompt.answers = c.answers;
        p.panel.takeSelected();
        EXPECT_EQ(p.switches(), c.expected) << c.name;
    }
}

// A click on a column's header selects every output of the live frame: Take Selected and
// Protect ask first, naming how many, and No changes nothing.
TEST(SwitchPanel, AWholeColumnIsTakenOrProtectedOnlyAfterTheOperatorSaysYes) {
    // Each case starts with scratch routes on outputs 1, 2 and 4 and the whole Scratch column
    // selected. The question counts only the routes that would go out, while Protect counts every
    // output.
    struct Case {
        const char* name;
        std::function<void(frmSwitch&)> act;
        std::function<void(SwitchingRig&)> before;
        PromptAnswer answer;
        const char* question; // nullptr: none
        Texts sent;
        std::set<std::int16_t> protectedAfter;
    } cases[] = {
        {"take, no",
         [](frmSwitch& p) { p.takeSelected(); },
         [](SwitchingRig&) {},
         PromptAnswer::No,
         "Take all 3 outputs?",
         {},
         {}},
        {"take, yes",
         [](frmSwitch& p) { p.takeSelected(); },
         [](SwitchingRig&) {},
         PromptAnswer::Yes,
         "Take all 3 outputs?",
         {"SW 1,7", "SW 2,8", "SW 4,9"},
         {}},
        {"take of protected outputs counts the routes that would go",
         [](frmSwitch& p) { p.takeSelected(); },
         [](SwitchingRig& rig) { rig.routing.protection().setProtected({2}, true); },
         PromptAnswer::Yes,
         "Take all 2 outputs?",
         {"SW 1,7", "SW 4,9"},
         {2}},
        {"take with no route to send",
         [](frmSwitch& p) {
             // With the scratch emptied, there is nothing to take, so no question is asked and
             // nothing is sent.
             p.grdStatus().clearRange(kColScratch, 1, kColScratch, 4);
             p.takeSelected();
         },
         [](SwitchingRig&) {},
         PromptAnswer::Yes,
         nullptr,
         {},
         {}},
        {"protect, no",
         [](frmSwitch& p) { p.toggleProtectSelected(); },
         [](SwitchingRig&) {},
         PromptAnswer::No,
         "Protect all 4 outputs?",
         {},
         {}},
        {"protect, yes",
         [](frmSwitch& p) { p.toggleProtectSelected(); },
         [](SwitchingRig&) {},
         PromptAnswer::Yes,
         "Protect all 4 outputs?",
         {},
         {1, 2, 3, 4}},
        {"unprotect, no",
         [](frmSwitch& p) { p.toggleProtectSelected(); },
         [](SwitchingRig& rig) {
             rig.routing.protection().setProtected({1, 2, 3, 4}, true);
         },
         PromptAnswer::No,
         "Unprotect all 4 outputs?",
         {},
         {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SwitchingRig rig;
        c.before(rig);
        auto panel = rig.openPanel({1, 16, 1, 4});
        SpreadGrid& grid = panel->grdStatus();
        grid.setText(kColScratch, 1, "7");
        grid.setText(kColScratch, 2, "8");
        grid.setText(kColScratch, 4, "9");
        // A whole-column selection: -1 in both row fields.
        grid.setSelection({{kColScratch, -1, kColScratch, -1}});
        rig.prompt.answers = {c.answer};
        c.act(*panel);
        if (c.question) {
            ASSERT_FALSE(rig.prompt.boxes.empty()) << c.name;
            EXPECT_EQ(rig.prompt.boxes[0].message, c.question) << c.name;
            EXPECT_EQ(rig.prompt.boxes[0].buttons, PromptButtons::YesNo) << c.name;
            // No is the default answer, so pressing Enter changes nothing.
            EXPECT_EQ(rig.prompt.boxes[0].byDefault, PromptAnswer::No) << c.name;
        } else {
            EXPECT_TRUE(rig.prompt.boxes.empty()) << c.name;
        }
        EXPECT_EQ(rig.takeSwitches(), c.sent) << c.name;
        // Protection that was set before a take stays as it was; a Yes to Protect sets all four
        // outputs.
        EXPECT_EQ(rig.routing.protection().outputs(), c.protectedAfter) << c.name;
    }
}

// Clear All and Clear Selected throw away the operator's routes at a click: the last clear
// that emptied anything comes back once, over whatever was typed into those cells since.
TEST(SwitchPanel, TheLastClearThatEmptiedRoutesCanBeUndoneOnce) {
    struct Case {
        const char* name;
        std::function<void(frmSwitch&)> clear;
        Texts scratchAfterClear;
        Texts scratchAfterUndo;
        Texts syncAfterUndo;
    } cases[] = {
        {"Clear All",
         [](frmSwitch& p) { p.clearScratch(); },
         {"", "", "", ""},
         {"5", "", "7", "8"},
         {"0", "1", "0", "0"}},
        {"Clear Selected",
         [](frmSwitch& p) {
             // Clears columns 3-4 of rows 3-4, which empties the scratch routes of outputs 3 and 4
             // but not output 1's.
             p.grdStatus().setSelection({{3, 3, 4, 4}});
             p.clearSelected();
         },
         {"5", "", "", ""},
         {"5", "", "7", "8"},
         {"0", "1", "0", "0"}},
        {"Clear Selected of empty cells leaves the earlier clear to undo",
         [](frmSwitch& p) {
             // The second Clear Selected empties nothing, so it must not replace the first clear
             // as the one to undo.
             p.grdStatus().setSelection({{3, 1, 3, 1}});
             p.clearSelected();
             p.grdStatus().setSelection({{3, 1, 3, 1}});
             p.clearSelected();
         },
         {"", "", "7", "8"},
         {"5", "", "7", "8"},
         {"0", "1", "0", "0"}},
    };
    for (const Case& c : cases) {
        Panel p({1, 16, 1, 4});
        SpreadGrid& grid = p.panel.grdStatus();
        // A fresh panel has nothing to undo.
        EXPECT_FALSE(p.panel.canUndoClear()) << c.name;
        grid.setText(kColScratch, 1, "5");
        grid.setText(kColScratch, 3, "7");
        grid.setText(kColScratch, 4, "8");
        // The row 2 sync mark shows that undo restores the sync column along with the scratch
        // texts.
        grid.setChecked(kColSync2, 2, true);
        c.clear(p.panel);
        EXPECT_EQ(p.column(kColScratch), c.scratchAfterClear) << c.name;
        EXPECT_TRUE(p.panel.canUndoClear()) << c.name;
        p.panel.undoClear();
        EXPECT_EQ(p.column(kColScratch), c.scratchAfterUndo) << c.name;
        EXPECT_EQ(p.column(kColSync2), c.syncAfterUndo) << c.name;
        // Once only.
        EXPECT_FALSE(p.panel.canUndoClear()) << c.name;
        // Undo works once: the second undo must not write over the "9" typed after the first.
        grid.setText(kColScratch, 1, "9");
        p.panel.undoClear();
        EXPECT_EQ(grid.text(kColScratch, 1), "9") << c.name;
    }

    // Clearing an empty scratchpad loses nothing and leaves nothing to undo; a grid built
    // again has other rows, and nothing of the old one comes back into it.
    Panel p({1, 16, 1, 4});
    // Clearing an empty scratchpad records nothing, so there is still nothing to undo.
    p.panel.clearScratch();
    EXPECT_FALSE(p.panel.canUndoClear());
    p.panel.grdStatus().setText(kColScratch, 2, "6");
    p.panel.clearScratch();
    // Building the grid again drops the clear that emptied row 2, so the undo after it restores
    // nothing.
    p.panel.loadMtxRegistry({1, 16, 1, 4});
    EXPECT_FALSE(p.panel.canUndoClear());
    p.panel.undoClear();
    EXPECT_EQ(p.panel.grdStatus().text(kColScratch, 2), "");
}

// A take, a pattern or the crosspoint view's take ends at the first switch that is not
// answered. The operator is told in one box what was switched and what was not; the Status
// column shows what was switched; nothing more goes out, then or later.
TEST(SwitchPanel, ARunEndsAtTheFirstSwitchNotAnsweredAndTheOperatorIsToldWhatWasTaken) {
    using Outcome = ICommandChannel::Outcome;
    // The text of the third switch's failure when the frame stays silent. Used with the Taken and
    // Not taken lists that follow it.
    const std::string silentAt3 = "The frame did not answer the switch of output 3, so its route "
                                  "is not known; nothing after it was sent.";
    const std::string noLinkAt3 = "The switch of output 3 could not be sent: the link to the "
                                  "frame is down.";
    struct Case {
        const char* name;
        Outcome failure;
        bool protectFive;
        std::function<void(frmSwitch&, SwitchingRig&)> start;
        Texts sent;
        std::string told;
        Texts statuses;
    } cases[] = {
        {"Take All, unanswered",
         Outcome::Silent,
         false,
         [](frmSwitch& p, SwitchingRig&) { p.takeAll(); },
         {"SW 1,11", "SW 2,12", "SW 3,13"},
         silentAt3 + "\rTaken: 1-2\rNot taken: 4-6",
         {"11", "12", "---", "---", "---", "---"}},
        {"Take Selected, no link",
         Outcome::NotSent,
         false,
         [](frmSwitch& p, SwitchingRig&) {
             p.grdStatus().setSelection({{kColScratch, 1, kColScratch, 4}});
             p.takeSelected();
         },
         {"SW 1,11", "SW 2,12"},
         noLinkAt3 + "\rTaken: 1-2\rNot taken: 3-4",
         {"11", "12", "---", "---", "---", "---"}},
        // Get Status After does not follow a run that failed.
        {"All Call, unanswered",
         Outcome::Silent,
         false,
         [](frmSwitch& p, SwitchingRig&) {
             p.fields.startInput = "7";
             p.fields.getStatusAfter = true;
             p.allCall();
         },
         {"SW 1,7", "SW 2,7", "SW 3,7"},
         silentAt3 + "\rTaken: 1-2\rNot taken: 4-6",
         {"7", "7", "---", "---", "---", "---"}},
        {"Diagonal beside a protected output, no link",
         Outcome::NotSent,
         true,
         [](frmSwitch& p, SwitchingRig&) { p.diagonal(); },
         {"SW 1,1", "SW 2,2"},
         noLinkAt3 + "\rTaken: 1-2\rNot taken: 3-4, 6\rProtected outputs were not switched:\r5",
         {"1", "2", "---", "---", "---", "---"}},
        // Nothing is read back after a take that failed.
        {"the crosspoint view's Take, unanswered",
         Outcome::Silent,
         false,
         [](frmSwitch&, SwitchingRig& rig) {
             rig.openView({1, 16, 1, 6})->take();
         },
         {"SW 1,11", "SW 2,12", "SW 3,13"},
         silentAt3 + "\rTaken: 1-2\rNot taken: 4-6",
         {"11", "12", "---", "---", "---", "---"}},
    };
    for (const Case& c : cases) {
        SwitchingRig rig;
        if (c.protectFive)
            rig.routing.protection().setProtected({5}, true);
        auto panel = rig.openPanel({1, 16, 1, 6});
        for (int row = 1; row <= 6; ++row)
            panel->grdStatus().setText(kColScratch, row, std::to_string(row + 10));
        // From the third command on, the channel fails, so output 3's switch is the first one
        // unanswered or unsent.
        rig.atBetweenCommands(2, [&] { rig.channel.failing = c.failure; });
        c.start(*panel, rig);
        // A silent failure shows SW 3 as sent; a NotSent failure stops at SW 2.
        EXPECT_EQ(rig.channel.commands, c.sent) << c.name;
        ASSERT_EQ(rig.prompt.boxes.size(), 1U) << c.name;
        // Lines are separated by "\r". A silent output 3 appears in neither list, because its
        // route is unknown. An unsent output 3 is counted as not taken, and protected output 5 is
        // listed on its own line.
        EXPECT_EQ(rig.prompt.boxes[0].message, c.told) << c.name;
        EXPECT_EQ(rig.prompt.boxes[0].title, kRunFailedTitle) << c.name;
        EXPECT_EQ(rig.prompt.boxes[0].icon, PromptIcon::Exclamation) << c.name;
        Texts statuses;
        for (int row = 1; row <= 6; ++row)
            statuses.push_back(panel->grdStatus().text(kColStatus, row));
        // Only outputs 1 and 2 show their new routes; output 3 keeps "---" whether the failure was
        // silent or a failed send.
        EXPECT_EQ(statuses, c.statuses) << c.name;
        EXPECT_FALSE(panel->busy()) << c.name;
        // The link is back: nothing that was left is sent behind the operator's back.
        rig.channel.failing = Outcome::Answered;
        rig.panelHost.runLaterSteps();
        rig.viewHost.runLaterSteps();
        EXPECT_EQ(rig.channel.commands, c.sent) << c.name;
        EXPECT_TRUE(rig.panelHost.delays.empty()) << c.name;
    }
}

TEST(SwitchPanel, StopEndsATakeAfterTheRouteItIsAtAndNothingFollows) {
    SwitchingRig rig;
    auto panel = rig.openPanel({1, 16, 1, 5});
    for (int row = 1; row <= 5; ++row)
        panel->grdStatus().setText(kColScratch, row, std::to_string(row + 10));
    panel->fields.getStatusAfter = true;
    // Stop is pressed after SW 2, while the take is still running.
    rig.atBetweenCommands(2, [&] {
        EXPECT_TRUE(panel->refreshing());
        panel->stopRefresh();
    });
    panel->takeAll();
    EXPECT_EQ(rig.takeSwitches(), (Texts{"SW 1,11", "SW 2,12"}));
    EXPECT_EQ(panel->grdStatus().text(kColStatus, 2), "12");
    EXPECT_EQ(panel->grdStatus().text(kColStatus, 3), "---");
    // Progress counts two of five before it is cleared.
    EXPECT_EQ(rig.panelHost.progress, (Progress{{1, 5}, {2, 5}, {0, 0}}));
    // The operator stopped it: no box, and the flag is free at once.
    EXPECT_TRUE(rig.prompt.boxes.empty());
    EXPECT_FALSE(panel->busy());
    EXPECT_FALSE(panel->refreshing());

    // A pattern stopped is not read back by Get Status After either.
    rig.atBetweenCommands(1, [&] { panel->stopRefresh(); });
    panel->allCall();
    EXPECT_EQ(rig.takeSwitches(), (Texts{"SW 1,1"}));
    EXPECT_TRUE(rig.panelHost.delays.empty());
    EXPECT_FALSE(panel->busy());
}

// --- Patterns, on a frame of 16 inputs and 32 outputs ---

struct PatternCase {
    const char* name;
    const char* startInput;
    const char* startOutput;
    const char* blockSize;
    bool diagonal;
    bool wrap;
    std::vector<std::pair<int, int>> expected;
};

// Builds the routes of a diagonal: consecutive outputs get consecutive inputs, starting at
// firstInput. When wrapAfter is positive, the input goes back to 1 after it passes wrapAfter. For
// example, sequence(1, 32, 1, 16) routes outputs 1-16 and 17-32 both to inputs 1-16.
std::vector<std::pair<int, int>> sequence(int firstOutput, int lastOutput, int firstInput,
                                          int wrapAfter = 0) {
    std::vector<std::pair<int, int>> routes;
    int input = firstInput;
    for (int o = firstOutput; o <= lastOutput; ++o) {
        routes.emplace_back(o, input);
        if (wrapAfter > 0 && ++input > wrapAfter)
            input = 1;
    }
    return routes;
}

TEST(SwitchPanel, AllCallAndDiagonalSendTheirBlock) {
    auto constantInput = [](int first, int last, int input) {
        std::vector<std::pair<int, int>> r;
        for (int o = first; o <= last; ++o)
            r.emplace_back(o, input);
        return r;
    };
    std::vector<std::pair<int, int>> noWrap;
    // Without wrap, a diagonal from input 10 over 10 outputs goes on to inputs 17-19, past the
    // last of the frame's 16.
    for (int o = 1; o <= 10; ++o)
        noWrap.emplace_back(o, o + 9);
    // Output limits are fixed numbers, not the frame's 32 outputs. A block reaching output 4096 is
    // sent, but one output more refuses the whole block. Zero, text and 16-bit overflow in any
    // field also send nothing. 1.4 + 1.4 is summed to 2.8 before rounding, so outputs 1 and 2 are
    // switched; rounding each field first would give a single output.
    const PatternCase cases[] = {
        {"all call defaults", "1", "1", "32", false, true, constantInput(1, 32, 1)},
        {"diagonal defaults wrap", "1", "1", "32", true, true, sequence(1, 32, 1, 16)},
        {"diagonal without wrap", "10", "1", "10", true, false, noWrap},
        {"reaches output 4096", "3", "4090", "7", false, true, constantInput(4090, 4096, 3)},
        {"beyond output 4096", "3", "4090", "8", false, true, {}},
        {"block size 1", "2", "5", "1", false, true, {{5, 2}}},
        {"block size 0", "2", "5", "0", false, true, {}},
        {"start input 0", "0", "1", "4", false, true, {}},
        {"start output 0", "1", "0", "4", false, true, {}},
        {"start input beyond 16 bits", "40000", "1", "4", false, true, {}},
        {"start output and block beyond 16 bits", "1", "32000", "1000", false, true, {}},
        {"block added before rounding", "1", "1.4", "1.4", false, true, {{1, 1}, {2, 1}}},
        {"text", "abc", "1", "4", false, true, {}},
    };
    for (const PatternCase& c : cases) {
        // A fresh 16-input, 32-output panel for each case, so no field carries over.
        Panel p;
        p.panel.fields.startInput = c.startInput;
        p.panel.fields.startOutput = c.startOutput;
        p.panel.fields.blockSize = c.blockSize;
        p.panel.fields.diagonalWrap = c.wrap;
        if (c.diagonal)
            p.panel.diagonal();
        else
            p.panel.allCall();
        EXPECT_EQ(p.switches(), sends(c.expected)) << c.name;
        EXPECT_FALSE(p.panel.busy()) << c.name;
    }
}

TEST(SwitchPanel, DiagonalWithoutWrapSkipsInputsBeyondSixteenBits) {
    Panel p;
    p.panel.fields.startInput = "32766";
    p.panel.fields.blockSize = "3";
    p.panel.fields.diagonalWrap = false;
    p.panel.diagonal();
    // Only the input past 32767 is dropped; the first two routes of the block still go out.
    EXPECT_EQ(p.switches(), (Texts{"SW 1,32766", "SW 2,32767"}));
}

TEST(SwitchPanel, UseSynch2SendsEveryRouteWithSyncOne) {
    Panel p;
    p.panel.fields.blockSize = "2";
    p.panel.fields.useSynch2 = true;
    p.panel.diagonal();
    // The sync mark is added to every route of the pattern.
    EXPECT_EQ(p.switches(), (Texts{"SW 1,1,1", "SW 2,2,1"}));
}

// The new start input is first + step past the last input, or last - step below the first. For
// example, 16 + 1 becomes 1, 1 + 20 becomes 1, and 1 - 5 becomes 16. A step of 0, a negative or
// text step, or a start input beyond 16 bits changes nothing, sends nothing and does not call
// fieldsChanged.
TEST(SwitchPanel, IncrementAndDecrementStepTheStartInputWithWrap) {
    struct Case {
        const char* name;
        const char* start;
        const char* step;
        bool up;
        const char* expectedStart; // unchanged when nothing happens
        bool sends;
    } cases[] = {
        {"inc within", "3", "2", true, "5", true},
        {"inc past the last input", "16", "1", true, "1", true},
        {"step checked against outputs", "1", "20", true, "1", true},
        {"dec below the first input", "1", "5", false, "16", true},
        {"dec within", "9", "4", false, "5", true},
        {"step 0 does nothing", "3", "0", true, "3", false},
        {"negative step does nothing", "3", "-4", false, "3", false},
        {"text step does nothing", "3", "x", true, "3", false},
        {"start beyond 16 bits does nothing", "99999", "1", false, "99999", false},
    };
    for (const Case& c : cases) {
        Panel p;
        int notified = 0;
        p.panel.fieldsChanged = [&] { ++notified; };
        p.panel.fields.startInput = c.start;
        p.panel.fields.stepSize = c.step;
        // A block of one, so each successful step sends exactly "SW 1,<new start>".
        p.panel.fields.blockSize = "1";
        if (c.up)
            p.panel.allCallInc();
        else
            p.panel.allCallDec();
        EXPECT_EQ(p.panel.fields.startInput, c.expectedStart) << c.name;
        EXPECT_EQ(notified, c.sends ? 1 : 0) << c.name;
        EXPECT_EQ(p.switches(), c.sends ? Texts{std::string("SW 1,") + c.expectedStart} : Texts{})
            << c.name;
    }
}

TEST(SwitchPanel, DiagonalIncRunsTheDiagonalFromTheNewStart) {
    Panel p;
    p.panel.fields.startInput = "15";
    p.panel.fields.blockSize = "3";
    p.panel.diagonalInc();
    // 15 steps up to 16. The diagonal from 16 then wraps to 1 and 2 on outputs 2 and 3.
    EXPECT_EQ(p.switches(), (Texts{"SW 1,16", "SW 2,1", "SW 3,2"}));
}

// Block size is rounded ("7.5" gives "8") or cut to its leading number ("12abc" gives "12"). A
// rejected value stays in the field as typed, and its message is shown. With 32 outputs, 30 is the
// largest step accepted; with a single output, even 1 is refused.
TEST(SwitchPanel, LeavingBlockAndStepSizeChecksThem) {
    struct Case {
        bool block;
        MatrixRange range;
        const char* typed;
        const char* kept;
        const char* message; // empty when accepted
    } cases[] = {
        {true, {1, 16, 1, 32}, "7.5", "8", ""},
        {true, {1, 16, 1, 32}, "12abc", "12", ""},
        {true, {1, 16, 1, 32}, "0", "0", "0 Is not a valid block size!"},
        {true, {1, 16, 1, 32}, "abc", "abc", "abc Is not a valid block size!"},
        {true, {1, 16, 1, 32}, "99999", "99999", "99999 Is not a valid block size!"},
        {false, {1, 16, 1, 32}, "20", "20", ""},
        {false, {1, 16, 1, 32}, "30", "30", ""},
        {false, {1, 16, 1, 32}, "31", "31", "31 is an invalid Increment/Decrement step size!"},
        {false, {1, 16, 1, 32}, "0", "0", "0 is an invalid Increment/Decrement step size!"},
        {false, {1, 16, 1, 1}, "1", "1", "1 is an invalid Increment/Decrement step size!"},
    };
    for (const Case& c : cases) {
        Panel p(c.range);
        if (c.block) {
            p.panel.fields.blockSize = c.typed;
            p.panel.leaveBlockSize();
            EXPECT_EQ(p.panel.fields.blockSize, c.kept) << c.typed;
        } else {
            p.panel.fields.stepSize = c.typed;
            p.panel.leaveStepSize();
            EXPECT_EQ(p.panel.fields.stepSize, c.kept) << c.typed;
        }
        // Each case expects either no message or exactly its own.
        EXPECT_EQ(p.prompt.messages(), std::string(c.message).empty() ? Texts{} : Texts{c.message})
            << c.typed;
    }
}

TEST(SwitchPanel, PopupFailuresAreToldWithTheirReason) {
    Panel p;
    // fillGrid with no selection fails. loadDiagonal with two separate blocks fails. Each failure
    // gives one message with its reason after a "\r".
    p.panel.fillGrid(true);
    p.panel.grdStatus().setSelection({{3, 1, 3, 2}, {3, 4, 3, 5}});
    p.panel.loadDiagonal();
    EXPECT_EQ(p.prompt.messages(),
              (Texts{"Error in Fill of the preset grid.\rNo Selections to Fill",
                     "Unable to load diagonal!\rOnly one selection can be filled"}));
}

// --- Scratchpad files ---

constexpr const char* kHeader =
    "#Scratchpad File for ZVK utility,  created: 12/11/2026, 9:30:05 AM\r\n";

TEST(SwitchPanel, SavingWritesTheHeaderAndTheChosenColumn) {
    Panel p({1, 16, 1, 8});
    // An empty scratchpad still writes the header and one line per output, so the file always
    // covers the whole range.
    EXPECT_EQ(p.panel.saveScratch("/x/empty.spd", false), "");
    std::string expected = kHeader;
    for (int o = 1; o <= 8; ++o)
        expected += "SYN," + std::to_string(o) + ",0\r\n";
    EXPECT_EQ(p.files.files["/x/empty.spd"], expected);

    p.panel.grdStatus().setText(kColStatus, 1, "5");
    p.panel.grdStatus().setText(kColScratch, 2, "9");
    EXPECT_EQ(p.panel.saveScratch("/x/status.spd", true), "");
    const std::string status = p.files.files["/x/status.spd"];
    // Saving the Status column writes output 1's route, read as "5", after its SYN line. Row 2's
    // scratch "9" does not appear when the Status column is the one chosen.
    EXPECT_NE(status.find("SYN,1,0\r\nSWX,1,5,1\r\nSYN,2,0\r\nSYN,3,0\r\n"), std::string::npos);
    EXPECT_TRUE(p.prompt.boxes.empty());
}

TEST(SwitchPanel, AnExistingFileIsOverwrittenOnlyWhenTheOperatorSaysYes) {
    struct Case {
        const char* name;
        bool unreadable;
        PromptAnswer answer;
        const char* result;
        bool replaced;
    } cases[] = {
        {"no", false, PromptAnswer::No, "Duplicate File Name", false},
        {"yes", false, PromptAnswer::Yes, "", true},
        {"unreadable, no", true, PromptAnswer::No, "Duplicate File Name", false},
        {"unreadable, yes", true, PromptAnswer::Yes, "", true},
    };
    for (const Case& c : cases) {
        Panel p({1, 16, 1, 2});
        // A file that exists but cannot be read still counts as existing and still prompts the
        // question.
        if (c.unreadable)
            p.files.unreadable["/x/a.spd"] = {13, "Permission denied"};
        else
            p.files.files["/x/a.spd"] = "old";
        p.prompt.answers = {c.answer};
        p.panel.saveFile("/x/a.spd", false);
        // Only the question is shown: no success box follows either answer.
        ASSERT_EQ(p.prompt.boxes.size(), 1U) << c.name; // the question, nothing after it
        EXPECT_EQ(p.prompt.boxes[0].title, "Preset Save");
        EXPECT_EQ(p.prompt.boxes[0].message, "File Exists.\rDo You wish to overwrite file?");
        EXPECT_EQ(p.prompt.boxes[0].buttons, PromptButtons::YesNo);
        // The earlier file's routes would be lost: Enter keeps them.
        EXPECT_EQ(p.prompt.boxes[0].byDefault, PromptAnswer::No);
        // A name with no file behind it is saved without asking.
        EXPECT_EQ(p.panel.saveScratch("/y/other.spd", false), ""); // unrelated name: no box
        p.prompt.answers = {c.answer};
        // saveScratch returns "" on success, or "Duplicate File Name" when the operator declines
        // to overwrite.
        EXPECT_EQ(p.panel.saveScratch("/x/a.spd", false), c.result) << c.name;
        EXPECT_EQ(p.files.files.count("/x/a.spd") && p.files.files["/x/a.spd"] != "old", c.replaced)
            << c.name;
    }
}

TEST(SwitchPanel, AFailedSaveKeepsTheEarlierFileAndTellsTheOperatorWhy) {
    Panel p({1, 16, 1, 2});
    p.files.files["/x/a.spd"] = "earlier";
    // The write fails after the Yes, and the earlier contents must survive it.
    p.files.failing["/x/a.spd"] = true;
    p.prompt.answers = {PromptAnswer::Yes};
    p.panel.saveFile("/x/a.spd", false);
    EXPECT_EQ(p.files.files["/x/a.spd"], "earlier");
    ASSERT_EQ(p.prompt.boxes.size(), 2U);
    // The second box names the file and gives the file system's reason after a "\r".
    EXPECT_EQ(p.prompt.boxes[1].message, "Error in Saving /x/a.spd\rNo space left on device");
    EXPECT_EQ(p.prompt.boxes[1].icon, PromptIcon::Exclamation);
    p.prompt.answers = {PromptAnswer::Yes};
    EXPECT_EQ(p.panel.saveScratch("/x/a.spd", false), "Error in Saving /x/a.spd");
    // saveScratch returns only the first line; saveFailure returns the reason.
    EXPECT_EQ(p.panel.saveFailure(), "No space left on device");
}

TEST(SwitchPanel, SaveClearLoadRestoresTheScratchpadByteForByte) {
    Panel p({1, 16, 1, 6});
    SpreadGrid& g = p.panel.grdStatus();
    g.setText(kColScratch, 1, "3");
    g.setText(kColScratch, 2, "4");
    g.setChecked(kColSync2, 2, true);
    g.setChecked(kColSync2, 5, true);
    g.setText(kColScratch, 6, "16");
    ASSERT_EQ(p.panel.saveScratch("/x/pad.spd", false), "");
    const std::string saved = p.files.files["/x/pad.spd"];
    p.panel.clearScratch();
    EXPECT_EQ(p.column(kColScratch), (Texts{"", "", "", "", "", ""}));
    p.panel.loadScratch("/x/pad.spd");
    EXPECT_EQ(p.column(kColScratch), (Texts{"3", "4", "", "", "", "16"}));
    // A loaded sync mark reads back as "1" in the rows that had one.
    EXPECT_EQ(p.column(kColSync2), (Texts{"", "1", "", "", "1", ""}));
    ASSERT_EQ(p.panel.saveScratch("/x/again.spd", false), "");
    // Saving again after the load gives the same bytes, so a save and load round trip loses
    // nothing.
    EXPECT_EQ(p.files.files["/x/again.spd"], saved);
    EXPECT_TRUE(p.prompt.boxes.empty());
}

TEST(SwitchPanel, ALoadThatFailsLeavesTheScratchpadAsItWas) {
    struct Case {
        const char* name;
        std::function<void(MemoryFileSystem&)> prepare;
        Texts message;
    } cases[] = {
        {"missing file",
         [](MemoryFileSystem&) {},
         {"Unable to Open Scratchpad File:/x/in.spd\rError #  2\rNo such file or directory",
          kProgramTitle}},
        {"unreadable file",
         [](MemoryFileSystem& f) {
             // The error number and text from the file system appear in the message; the
             // missing-file case shows number 2.
             f.unreadable["/x/in.spd"] = {-5, "Input/output error"};
         },
         {"Unable to Open Scratchpad File:/x/in.spd\rError # -5\rInput/output error",
          kProgramTitle}},
        {"invalid line after good ones",
         [](MemoryFileSystem& f) { f.files["/x/in.spd"] = "SWX,1,9,1\r\nSYN,2,1\r\nSWX\r\n"; },
         {"Invalid Information in Scratchpad File", "File Open"}},
    };
    for (const Case& c : cases) {
        Panel p({1, 16, 1, 3});
        p.panel.grdStatus().setText(kColScratch, 1, "7");
        p.panel.grdStatus().setChecked(kColSync2, 3, true);
        c.prepare(p.files);
        p.panel.loadScratch("/x/in.spd");
        ASSERT_EQ(p.prompt.boxes.size(), 1U) << c.name;
        EXPECT_EQ(p.prompt.boxes[0].message, c.message[0]) << c.name;
        EXPECT_EQ(p.prompt.boxes[0].title, c.message[1]) << c.name;
        EXPECT_EQ(p.column(kColScratch), (Texts{"7", "", ""})) << c.name;
        EXPECT_EQ(p.column(kColSync2), (Texts{"0", "0", "1"})) << c.name;
    }
}

TEST(SwitchPanel, ALoadReplacesTheWholeScratchpadAndSkipsLinesOutsideTheFrame) {
    Panel p({1, 16, 1, 256});
    p.panel.grdStatus().setText(kColScratch, 4, "stale");
    p.panel.grdStatus().setChecked(kColSync2, 4, true);
    // Lines skipped without an error: output 300, past the 256 outputs; a lower-case "swx"; an
    // input of 0; and the short "SWX,3". Row 4's earlier route and sync mark are still cleared,
    // because a load replaces the whole scratchpad.
    p.files.files["/x/in.spd"] = "#c\r\nSWX,300,5,1\r\nSWX,3,5,1\r\nswx,2,5,1\r\n"
                                 "SWX,1,0,1\r\nSYN,256,1\r\nSWX,3\r\n";
    p.panel.loadScratch("/x/in.spd");
    EXPECT_TRUE(p.prompt.boxes.empty());
    EXPECT_EQ(p.panel.grdStatus().text(kColScratch, 3), "5");
    EXPECT_EQ(p.panel.grdStatus().text(kColScratch, 2), "");
    EXPECT_EQ(p.panel.grdStatus().text(kColScratch, 1), "");
    EXPECT_EQ(p.panel.grdStatus().text(kColScratch, 4), "");
    EXPECT_EQ(p.panel.grdStatus().text(kColSync2, 4), "");
    EXPECT_EQ(p.panel.grdStatus().text(kColSync2, 256), "1");
}

// processScratchLine returns 0 for a route, a sync line or a comment, and -1 for a bare "SWX".
// Only the accepted lines change the grid.
TEST(SwitchPanel, ProcessScratchLineTakesOneLineIntoTheGrid) {
    Panel p({1, 16, 1, 4});
    EXPECT_EQ(p.panel.processScratchLine("SWX,2,7,1"), 0);
    EXPECT_EQ(p.panel.processScratchLine("SYN,3,1"), 0);
    EXPECT_EQ(p.panel.processScratchLine("# note"), 0);
    EXPECT_EQ(p.panel.processScratchLine("SWX"), -1);
    EXPECT_EQ(p.column(kColScratch), (Texts{"", "7", "", ""}));
    EXPECT_EQ(p.panel.grdStatus().text(kColSync2, 3), "1");
}

// With the link down a take sends nothing and a read reads nothing; each says why, and the
// Status rows a read could not bring back are marked not current until one does.
TEST(SwitchPanel, WithTheLinkDownATakeAndAReadAreRefusedAndSaySo) {
    Panel p({1, 16, 1, 4});
    p.routeAll(4);
    // A first read fills every Status row with 101-104, so the test can check that those values
    // are kept once the link is down.
    p.panel.cmdGetStatus();
    for (int row = 1; row <= 4; ++row)
        p.panel.grdStatus().operatorEdit(kColScratch, row, "7");
    p.channel.commands.clear();
    // From here on, the frame calls are refused with this reason, before anything is sent.
    p.calls.refused = "the link is lost";

    p.panel.takeAll();
    EXPECT_TRUE(p.channel.commands.empty());
    ASSERT_EQ(p.prompt.boxes.size(), 1U);
    EXPECT_EQ(p.prompt.boxes[0].title, kRunFailedTitle);
    // The reason is capitalised and followed by "nothing was sent"; every output is listed as not
    // taken.
    EXPECT_EQ(p.prompt.boxes[0].message,
              "The link is lost: nothing was sent.\rTaken: none\rNot taken: 1-4");
    EXPECT_FALSE(p.panel.busy());

    p.prompt.boxes.clear();
    p.panel.cmdGetStatus();
    EXPECT_TRUE(p.channel.commands.empty());
    EXPECT_EQ(p.prompt.messages(), Texts{"The link is lost: nothing was read."});
    // A refused read keeps each old status and annotates it "(not current)".
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(p.panel.grdStatus().text(kColStatus, row), std::to_string(row + 100))
            << "what was known stays";
        EXPECT_NE(p.panel.grdStatus().annotation(kColStatus, row).find("(not current)"),
                  std::string::npos);
    }

    // A read that the link takes down half-way marks only what it did not read.
    p.calls.refused.clear();
    p.prompt.boxes.clear();
    // The link drops after the first read: output 1 is current again, and the rows after it stay
    // marked.
    atBetweenCommands(p.calls, 1, [&p] { p.calls.refused = "the link is lost"; });
    p.panel.cmdGetStatus();
    EXPECT_EQ(p.prompt.messages(),
              Texts{"The link is lost: the outputs not read are not current."});
    EXPECT_EQ(p.panel.grdStatus().annotation(kColStatus, 1).find("(not current)"),
              std::string::npos);
    EXPECT_NE(p.panel.grdStatus().annotation(kColStatus, 2).find("(not current)"),
              std::string::npos);
}

} // namespace
} // namespace tessivar
