/*
 * Checks how watchdog blocks are named and how the two watchdog windows read and move them. The
 * diagnostic form loads by sending "RD", "GR" and "AT". It fills one grid row per block that "RD"
 * names and checks the rows that "GR" lists. On OK it sends an "SR" per block to move, then "AT"
 * with the switchover state it read. In slot mode only the rows the operator toggled go out; in
 * all mode every block moves after an OK/Cancel box. The main form only moves every block, and it
 * reads the capability first when that is not yet known.
 */
#include "config/frmRedundant.h"
#include "config/frmRedundantMain.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"
#include "support/HeldFrameCalls.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

using testing::HeldFrameCalls;
using testing::MonitorRig;

// Block b has input group (b - 1) / 4 and output group (b - 1) % 4, each 128 wide, so block 10 is
// Input 257-384 and Output 129-256. Frame types 7 and 8 narrow block 1 to 1-64, but 78 does not,
// and each text maps back to its block.
TEST(WatchdogBlocks, TextsByBlockAndBack) {
    const struct {
        int block;
        const char* frameType;
        const char* text;
    } cases[] = {
        {1, "5", "Input 1-128 and Output 1-128"},     {1, "7", "Input 1-64 and Output 1-64"},
        {1, "8", "Input 1-64 and Output 1-64"},       {1, "78", "Input 1-128 and Output 1-128"},
        {2, "7", "Input 1-128 and Output 129-256"},   {4, "", "Input 1-128 and Output 385-512"},
        {5, "", "Input 129-256 and Output 1-128"},    {10, "", "Input 257-384 and Output 129-256"},
        {14, "", "Input 385-512 and Output 129-256"}, {16, "", "Input 385-512 and Output 385-512"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(watchdogBlockText(c.block, c.frameType), c.text) << c.block;
        EXPECT_EQ(watchdogBlockOfText(c.text), c.block) << c.text;
    }
    // Blocks outside 1 to 16 have no text, and a text that names no block maps to 0.
    EXPECT_EQ(watchdogBlockText(0, ""), "");
    EXPECT_EQ(watchdogBlockText(17, ""), "");
    EXPECT_EQ(watchdogBlockOfText("Input 1-128 and Output 1-129"), 0);
    EXPECT_EQ(watchdogBlockOfText(""), 0);
}

// A frame with four matrix cards whose "RD" answer names blocks 1, 2, 5 and 6.
struct WatchdogRig : MonitorRig {
    // The frame type reply is in place before start(), and the other replies are added after it;
    // the commands recorded so far are then cleared. The "GR" answer of 1,129 is taken as block 2
    // being on its watchdog card.
    explicit WatchdogRig(const char* frameType = "5") {
        channel.replies["FT"] = std::string("FT\r\nFrame Type: ") + frameType + " (frame)\r\n>";
        start({0, 4, 4, 0, 0});
        channel.replies["RD"] =
            "RD\r\nWatchdog 1-128,1-128 1-128,129-256 129-256,1-128 129-256,129-256\r\n>";
        channel.replies["GR"] = "1,129\r\n>";
        channel.replies["AT"] = "AT\r\nAuto switchover Disabled\r\n>";
        channel.commands.clear();
    }
    // Reads the block text column and the check column of each row, from 1 to maxRows.
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        for (int r = 1; r <= form.grid().maxRows(); ++r)
            texts.push_back(form.grid().text(RedundantForm::kColBlock, r));
        return texts;
    }
    std::vector<bool> rowChecks() {
        std::vector<bool> checks;
        for (int r = 1; r <= form.grid().maxRows(); ++r)
            checks.push_back(form.grid().checked(RedundantForm::kColCheck, r));
        return checks;
    }
    // form is declared after calls, so calls is built before the form that binds to it.
    DirectFrameCalls calls{commands, inventory, channel};
    RedundantForm form{calls, prompt};
};

