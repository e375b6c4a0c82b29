/*
 * Drives the communications summary window against a scripted monitor rig. Helpers script a card's
 * status reply or silence it, then make the card update its status. The summary is then loaded or
 * ticked, which copies the inventory into four band grids. Each band row shows validity, port,
 * error total and a Clear button, and a band's led turns red while a valid card in it reports
 * errors. The tests check row counts, the one-band-per-tick refresh rotation, the commands the
 * buttons send on the rig's channel, and the layout arithmetic of the bands.
 */
#include "views/frmCommSummary.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"
#include "support/CardReplies.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessivar {
namespace {

using testing::cardStatusReply;
using testing::MonitorRig;
using testing::statusWord1;

// Scripts the reply to this card's status command, with word 1 built from the portB flag and the
// error total set to total, then updates the card so the inventory holds the new state; the
// summary shows it only at its next load or at that band's refresh.
void poll(MonitorRig& rig, const std::string& category, int slot, int total, bool portB = false) {
    const std::string command = testing::statusCommand(category, slot);
    rig.channel.replies[command] =
        cardStatusReply(command, testing::expectedWords(category, slot),
                        {{1, statusWord1(0, true, true, true, true, portB)}}, total);
    rig.inventory.card(category, static_cast<std::int16_t>(slot))->updateStatus();
}

// Silences the card on the rig before the update, so the card ends invalid and its band row shows
// "no" and "--".
void takeOffline(MonitorRig& rig, const std::string& category, int slot) {
    rig.silence(category, slot);
    rig.inventory.card(category, static_cast<std::int16_t>(slot))->updateStatus();
}

// Brackets the caption when column 4 holds a button, so a test can tell a Clear button from a
// plain "--" cell.
std::vector<std::string> rowTexts(const SpreadGrid& grid, int row) {
    return {grid.text(1, row), grid.text(2, row), grid.text(3, row),
            grid.kind(4, row) == CellKind::Button ? "[" + grid.buttonCaption(4, row) + "]"
                                                  : grid.text(4, row)};
}

// Starts the rig, loads the summary and clears the commands sent so far, so each test sees only
// the commands its own action sends.
struct CommRig {
    explicit CommRig(const testing::FrameShape& shape) {
        rig.start(shape);
        summary.load();
        rig.channel.commands.clear();
    }
    MonitorRig rig;
    // Declared after rig, so it is constructed after the inventory and calls it is given.
    frmCommSummary summary{rig.inventory, rig.calls};
};

TEST(CommSummary, BandsShowEachCardAndTurnRedWhileAnyValidCardHasErrors) {
    MonitorRig rig;
    rig.start({3, 0, 2, 19, 0});
    poll(rig, "INPUT", 2, 3, true);
    poll(rig, "MATRIX", 1, 5);
    takeOffline(rig, "MATRIX", 1); // its errors no longer count
    frmCommSummary summary(rig.inventory, rig.calls);
    summary.load();

    const SpreadGrid& inputs = summary.grid(0);
    EXPECT_EQ(inputs.maxRows(), 3);
    EXPECT_EQ(inputs.columnHeader(4), "Clear Errors");
    EXPECT_EQ(rowTexts(inputs, 1), (std::vector<std::string>{"YES", "A", "0", "[Clear]"}));
    EXPECT_EQ(rowTexts(inputs, 2), (std::vector<std::string>{"YES", "B", "3", "[Clear]"}));
    EXPECT_EQ(inputs.buttonColour(4, 1), kGreen);
    // Only row 2 carries errors (a total of 3), so only its button is red, and that one row is
    // enough to turn the band's led red.
    EXPECT_EQ(inputs.buttonColour(4, 2), kRed);
    EXPECT_TRUE(inputs.centred(4, 2));
    EXPECT_EQ(summary.led(0), kRed);

    EXPECT_EQ(summary.grid(1).maxRows(), 0); // no output cards: empty and green
    EXPECT_EQ(summary.led(1), kGreen);

    // Matrix 1 reported five errors but then went offline, so its row shows "no" and dashes and
    // the band's led stays green.
    EXPECT_EQ(rowTexts(summary.grid(2), 1), (std::vector<std::string>{"no", "--", "--", "--"}));
    EXPECT_EQ(summary.led(2), kGreen);

    EXPECT_EQ(summary.grid(3).maxRows(), 16); // the supplies, not the 19 records
    EXPECT_EQ(summary.led(3), kGreen);
}

TEST(CommSummary, ThePowerBandNeverHasANegativeRowCount) {
    struct Case {
        int records;
        int rows;
    };
    // The cases fit rows equal to records minus three, never below zero: 19 records give 16 rows,
    // and 0, 2 or 3 records give none.
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 0}, Case{4, 1}, Case{19, 16}}) {
        MonitorRig rig;
        rig.start({0, 0, 0, c.records, 0});
        frmCommSummary summary(rig.inventory, rig.calls);
        summary.load();
        EXPECT_EQ(commRows(rig.inventory, 3), c.rows) << c.records;
        EXPECT_EQ(summary.grid(3).maxRows(), c.rows) << c.records;
    }
}

