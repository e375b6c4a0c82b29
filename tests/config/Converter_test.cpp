/*
 * Checks the converter option set text, how the frame's "AS" replies are read, the summary cell
 * words, and the three converter forms. Each form test builds a ConverterRig, loads canned replies
 * keyed by command text into its channel, drives the form, and compares the commands the channel
 * recorded and the messages the prompt showed. HeldFrameCalls keeps frame calls until they are
 * released, so the last two tests can see what the forms do before any answer is in.
 */
#include "config/ConverterOptions.h"
#include "config/frmConvPort.h"
#include "config/frmConvRange.h"
#include "config/frmConvSummary.h"

#include "monitor/MonitorRig.h"
#include "support/HeldFrameCalls.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessivar {
namespace {

using testing::HeldFrameCalls;
using testing::MonitorRig;

// Takes the four flags in the order of the set text's fields, S, C, 4 and F, so a case reads as
// opts(S, C, 4, F); 4 set means 4:3 and clear means 16:9.
ConverterOptions opts(bool s, bool c, bool four, bool f) {
    ConverterOptions o;
    o.safeGraticule = s;
    o.sideCrop = c;
    o.aspect4to3 = four;
    o.focusMode = f;
    return o;
}

// The output number comes first, then each field letter with + for on and - for off: output 10
// with only focus on gives "10,S-,C-,4-,F+".
TEST(ConverterOptions, TheSetTextIsTheOutputAndFourSignedFields) {
    EXPECT_EQ(converterOptionText(10, opts(false, false, false, true)), "10,S-,C-,4-,F+");
    EXPECT_EQ(converterOptionText(512, opts(true, true, true, false)), "512,S+,C+,4+,F-");
}

// Each case pairs a reply with what it should read as, or nullopt when there is nothing to show.
// Each letter is looked for only after the previous field, so in "1,C+,S+,4+,F+" the C before S is
// never seen and reads as off, and in "1,F+,4+,C+,S+" only S is found.
TEST(ConverterOptions, RepliesAreReadInTheOrderSC4FAndNeverPastTheirEnd) {
    const std::optional<ConverterOptions> none;
    const struct {
        const char* reply;
        std::optional<ConverterOptions> read;
    } cases[] = {
        {"97,S+,C-,4-,F+\r\n>", opts(true, false, false, true)},
        {"98,S-,C+,4+,F-\r\n>", opts(false, true, true, false)},
        {"5, S + , C + , 4 + , F +\r\n>", opts(true, true, true, true)},
        // An echo of the query is skipped; its "S" is not the graticule's.
        {"AS 97\r\n97,S+,C-,4-,F+\r\n>", opts(true, false, false, true)},
        {"\r\nAS 98\r\n98,S-,C+,4+,F-\r\n>", opts(false, true, true, false)},
        {"AS 97\r\n>", none},
        {"AS 97", none},
        // No options to show.
        {"", none},
        {">", none},
        {"no converter on output 5\r\n>", none},
        {"s+,c+,4+,f+", none},
        // Cut short: the missing fields read as off and 16:9.
        {"S", opts(false, false, false, false)},
        {"S+", opts(true, false, false, false)},
        {"1,S+,C", opts(true, false, false, false)},
        {"1,S+,C+,4", opts(true, true, false, false)},
        {"1,S+,C+,4+,F", opts(true, true, true, false)},
        {"1,S+,4+,F+", opts(true, false, true, true)},
        {"S +   ", opts(true, false, false, false)},
        // Out of order: every field is looked for after the one before it.
        {"1,C+,S+,4+,F+", opts(true, false, true, true)},
        {"1,F+,4+,C+,S+", opts(true, false, false, false)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readConverterReply(c.reply), c.read) << c.reply;
    }
}

// Read options show ON or OFF for each flag and 4:3 or 16:9 for the aspect; options that were not
// read show "--" in all four cells.
TEST(ConverterOptions, SummaryCells) {
    const ConverterCells read = converterCells(opts(true, false, false, true));
    EXPECT_EQ(read.safeGraticule, "ON");
    EXPECT_EQ(read.sideCrop, "OFF");
    EXPECT_EQ(read.focusMode, "ON");
    EXPECT_EQ(read.aspectRatio, "16:9");
    EXPECT_EQ(converterCells(opts(false, true, true, false)).aspectRatio, "4:3");
    const ConverterCells unread = converterCells(std::nullopt);
    for (const std::string& cell :
         {unread.safeGraticule, unread.sideCrop, unread.focusMode, unread.aspectRatio})
        EXPECT_EQ(cell, "--");
}

// Clears the commands that start() recorded, so each test compares only what its own form sends.
// Base members are built before this one, so calls binds to a rig that already exists.
struct ConverterRig : MonitorRig {
    ConverterRig() {
        start({0, 4, 0, 0, 0});
        channel.commands.clear();
    }
    DirectFrameCalls calls{commands, inventory, channel};
};

// The form opens with only 4:3 set. Each execute checks the typed range, sends one "AS" set text
// per output, and tells the outcome in the singular or the plural.
TEST(ConverterRange, OptionsOfTheControlsGoToEveryOutputOfTheRange) {
    ConverterRig rig;
    ConvRangeForm form(rig.inventory, rig.calls, rig.prompt);
    EXPECT_EQ(form.options, opts(false, false, true, false)) << "4:3 and nothing checked at open";
    form.txtStart = "10";
    form.txtEnd = "0010";
    form.options = opts(false, false, false, true);
    ASSERT_TRUE(form.execute().has_value());
    EXPECT_EQ(rig.channel.commands, std::vector<std::string>{"AS 10,S-,C-,4-,F+"});
    // The end box is rewritten as the number it was read as: "0010" becomes "10".
    EXPECT_EQ(form.txtEnd, "10");
    EXPECT_EQ(rig.prompt.messages(),
              std::vector<std::string>{"HD to SD channel set for output 10"});

    rig.channel.commands.clear();
    form.txtStart = "63";
    form.txtEnd = "64";
    form.options = opts(true, true, true, false);
    form.execute();
    EXPECT_EQ(rig.channel.commands,
              (std::vector<std::string>{"AS 63,S+,C+,4+,F-", "AS 64,S+,C+,4+,F-"}));
    EXPECT_EQ(rig.prompt.messages().back(), "HD to SD channels set for outputs 63 to 64");

    rig.channel.commands.clear();
    // 65 is past the last output this rig allows, so the check refuses the range before anything
    // is sent.
    form.txtStart = "64";
    form.txtEnd = "65";
    form.execute();
    EXPECT_TRUE(rig.channel.commands.empty());
    EXPECT_EQ(rig.prompt.messages().back(), "The end value is not a valid output.");
}

// Card 3 covers outputs (3 - 1) * 16 + 1 = 33 up to 48. Output 34's reply starts with an echo of
// the query, and output 48's reply has no options, so its row shows "--".
TEST(ConverterSummary, RowsAreTheSixteenOutputsOfItsCard) {
    ConverterRig rig;
    rig.channel.replies["AS 33"] = "33,S+,C-,4-,F+\r\n>";
    rig.channel.replies["AS 34"] = "AS 34\r\n34,S-,C+,4+,F-\r\n>";
    rig.channel.replies["AS 48"] = "no converter on output 48\r\n>";
    ConvSummaryForm form(rig.calls, 3);
    int hiddenWrites = 0;
    // Counts the cell writes made while the grid is hidden; the other view calls are ignored.
    struct Watch : SpreadGrid::IView {
        explicit Watch(SpreadGrid& g, int& n) : grid(g), writes(n) {}
        void shapeChanged() override {}
        void cellsChanged(int, int, int, int) override { writes += grid.shown() ? 0 : 1; }
        void headersChanged() override {}
        void selectionChanged() override {}
        void shownChanged(bool) override {}
        bool isRowVisible(int) const override { return true; }
        SpreadGrid& grid;
        int& writes;
    } watch(form.grid(), hiddenWrites);
    form.grid().setView(&watch);
    form.fill();
    form.grid().setView(nullptr);
    EXPECT_GT(hiddenWrites, 0) << "the rows are written while the grid is hidden";
    EXPECT_TRUE(form.grid().shown());

    std::vector<std::string> queries;
    for (int n = 33; n <= 48; ++n)
        queries.push_back("AS " + std::to_string(n));
    EXPECT_EQ(rig.channel.commands, queries);
    const SpreadGrid& g = form.grid();
    const std::vector<std::vector<std::string>> rows = {
        {"33", "ON", "OFF", "ON", "16:9"},
        {"34", "OFF", "ON", "OFF", "4:3"},
    };
    // Grid rows start at 1, so output 33 + r is on row r + 1, and columns 1 to 5 follow the order
    // of the expected rows.
    for (int r = 0; r < 2; ++r)
        for (int col = 1; col <= 5; ++col)
            EXPECT_EQ(g.text(col, r + 1), rows[static_cast<std::size_t>(r)][col - 1]);
    EXPECT_EQ(g.text(1, 16), "48");
    EXPECT_EQ(g.text(5, 16), "--");

    // Row 2 of card 3 is output 32 + 2 = 34, and choosing it also makes 34 the form's port number.
    EXPECT_EQ(form.chooseRow(2), std::optional<std::int16_t>(34));
    EXPECT_EQ(form.getPortNumber(), 34);
    EXPECT_EQ(convPortTitle(34), "Output Port 34");
}

// Cards 0 and -3 put every row below output 1, so nothing is queried, the cells stay "--" and no
// row can be chosen. For card 2048, row 15 is 2047 * 16 + 15 = 32767, so row 16 has no output.
TEST(ConverterSummary, NoQueryForOutputsBelowOne) {
    ConverterRig rig;
    for (std::int16_t card : {std::int16_t{0}, std::int16_t{-3}}) {
        ConvSummaryForm form(rig.calls, card);
        form.fill();
        EXPECT_TRUE(rig.channel.commands.empty()) << card;
        EXPECT_EQ(form.grid().text(1, 1), "--");
        EXPECT_EQ(form.grid().text(2, 16), "--");
        EXPECT_FALSE(form.chooseRow(1).has_value());
        EXPECT_EQ(form.getPortNumber(), 0);
    }
    ConvSummaryForm last(rig.calls, 2048);
    EXPECT_EQ(last.outputOfRow(15), std::optional<std::int16_t>(32767));
    EXPECT_FALSE(last.outputOfRow(16).has_value()) << "past the last 16-bit output";
}

// Load sends "AS 97", and OK sends the set text built from the boxes as load left them. An empty
// reply leaves every box off and the aspect unknown, so OK sends 4- for the aspect. Port 0 sends
// nothing at all.
TEST(ConverterPort, ReadsAndSetsOneOutput) {
    const struct {
        const char* reply;
        bool grat, crop, focus;
        std::optional<bool> aspect;
        const char* sent;
    } cases[] = {
        {"97,S+,C-,4-,F+\r\n>", true, false, true, false, "AS 97,S+,C-,4-,F+"},
        {"97,S-,C+,4+,F-\r\n>", false, true, false, true, "AS 97,S-,C+,4+,F-"},
        {"", false, false, false, std::nullopt, "AS 97,S-,C-,4-,F-"},
    };
    for (const auto& c : cases) {
        ConverterRig rig;
        rig.channel.replies["AS 97"] = c.reply;
        ConvPortForm form(rig.calls, 97);
        form.load();
        EXPECT_EQ(form.chkGrad, c.grat) << c.reply;
        EXPECT_EQ(form.chkCrop, c.crop) << c.reply;
        EXPECT_EQ(form.chkFocus, c.focus) << c.reply;
        EXPECT_EQ(form.aspect4to3, c.aspect) << c.reply;
        form.ok();
        EXPECT_EQ(rig.channel.commands, (std::vector<std::string>{"AS 97", c.sent}));
    }
    ConverterRig rig;
    ConvPortForm nowhere(rig.calls, 0);
    nowhere.load();
    nowhere.chkGrad = true;
    nowhere.ok();
    EXPECT_TRUE(rig.channel.commands.empty());
}

// The port's options are sent back as the controls show them, so OK waits until they show
// what the output has; the summary stays hidden until the last fill asked for is in.
TEST(ConverterPort, OkWaitsForTheOutputsOptions) {
    ConverterRig rig;
    rig.channel.replies["AS 97"] = "97,S+,C-,4-,F+\r\n>";
    // Calls made through held wait until released, so the test can press OK while the read is
    // still out.
    HeldFrameCalls held(rig.calls);
    ConvPortForm form(held, 97);
    int changes = 0;
    form.changed = [&] { ++changes; };
    form.load();
    // While the read is out, OK refuses, and the one pending call is the read itself.
    EXPECT_TRUE(form.reading());
    EXPECT_FALSE(form.ok()) << "nothing read, nothing to send back";
    EXPECT_EQ(held.pending(), 1);
    // The release fills the boxes and fires changed once; OK then queues the set text, which the
    // second release sends.
    held.release();
    EXPECT_FALSE(form.reading());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(form.chkGrad);
    EXPECT_TRUE(form.ok());
    held.release();
    EXPECT_EQ(rig.channel.commands, (std::vector<std::string>{"AS 97", "AS 97,S+,C-,4-,F+"}));
}

TEST(ConverterSummary, TheGridShowsOnceTheLastFillIsIn) {
    ConverterRig rig;
    HeldFrameCalls held(rig.calls);
    ConvSummaryForm form(held, 3);
    // Two fills are asked before any answer comes. The first release runs its sixteen queries, but
    // the grid stays hidden while the second fill is pending, and it shows only after that fill's
    // queries are in, 32 in all.
    form.fill();
    form.fill(); // the window came to the front before the first answers
    EXPECT_FALSE(form.grid().shown());
    EXPECT_TRUE(rig.channel.commands.empty());
    held.releaseNext();
    EXPECT_EQ(rig.channel.commands.size(), 16U);
    EXPECT_FALSE(form.grid().shown()) << "more answers are on their way";
    held.releaseNext();
    EXPECT_TRUE(form.grid().shown());
    EXPECT_EQ(rig.channel.commands.size(), 32U);
    EXPECT_EQ(form.grid().text(1, 16), "48");
}

} // namespace
} // namespace tessivar