// For both frame types, load asks "RD", "GR" and "AT" in that order and fills rows for blocks 1,
// 2, 5 and 6, with only row 2 checked. Loading chooses no mode, so neither lamp is lit.
TEST(WatchdogDiagnostics, OneRowPerCapableBlockWithItsText) {
    for (const char* type : {"5", "7"}) {
        WatchdogRig rig(type);
        rig.form.load();
        ASSERT_FALSE(rig.form.filling());
        EXPECT_EQ(rig.channel.commands, (std::vector<std::string>{"RD", "GR", "AT"}));
        const std::string first = std::string(type) == "7" ? "Input 1-64 and Output 1-64"
                                                           : "Input 1-128 and Output 1-128";
        EXPECT_EQ(rig.rowTexts(), (std::vector<std::string>{first, "Input 1-128 and Output 129-256",
                                                            "Input 129-256 and Output 1-128",
                                                            "Input 129-256 and Output 129-256"}));
        EXPECT_EQ(rig.rowChecks(), (std::vector<bool>{false, true, false, false}));
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(rig.form.grid().kind(RedundantForm::kColCheck, r), CellKind::CheckBox);
        EXPECT_EQ(rig.form.autoSwitch(), std::optional<bool>(false));
        EXPECT_FALSE(rig.form.setAllMode());
        EXPECT_FALSE(rig.form.setSlotMode());
        EXPECT_FALSE(rig.form.ledAll().has_value());
        EXPECT_FALSE(rig.form.ledGroup().has_value());
    }
}

// Blocks above the number of matrix cards still show their own state, so OK in slot mode
// leaves them where they are.
TEST(WatchdogDiagnostics, EveryCapableBlockShowsItsOwnFlag) {
    // With blocks 5 and 6 on their watchdog cards, rows 3 and 4 are checked. The toggle selects
    // slot mode, so OK moves block 6 back as "SR 129,129,1" and then sends "AT 0" for the
    // switchover it read as disabled.
    WatchdogRig rig;
    rig.channel.replies["GR"] = "129,1 129,129\r\n>"; // blocks 5 and 6
    rig.form.load();
    ASSERT_FALSE(rig.form.filling());
    EXPECT_EQ(rig.rowChecks(), (std::vector<bool>{false, false, true, true}));
    rig.form.grid().operatorToggle(RedundantForm::kColCheck, 4); // block 6 back to primary
    rig.channel.commands.clear();
    EXPECT_TRUE(rig.form.ok());
    EXPECT_EQ(rig.channel.commands, (std::vector<std::string>{"SR 129,129,1", "AT 0"}));
}

// Slot mode sends the rows the operator changed from what was read, and no other: a row left
// alone goes nowhere, so a block the frame moved meanwhile is not moved back.
TEST(WatchdogDiagnostics, OnlyTheRowsTheOperatorChangedAreSent) {
    // Changed rows go out in row order, not toggle order, so toggling 4 then 1 sends block 1
    // first. A row toggled twice matches what was read and is not sent. The last field is 2 for
    // watchdog and 1 for primary, and "AT 0" ends each case.
    const struct {
        const char* name;
        std::vector<int> toggles; // rows, in order
        std::vector<std::string> sent;
    } cases[] = {
        {"none changed", {}, {"AT 0"}},
        {"row 1 to watchdog", {1}, {"SR 1,1,2", "AT 0"}},
        {"row 2 to primary", {2}, {"SR 129,1,1", "AT 0"}},
        {"row 2 changed and changed back", {2, 2}, {"AT 0"}},
        {"rows 4 and 1", {4, 1}, {"SR 1,1,2", "SR 129,129,2", "AT 0"}},
    };
    for (const auto& c : cases) {
        WatchdogRig rig; // blocks 1, 2, 5 and 6; block 2 on its watchdog card
        rig.form.load();
        rig.form.btnGroup();
        for (int row : c.toggles)
            rig.form.grid().operatorToggle(RedundantForm::kColCheck, row);
        rig.channel.commands.clear();
        EXPECT_TRUE(rig.form.ok()) << c.name;
        EXPECT_EQ(rig.channel.commands, c.sent) << c.name;
        EXPECT_TRUE(rig.prompt.boxes.empty()) << c.name;
    }
}