TEST(CommSummary, TicksRefreshOneBandEachInRotation) {
    // A change in a band shows at the tick whose turn that band is: inputs at the first tick
    // after opening, matrices at the third, inputs next at the fifth.
    struct Case {
        const char* category;
        int band;
        int ticksBefore; // ticks between opening and the change
        int showsAtTick; // counted from the change
    };
    // Worked case {"INPUT", 0, 1, 4}: one tick before the change refreshes inputs, so the ticks
    // after it refresh outputs, matrices, power and then inputs at tick 4, and rotation is (1 + 4)
    // % 4 = 1.
    const Case cases[] = {
        {"INPUT", 0, 0, 1}, {"OUTPUT", 1, 0, 2}, {"MATRIX", 2, 0, 3}, {"POWER", 3, 0, 4},
        {"INPUT", 0, 1, 4}, {"MATRIX", 2, 2, 1}, {"MATRIX", 2, 3, 4},
    };
    for (const Case& c : cases) {
        // A fresh rig per case keeps one case's ticks and offline cards from moving the next
        // case's rotation.
        CommRig f({1, 1, 1, 4, 0});
        for (int i = 0; i < c.ticksBefore; ++i)
            f.summary.tick();
        takeOffline(f.rig, c.category, 1);
        int shown = 0;
        // Stops at the first tick that shows row 1 as "no"; eight ticks cover two whole rotations,
        // so shown stays 0 only if the band never refreshed.
        for (int tick = 1; tick <= 8 && shown == 0; ++tick) {
            f.summary.tick();
            if (f.summary.grid(c.band).text(1, 1) == "no")
                shown = tick;
        }
        EXPECT_EQ(shown, c.showsAtTick) << c.category << " after " << c.ticksBefore;
        EXPECT_EQ(f.summary.rotation(), (c.ticksBefore + shown) % 4);
    }
}

TEST(CommSummary, ButtonsSendTheirCommands) {
    struct Case {
        const char* what;
        std::function<void(frmCommSummary&)> act;
        std::vector<std::string> commands;
    };
    // Each row's Clear names the band's letter and the pressed row; Clear ALL sends one command
    // per band, with the power band's as "CL S", and each Listen sends its port command three
    // times.
    const Case cases[] = {
        {"Clear in inputs row 2",
         [](frmCommSummary& s) { s.grid(0).operatorPress(4, 2); },
         {"CL I,2"}},
        {"Clear in outputs row 5",
         [](frmCommSummary& s) { s.grid(1).operatorPress(4, 5); },
         {"CL O,5"}},
        {"Clear in matrices row 1",
         [](frmCommSummary& s) { s.grid(2).operatorPress(4, 1); },
         {"CL M,1"}},
        {"Clear in power row 3",
         [](frmCommSummary& s) { s.grid(3).operatorPress(4, 3); },
         {"CL P,3"}},
        {"Listen to Port A", [](frmCommSummary& s) { s.cmdListenA(); }, {"VT A", "VT A", "VT A"}},
        {"Listen to Port B", [](frmCommSummary& s) { s.cmdListenB(); }, {"VT B", "VT B", "VT B"}},
        {"Clear ALL Errors",
         [](frmCommSummary& s) { s.cmdClearAll(); },
         {"CL I", "CL O", "CL M", "CL S"}},
    };
    for (const Case& c : cases) {
        // A fresh rig per case, so one case's commands never add to the next case's list.
        CommRig f({3, 6, 2, 19, 0});
        c.act(f.summary);
        EXPECT_EQ(f.rig.channel.commands, c.commands) << c.what;
    }
}