// A block whose state could not be read is shown as not known, with the reason, has no box
// to change and is never sent; OK in slot mode says which blocks were left and why.
TEST(WatchdogDiagnostics, ABlockWhoseStateIsNotKnownIsShownSoAndNeverSent) {
    // An unanswered "GR", one with only its echo, and one that cannot be read all leave every row
    // unknown with the same note, so only "AT 0" goes out. An invalid matrix card 2 leaves only
    // row 2 unknown.
    const std::string gr = "the answer to \"GR\" could not be read";
    const struct {
        const char* name;
        std::string grReply;
        ICommandChannel::Outcome grOutcome;
        int invalidMatrixCard; // 0: none
        std::vector<std::string> notes;
        std::vector<std::string> sent;
    } cases[] = {
        {"GR unanswered",
         "1,129\r\n>",
         ICommandChannel::Outcome::Silent,
         0,
         {gr, gr, gr, gr},
         {"AT 0"}},
        {"GR echo only",
         "GR\r\n\r\n>",
         ICommandChannel::Outcome::Answered,
         0,
         {gr, gr, gr, gr},
         {"AT 0"}},
        {"GR unreadable",
         "Error: busy\r\n>",
         ICommandChannel::Outcome::Answered,
         0,
         {gr, gr, gr, gr},
         {"AT 0"}},
        {"matrix card 2 not valid",
         "1,129\r\n>",
         ICommandChannel::Outcome::Answered,
         2,
         {"", "matrix card 2 is not valid", "", ""},
         {"SR 1,1,2", "AT 0"}},
    };
    for (const auto& c : cases) {
        WatchdogRig rig;
        // The card's "MB" query gets an error reply and its status is refreshed, so the card is
        // not valid before the form loads.
        if (c.invalidMatrixCard != 0) {
            const auto card = static_cast<std::int16_t>(c.invalidMatrixCard);
            rig.channel.replies["MB " + std::to_string(card)] = "comm error\r\n>";
            rig.inventory.matrixCard(card)->updateStatus();
            ASSERT_FALSE(rig.inventory.matrixCard(card)->isBoardValid());
        }
        rig.channel.replies["GR"] = c.grReply;
        // The channel reports this outcome for "GR" whatever the reply text is.
        rig.channel.outcomes["GR"] = c.grOutcome;
        rig.form.load();
        std::vector<std::string> notes;
        for (int r = 1; r <= rig.form.grid().maxRows(); ++r) {
            notes.push_back(rig.form.grid().text(RedundantForm::kColNote, r));
            // An empty note means the state is known and the check cell is a box; otherwise the
            // cell is text showing kWatchdogStateUnknown.
            const bool known = notes.back().empty();
            EXPECT_EQ(rig.form.grid().kind(RedundantForm::kColCheck, r),
                      known ? CellKind::CheckBox : CellKind::Text)
                << c.name << " row " << r;
            if (!known) {
                EXPECT_EQ(rig.form.grid().text(RedundantForm::kColCheck, r), kWatchdogStateUnknown)
                    << c.name;
            }
        }
        EXPECT_EQ(notes, c.notes) << c.name;

        // The operator tries every row; only the rows with a box take it.
        rig.form.btnGroup();
        // The net toggles are row 1 once, rows 3 and 4 twice, and row 2 three times. Only row 1
        // ends changed, and only the invalid-card case has it known, so that case alone sends "SR
        // 1,1,2". Row 2 has no box there and takes none of its toggles.
        for (int r = 1; r <= rig.form.grid().maxRows(); ++r)
            if (r != 2)
                rig.form.grid().operatorToggle(RedundantForm::kColCheck, r);
        rig.form.grid().operatorToggle(RedundantForm::kColCheck, 2);
        rig.form.grid().operatorToggle(RedundantForm::kColCheck, 2);
        for (int r = 2; r <= rig.form.grid().maxRows(); ++r)
            rig.form.grid().operatorToggle(RedundantForm::kColCheck, r);
        rig.channel.commands.clear();
        EXPECT_TRUE(rig.form.ok()) << c.name;
        EXPECT_EQ(rig.channel.commands, c.sent) << c.name;
        ASSERT_EQ(rig.prompt.boxes.size(), 1U) << c.name;
        const std::string& box = rig.prompt.boxes[0].message;
        // The single box starts with kWatchdogNotSent and names each unknown row by its text, its
        // note and a full stop.
        EXPECT_EQ(box.rfind(kWatchdogNotSent, 0), 0U) << box;
        for (std::size_t r = 0; r < c.notes.size(); ++r) {
            if (!c.notes[r].empty()) {
                EXPECT_NE(box.find(rig.rowTexts()[r] + ": " + c.notes[r] + "."), std::string::npos)
                    << box;
            }
        }
    }
}

// btnEntireMatrix selects all mode with the watchdog box set and the all lamp green. An operator
// toggle in the grid switches to slot mode and its lamp. A click on the watchdog box selects all
// mode again and keeps the state the click gave.
TEST(WatchdogDiagnostics, ModesAndTheirLamps) {
    WatchdogRig rig;
    int changes = 0;
    rig.form.changed = [&] { ++changes; };
    rig.form.load();
    rig.form.btnEntireMatrix();
    EXPECT_TRUE(rig.form.setAllMode());
    EXPECT_TRUE(rig.form.chkWatchdog);
    EXPECT_EQ(rig.form.ledAll(), std::optional<Colour>(kGreen));
    EXPECT_FALSE(rig.form.ledGroup().has_value());

    rig.form.grid().operatorToggle(RedundantForm::kColCheck, 3);
    EXPECT_TRUE(rig.form.setSlotMode());
    EXPECT_FALSE(rig.form.setAllMode());
    EXPECT_EQ(rig.form.ledGroup(), std::optional<Colour>(kGreen));
    EXPECT_FALSE(rig.form.ledAll().has_value());

    rig.form.chkWatchdogClick(false);
    EXPECT_TRUE(rig.form.setAllMode());
    EXPECT_FALSE(rig.form.chkWatchdog) << "the box keeps the state the click gave it";
    rig.form.btnGroup();
    EXPECT_TRUE(rig.form.setSlotMode());
    EXPECT_EQ(changes, 5);

    // A program write to the grid is not the operator's change.
    rig.form.chkWatchdogClick(true);
    // A write through setChecked, not operatorToggle, leaves all mode as it was.
    rig.form.grid().setChecked(RedundantForm::kColCheck, 1, true);
    EXPECT_TRUE(rig.form.setAllMode());
}

// With no mode chosen, OK sends only "AT 0". In all mode, OK on the box sends an "SR" for each
// block in row order; Cancel sends nothing, and ok returns false so the window stays. Each box has
// OK and Cancel, with Cancel as the default, and the mode is kept afterwards.
TEST(WatchdogDiagnostics, OkSendsPerMode) {
    const struct {
        const char* name;
        std::function<void(RedundantForm&)> choose;
        std::deque<PromptAnswer> answers;
        bool closes;
        std::vector<std::string> sent;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no mode", [](RedundantForm&) {}, {}, true, {"AT 0"}, {}},
        {"slot, row 2 unchecked",
         [](RedundantForm& f) { f.grid().operatorToggle(RedundantForm::kColCheck, 2); },
         {},
         true,
         {"SR 129,1,1", "AT 0"},
         {}},
        {"all to watchdog",
         [](RedundantForm& f) { f.btnEntireMatrix(); },
         {PromptAnswer::Ok},
         true,
         {"SR 1,1,2", "SR 129,1,2", "SR 1,129,2", "SR 129,129,2", "AT 0"},
         {kMoveAllToWatchdog}},
        {"all to primary",
         [](RedundantForm& f) { f.chkWatchdogClick(false); },
         {PromptAnswer::Ok},
         true,
         {"SR 1,1,1", "SR 129,1,1", "SR 1,129,1", "SR 129,129,1", "AT 0"},
         {kMoveAllToPrimary}},
        {"all, cancelled",
         [](RedundantForm& f) { f.btnEntireMatrix(); },
         {PromptAnswer::Cancel},
         false,
         {},
         {kMoveAllToWatchdog}},
    };
    for (const auto& c : cases) {
        WatchdogRig rig;
        rig.form.load();
        rig.channel.commands.clear();
        c.choose(rig.form);
        const bool allMode = rig.form.setAllMode();
        rig.prompt.answers = c.answers;
        EXPECT_EQ(rig.form.ok(), c.closes) << c.name;
        EXPECT_EQ(rig.channel.commands, c.sent) << c.name;
        EXPECT_EQ(rig.prompt.messages(), c.boxes) << c.name;
        for (const auto& box : rig.prompt.boxes) {
            EXPECT_EQ(box.buttons, PromptButtons::OkCancel);
            // Every output would leave its matrix card: Enter must not do that.
            EXPECT_EQ(box.byDefault, PromptAnswer::Cancel);
        }
        EXPECT_EQ(rig.form.setAllMode(), allMode) << c.name << ": the mode is kept";
    }
}