TEST(CommSummary, AClearActsOnThePressedRowOnlyWhenItShowsACard) {
    CommRig f({3, 6, 0, 0, 0});
    takeOffline(f.rig, "INPUT", 3);
    f.summary.refreshCategory(0);
    f.rig.channel.commands.clear();
    SpreadGrid& inputs = f.summary.grid(0);
    // The grid's active cell is elsewhere (or nowhere): the pressed cell decides.
    inputs.setActiveCell(0, 0);
    // Raises the press event directly rather than through operatorPress, so the row comes from the
    // event and not from the active cell.
    inputs.events().buttonPressed(4, 2);
    EXPECT_EQ(f.rig.channel.commands, (std::vector<std::string>{"CL I,2"}));

    f.rig.channel.commands.clear();
    inputs.operatorPress(4, 3); // "--": the card is not valid, there is no button
    inputs.operatorPress(2, 1); // not the button column
    // Rows 0 and 9 lie outside the three input rows, so these presses send nothing.
    inputs.events().buttonPressed(4, 0);
    inputs.events().buttonPressed(4, 9);
    EXPECT_TRUE(f.rig.channel.commands.empty());

    // The inventory was rebuilt with fewer outputs before the band was refreshed again.
    f.rig.scriptFrame({3, 2, 0, 0, 0});
    // Rebuilds the card arrays without refreshing band 1, whose grid still has six rows; a press
    // on row 5 then sends nothing because the inventory now has only two outputs, while row 2
    // still sends its clear.
    f.rig.inventory.InitCardArrays();
    f.rig.channel.commands.clear();
    f.summary.grid(1).operatorPress(4, 5);
    EXPECT_TRUE(f.rig.channel.commands.empty());
    f.summary.grid(1).operatorPress(4, 2);
    EXPECT_EQ(f.rig.channel.commands, (std::vector<std::string>{"CL O,2"}));
}

TEST(CommSummary, ErrorsClearedShowGreenAtTheBandsNextRefresh) {
    CommRig f({2, 0, 0, 0, 0});
    poll(f.rig, "INPUT", 1, 3);
    f.summary.tick(); // inputs
    ASSERT_EQ(f.summary.led(0), kRed);
    ASSERT_EQ(f.summary.grid(0).buttonColour(4, 1), kRed);
    // Clears the errors at the card, but the led and the button stay red until the inputs band
    // comes round again, four ticks after its last refresh.
    poll(f.rig, "INPUT", 1, 0);
    for (int i = 0; i < 3; ++i)
        f.summary.tick(); // outputs, matrices, power
    EXPECT_EQ(f.summary.led(0), kRed);
    f.summary.tick(); // inputs again
    EXPECT_EQ(f.summary.led(0), kGreen);
    EXPECT_EQ(f.summary.grid(0).buttonColour(4, 1), kGreen);
}

TEST(CommSummary, LayoutCentresFiveBandsOfAFifthOfTheHeight) {
    struct Case {
        int width;
        int height;
        int bandWidth;
        int x;
        int bandWidthShown;
        int bandHeight;
    };
    const Case cases[] = {
        {1000, 900, 600, 200, 600, 180}, {500, 703, 600, 0, 500, 141}, {0, 0, 600, 0, 0, 0}};
    for (const Case& c : cases) {
        const auto bands = commSummaryLayout(c.width, c.height, c.bandWidth);
        for (int i = 0; i < 5; ++i) {
            const WindowRect& r = bands.at(static_cast<std::size_t>(i));
            // Each band's top is the margin plus i band heights and i gaps above it.
            EXPECT_EQ(r, (WindowRect{c.x, kCommBandMargin + i * (c.bandHeight + kCommBandGap),
                                     c.bandWidthShown, c.bandHeight}))
                << c.width << "x" << c.height << " band " << i;
        }
    }
}

} // namespace
} // namespace tessivar