TEST(WatchdogDiagnostics, ALostSwitchoverAnswerIsNeverSentBackAsOn) {
    // No answer, the echo of "AT" alone (with or without an empty line), or an answer that
    // says neither enabled nor disabled: nothing is written back.
    for (const char* reply : {"", "AT\r\n>", "AT\r\n\r\n>", "Error: busy\r\n>", "AT\r\n?\r\n>"}) {
        // When the switchover state was not read, OK sends no "AT", and since no row changed,
        // nothing goes out at all. When it was read as enabled, OK sends it back as "AT 1".
        WatchdogRig rig;
        rig.channel.replies["AT"] = reply;
        rig.form.load();
        EXPECT_FALSE(rig.form.autoSwitch().has_value()) << reply;
        rig.channel.commands.clear();
        EXPECT_TRUE(rig.form.ok());
        EXPECT_TRUE(rig.channel.commands.empty()) << reply;
    }
    WatchdogRig rig;

    rig.channel.replies["AT"] = "AT\r\nAuto switchover Enabled\r\n>";
    rig.form.load();
    rig.channel.commands.clear();
    rig.form.ok();
    EXPECT_EQ(rig.channel.commands, std::vector<std::string>{"AT 1"});
}

// Until the frame's answers are in, the grid is empty and OK sends nothing, whatever the
// operator chose meanwhile.
TEST(WatchdogDiagnostics, OkWaitsUntilTheReadStateIsIn) {
    WatchdogRig rig;
    // The form is built on held, so its read stays out. Until the release, the grid has no rows,
    // OK refuses without a box, and the read is the only call asked.
    HeldFrameCalls held(rig.calls);
    RedundantForm form(held, rig.prompt);
    int changes = 0;
    form.changed = [&] { ++changes; };
    form.load();
    EXPECT_TRUE(form.filling());
    EXPECT_EQ(form.grid().maxRows(), 0);
    form.btnEntireMatrix();
    rig.prompt.answers = {PromptAnswer::Ok};
    EXPECT_FALSE(form.ok());
    EXPECT_TRUE(rig.prompt.boxes.empty());
    EXPECT_EQ(held.pending(), 1) << "nothing but the read was asked of the frame";
    EXPECT_TRUE(rig.channel.commands.empty());

    const int before = changes;
    // The release sends "RD", "GR" and "AT", fills four rows and fires changed once.
    held.release();
    EXPECT_FALSE(form.filling());
    EXPECT_EQ(changes, before + 1) << "the widget hears that the grid is filled";
    EXPECT_EQ(rig.channel.commands, (std::vector<std::string>{"RD", "GR", "AT"}));
    EXPECT_EQ(form.grid().maxRows(), 4);
    EXPECT_EQ(form.autoSwitch(), std::optional<bool>(false));
}

// InitCardArrays replaces the frame record. OK still sends the row change and records it in the
// new record, where block 1 is on its watchdog card and block 5 is not.
TEST(WatchdogDiagnostics, AfterReinitializeOkActsOnTheNewFrameRecord) {
    WatchdogRig rig;
    rig.form.load();
    const clsQuorvelBoard* before = rig.inventory.frameRecord();
    rig.inventory.InitCardArrays();
    ASSERT_NE(rig.inventory.frameRecord(), before);

    rig.form.grid().operatorToggle(RedundantForm::kColCheck, 1);
    rig.channel.commands.clear();
    rig.form.ok();
    EXPECT_EQ(rig.channel.commands, (std::vector<std::string>{"SR 1,1,2", "AT 0"}));
    EXPECT_TRUE(rig.inventory.frameRecord()->getRedundantCard(1));
    EXPECT_FALSE(rig.inventory.frameRecord()->getRedundantCard(5));

    // Moving all blocks reads the new record's capability first.
    rig.inventory.InitCardArrays();
    // After a second replacement the capability is unknown again, so an all-mode OK reads "RD",
    // "GR" and "AT" before it moves the four blocks.
    rig.form.btnEntireMatrix();
    rig.prompt.answers = {PromptAnswer::Ok};
    rig.channel.commands.clear();
    rig.form.ok();
    EXPECT_EQ(rig.channel.commands,
              (std::vector<std::string>{"RD", "GR", "AT", "SR 1,1,2", "SR 129,1,2", "SR 1,129,2",
                                        "SR 129,129,2", "AT 0"}));
}

// Unchecked, the main form closes and sends nothing. Checked, it asks first, and Cancel keeps it
// open. Confirmed with the capability not yet read, it reads that capability and then sends the
// four moves, with no "AT" after them.
TEST(WatchdogMain, MovesEveryCapableBlockOnlyWhenCheckedAndConfirmed) {
    const struct {
        bool checked;
        std::deque<PromptAnswer> answers;
        bool closes;
        std::vector<std::string> sent;
        std::size_t boxes;
    } cases[] = {
        {false, {}, true, {}, 0},
        {true, {PromptAnswer::Cancel}, false, {}, 1},
        // The capability was never read since the inventory: it is read, not skipped.
        {true,
         {PromptAnswer::Ok},
         true,
         {"RD", "GR", "AT", "SR 1,1,2", "SR 129,1,2", "SR 1,129,2", "SR 129,129,2"},
         1},
    };
    for (const auto& c : cases) {
        WatchdogRig rig;
        RedundantMainForm form(rig.calls, rig.prompt);
        bool closed = false;
        form.close = [&] { closed = true; };
        form.chkWatchdog = c.checked;
        rig.prompt.answers = c.answers;
        form.ok();
        EXPECT_EQ(closed, c.closes);
        EXPECT_FALSE(form.moving());
        EXPECT_EQ(rig.channel.commands, c.sent);
        ASSERT_EQ(rig.prompt.boxes.size(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(rig.prompt.boxes[0].message, kMoveAllToWatchdogMain);
            EXPECT_EQ(rig.prompt.boxes[0].buttons, PromptButtons::OkCancel);
            EXPECT_EQ(rig.prompt.boxes[0].byDefault, PromptAnswer::Cancel);
        }
    }
    // Once read, the capability is not asked again.
    WatchdogRig rig;
    // Once the diagnostic form has loaded, the capability is known, so the main form's first
    // command is the first move.
    rig.form.load();
    rig.channel.commands.clear();
    RedundantMainForm form(rig.calls, rig.prompt);
    form.chkWatchdog = true;
    rig.prompt.answers = {PromptAnswer::Ok};
    form.ok();
    EXPECT_EQ(rig.channel.commands.front(), "SR 1,1,2");
}

// A confirmed move that moved nothing is told, and the window stays for another try; the
// capability is asked again as long as the frame has not answered it.
TEST(WatchdogMain, AConfirmedMoveThatMovedNothingIsToldAndTheWindowStays) {
    // An "RD" that is unanswered, only its echo or empty is told as unanswered; an answer that
    // names no block is told as no blocks. In each case a second box follows the confirmation, and
    // the window stays open.
    const struct {
        const char* name;
        std::string rd;
        ICommandChannel::Outcome outcome;
        const char* box;
    } cases[] = {
        {"RD unanswered", "RD\r\nWatchdog 1-128,1-128\r\n>", ICommandChannel::Outcome::Silent,
         kNothingMovedUnanswered},
        {"RD echo only", "RD\r\n>", ICommandChannel::Outcome::Answered, kNothingMovedUnanswered},
        {"RD empty", "", ICommandChannel::Outcome::Answered, kNothingMovedUnanswered},
        {"no capable block", "RD\r\nWatchdog NOT INSTALLED\r\n>",
         ICommandChannel::Outcome::Answered, kNothingMovedNoBlocks},
    };
    for (const auto& c : cases) {
        WatchdogRig rig;
        rig.channel.replies["RD"] = c.rd;
        rig.channel.outcomes["RD"] = c.outcome;
        RedundantMainForm form(rig.calls, rig.prompt);
        bool closed = false;
        form.close = [&] { closed = true; };
        form.chkWatchdog = true;
        rig.prompt.answers = {PromptAnswer::Ok};
        form.ok();
        EXPECT_FALSE(closed) << c.name;
        EXPECT_FALSE(form.moving()) << c.name;
        EXPECT_EQ(rig.channel.commands, (std::vector<std::string>{"RD", "GR", "AT"})) << c.name;
        ASSERT_EQ(rig.prompt.boxes.size(), 2U) << c.name;
        EXPECT_EQ(rig.prompt.boxes[1].message, c.box) << c.name;

        // The frame answers now: the next OK reads the capability again and moves.
        rig.channel.replies["RD"] =
            "RD\r\nWatchdog 1-128,1-128 1-128,129-256 129-256,1-128 129-256,129-256\r\n>";
        // With a full answer and the scripted outcome removed, the next OK reads the capability
        // again, moves the four blocks and closes.
        rig.channel.outcomes.erase("RD");
        rig.channel.commands.clear();
        rig.prompt.answers = {PromptAnswer::Ok};
        form.ok();
        EXPECT_TRUE(closed) << c.name;
        EXPECT_EQ(rig.channel.commands,
                  (std::vector<std::string>{"RD", "GR", "AT", "SR 1,1,2", "SR 129,1,2",
                                            "SR 1,129,2", "SR 129,129,2"}))
            << c.name;
    }
}

} // namespace
} // namespace tessivar
