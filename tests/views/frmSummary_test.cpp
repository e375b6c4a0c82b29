/*
 * Tests for the card summary window, which lists the INPUT, OUTPUT or MATRIX cards chosen by its
 * tree key in a 64-row grid. Each card is polled on its own status command through the MonitorRig,
 * and a refresh shows each valid card's subtype, error total, rail verdict from railVerdict, and
 * temperature, colouring the row red for errors, heat or bad rails. Rows past the roll call are
 * cleared, rows of invalid cards keep their colour, and activation asks the callback for the
 * card's window. summaryGridRect places the grid in the client area.
 */
#include "views/frmSummary.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"
#include "support/CardReplies.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tessivar {
namespace {

using testing::cardStatusReply;
using testing::MonitorRig;
using testing::statusWord1;

// The word that carries a card's temperature, by category.
int temperatureWord(const std::string& category) {
    // Inputs carry their temperature in word 3, outputs in word 10, and every other category in
    // word 2.
    if (category == "INPUT")
        return 3;
    if (category == "OUTPUT")
        return 10;
    return 2;
}

// Polls a card once with the given subtype, rails, temperature and error total.
void poll(MonitorRig& rig, const std::string& category, int slot, int od1, int temperature,
          int total) {
    // The command and word count come from the shared test helpers, so the reply fits what the
    // card's record expects.
    const std::string command = testing::statusCommand(category, slot);
    // Only word 1 and the temperature word are set; the error total is passed on with the reply.
    rig.channel.replies[command] =
        cardStatusReply(command, testing::expectedWords(category, slot),
                        {{1, od1}, {temperatureWord(category), temperature}}, total);
    // The record reads the reply at once, so the next refresh shows it.
    rig.inventory.card(category, static_cast<std::int16_t>(slot))->updateStatus();
}

// A silenced and polled card is not valid, as if it had gone offline.
void takeOffline(MonitorRig& rig, const std::string& category, int slot) {
    rig.silence(category, slot);
    rig.inventory.card(category, static_cast<std::int16_t>(slot))->updateStatus();
}

std::vector<std::string> rowTexts(const SpreadGrid& grid, int row) {
    std::vector<std::string> texts;
    for (int col = 1; col <= grid.maxCols(); ++col)
        texts.push_back(grid.text(col, row));
    return texts;
}

// Short names that keep the rail tables readable.
const bool Y = true;
const bool N = false;

// Category and subtype are matched exactly and case-sensitively; a subtype that is not listed
// needs all four rails, while a listed one needs only its own.
TEST(SummaryRailRule, TheFirstMatchingLineDecidesWhichRailsCount) {
    struct Case {
        const char* category;
        const char* subType;
        // Flag order is the order the verdict reads them in.
        RailFlags flags; // 3.3 V, 5 V, 28 V, 4.5 V
        const char* verdict;
    };
    // For example, HD64x64 passes without 4.5 V but fails without 5 V, and SD/BNC passes with only
    // 3.3 V and 28 V.
    const Case cases[] = {
        {"MATRIX", "HD144x144", {Y, Y, Y, N}, "BAD"},
        {"MATRIX", "HD72x72", {Y, Y, Y, N}, "BAD"},
        {"MATRIX", "HD128x128", {Y, Y, Y, Y}, "OK"},
        {"MATRIX", "HD64x64", {Y, Y, Y, N}, "OK"},
        {"MATRIX", "HD64x64", {Y, N, Y, Y}, "BAD"},
        {"MATRIX", "hd144x144", {Y, Y, Y, N}, "OK"}, // exact: not a listed subtype
        {"INPUT", "ANALOG", {Y, Y, Y, N}, "OK"},
        {"OUTPUT", "ANALOG", {Y, Y, N, Y}, "BAD"},
        {"OUTPUT", "MR/RECLK", {Y, Y, Y, N}, "OK"},
        {"OUTPUT", "MR/NOCLK", {Y, N, Y, Y}, "BAD"},
        {"OUTPUT", "SD/BNC", {Y, N, Y, N}, "OK"},
        {"OUTPUT", "HD/FIBER", {Y, Y, N, Y}, "BAD"},
        {"OUTPUT", "MR/FIBER", {N, Y, Y, Y}, "BAD"},
        {"INPUT", "MULTIRATE", {Y, N, Y, N}, "OK"},
        {"INPUT", "ANALOGHI", {Y, Y, Y, N}, "OK"},
        {"OUTPUT", "ANALOGHI", {Y, Y, Y, N}, "BAD"}, // not listed for outputs: all four
        {"INPUT", "FIBER", {Y, N, Y, N}, "OK"},
        {"INPUT", "FIBER/EXP", {Y, N, Y, N}, "OK"},
        {"INPUT", "FIBER/EXP", {N, Y, Y, Y}, "BAD"},
        {"OUTPUT", "FIBER/EXP", {Y, N, Y, N}, "OK"},
        {"INPUT", "HD", {Y, Y, Y, N}, "BAD"},
        {"INPUT", "unknown", {Y, Y, Y, Y}, "OK"},
        {"input", "ANALOG", {Y, Y, Y, N}, "BAD"}, // exact category: falls to the last line
    };
    // The category and subtype print on a failure.
    for (const Case& c : cases)
        EXPECT_EQ(railVerdict(c.category, c.subType, c.flags), c.verdict)
            << c.category << " " << c.subType;
}

// Columns: number, valid, subtype, error total, rail verdict and temperature, with the row colour
// checked apart.
TEST(SummaryRows, ValidCardsShowTheirRecordAndRedMarksErrorsHeatAndBadRails) {
    struct Case {
        const char* category;
        int od1;
        int temperature;
        int errors;
        std::vector<std::string> texts;
        Colour colour;
    };
    // Subtype 0 with every rail present, which is good for every category used here.
    const int good = statusWord1(0, Y, Y, Y, Y);
    // 80 degrees stays white and 81 turns red, as does a single error; MATRIX subtype 3 is
    // HD144x144 and fails without its 4.5 V rail.
    const Case cases[] = {
        {"INPUT",
         good,
         80,
         0,
         {"1", "YES", "HD", "0", "OK",
          "80\xC2\xB0"
          "C"},
         kWhite},
        {"INPUT",
         good,
         81,
         0,
         {"1", "YES", "HD", "0", "OK",
          "81\xC2\xB0"
          "C"},
         kRed},
        {"INPUT",
         good,
         30,
         1,
         {"1", "YES", "HD", "1", "OK",
          "30\xC2\xB0"
          "C"},
         kRed},
        {"INPUT",
         statusWord1(7, Y, N, Y, N),
         30,
         0,
         {"1", "YES", "FIBER/EXP", "0", "OK",
          "30\xC2\xB0"
          "C"},
         kWhite},
        {"OUTPUT",
         statusWord1(10, Y, N, Y, Y),
         40,
         0,
         {"1", "YES", "SD/BNC", "0", "OK",
          "40\xC2\xB0"
          "C"},
         kWhite},
        {"MATRIX",
         statusWord1(3, Y, Y, Y, N),
         40,
         0,
         {"1", "YES", "HD144x144", "0", "BAD",
          "40\xC2\xB0"
          "C"},
         kRed},
        {"MATRIX",
         statusWord1(0, Y, Y, Y, N),
         40,
         0,
         {"1", "YES", "HD64x64", "0", "OK",
          "40\xC2\xB0"
          "C"},
         kWhite},
    };
    // Only these exactly spelled tree keys select a category.
    const std::map<std::string, std::string> keys = {
        {"INPUT", "Input"}, {"OUTPUT", "Output"}, {"MATRIX", "Matrix"}};
    for (const Case& c : cases) {
        MonitorRig rig;
        // One card of each category, so row 1 exists whichever key is used.
        rig.start({1, 1, 1, 0, 0});
        poll(rig, c.category, 1, c.od1, c.temperature, c.errors);
        // No callback is needed, since this test activates no row.
        frmSummary summary(rig.inventory, keys.at(c.category), nullptr);
        summary.refresh();
        EXPECT_EQ(rowTexts(summary.fpSpreadSum(), 1), c.texts) << c.category << c.temperature;
        // Streaming the temperature tells the cases apart.
        EXPECT_EQ(summary.fpSpreadSum().rowColour(1), c.colour) << c.category << c.temperature;
    }
}

// Placeholders replace the text of a card gone offline, but its row keeps the colour from its last
// valid refresh.
TEST(SummaryRows, ACardThatGoesOfflineShowsPlaceholdersAndKeepsItsColour) {
    MonitorRig rig;
    // Three input cards: two are polled, and card 3 is left as the rig starts it.
    rig.start({3, 0, 0, 0, 0});
    const int good = statusWord1(0, Y, Y, Y, Y);
    poll(rig, "INPUT", 1, good, 30, 4); // red
    poll(rig, "INPUT", 2, good, 30, 0); // white
    frmSummary summary(rig.inventory, "Input", nullptr);
    // The first refresh sets rows 1 red for its four errors and row 2 white.
    summary.refresh();
    takeOffline(rig, "INPUT", 1);
    takeOffline(rig, "INPUT", 2);
    summary.refresh();
    // "No" goes in the valid column, dashes everywhere else.
    const std::vector<std::string> placeholders = {"--", "No", "--", "--", "--", "--"};
    EXPECT_EQ(rowTexts(summary.fpSpreadSum(), 1), placeholders);
    EXPECT_EQ(rowTexts(summary.fpSpreadSum(), 2), placeholders);
    // Row 1 keeps red from its errors, and row 2 keeps white.
    EXPECT_EQ(summary.fpSpreadSum().rowColour(1), kRed);
    EXPECT_EQ(summary.fpSpreadSum().rowColour(2), kWhite);
    // Card 3 was never taken offline, so it still shows as valid.
    EXPECT_EQ(rowTexts(summary.fpSpreadSum(), 3)[1], "YES");
    EXPECT_EQ(rowTexts(summary.fpSpreadSum(), 4), std::vector<std::string>(6)); // no card 4
}

// The key must match exactly; "input", "IC3" and an empty key all give an empty category and
// caption.
TEST(SummaryRows, TheCategoryAndCaptionComeFromTheSelectedTreeKey) {
    struct Case {
        const char* key;
        const char* category;
        const char* caption;
    };
    // Captions use each category's own plural, so MATRIX gives "Matrices Summary".
    const Case cases[] = {{"Input", "INPUT", "Inputs Summary"},
                          {"Output", "OUTPUT", "Outputs Summary"},
                          {"Matrix", "MATRIX", "Matrices Summary"},
                          {"input", "", ""},
                          {"IC3", "", ""},
                          {"", "", ""}};
    MonitorRig rig;
    // Two cards of each category, so row 1 has a card for every valid key.
    rig.start({2, 2, 2, 0, 0});
    for (const Case& c : cases) {
        std::vector<CardWindowRequest> opened;
        frmSummary summary(rig.inventory, c.key,
                           [&](const CardWindowRequest& r) { opened.push_back(r); });
        EXPECT_EQ(summary.category(), c.category) << c.key;
        EXPECT_EQ(summary.caption(), c.caption) << c.key;
        // The grid has 64 rows even when no category is chosen.
        EXPECT_EQ(summary.fpSpreadSum().maxRows(), 64);
        summary.refresh();
        // Row 1 is activated once per case; it opens a window only when a category was found.
        summary.fpSpreadSum().operatorActivateRow(1);
        // A window without a category fills nothing and opens nothing.
        EXPECT_EQ(summary.fpSpreadSum().text(2, 1).empty(), *c.category == '\0') << c.key;
        EXPECT_EQ(opened.size(), *c.category == '\0' ? 0U : 1U) << c.key;
    }
}

// A row opens only when it lists a card; an offline card still opens, since its row still holds
// the card.
TEST(SummaryRows, ActivationOpensTheCardWindowOnlyForRowsThatShowACard) {
    MonitorRig rig;
    rig.start({0, 3, 2, 0, 0});
    // Output 2 is not valid before any window is built.
    takeOffline(rig, "OUTPUT", 2);
    struct Case {
        const char* key;
        int row;
        std::vector<CardWindowRequest> expected;
    };
    // Row 0, rows past the last card and rows of another category all open nothing.
    const Case cases[] = {
        {"Output", 3, {{"frmOutputCard", "OUTPUT", 3, "Output 3"}}},
        // Not valid: the protocol still takes the card number, and opens nothing itself.
        {"Output", 2, {{"frmOutputCard", "OUTPUT", 2, "Output 2"}}},
        {"Matrix", 2, {{"frmMatrixCard", "MATRIX", 2, "Matrix 2"}}},
        {"Output", 4, {}},
        {"Output", 64, {}},
        {"Output", 0, {}},
        {"Matrix", 3, {}},
    };
    // A new window per case, so one case's activation never affects another.
    for (const Case& c : cases) {
        std::vector<CardWindowRequest> opened;
        frmSummary summary(rig.inventory, c.key,
                           [&](const CardWindowRequest& r) { opened.push_back(r); });
        summary.refresh();
        // Activation passes the request to the callback, and the summary opens nothing itself.
        summary.fpSpreadSum().operatorActivateRow(c.row);
        EXPECT_EQ(opened, c.expected) << c.key << " row " << c.row;
    }
}

// Seventy input cards, but the grid stops at row 64 and activation of row 65 is ignored.
TEST(SummaryRows, ARollCallOfMoreCardsThanRowsFillsTheGridAndNoMore) {
    MonitorRig rig;
    // Only input cards, so the cards past 64 have no row at all.
    rig.start({70, 0, 0, 0, 0});
    std::vector<CardWindowRequest> opened;
    frmSummary summary(rig.inventory, "Input",
                       [&](const CardWindowRequest& r) { opened.push_back(r); });
    summary.refresh();
    // The grid keeps 64 rows rather than growing with the roll call.
    EXPECT_EQ(summary.fpSpreadSum().maxRows(), 64);
    // Row 64 shows card 64, so rows match card numbers one to one.
    EXPECT_EQ(summary.fpSpreadSum().text(1, 64), "64");
    summary.fpSpreadSum().operatorActivateRow(64);
    // Only the activation of row 64 reaches the callback.
    summary.fpSpreadSum().operatorActivateRow(65);
    EXPECT_EQ(opened, (std::vector<CardWindowRequest>{{"frmInputCard", "INPUT", 64, "Input 64"}}));
}

// A rebuild to fewer cards must clear the leftover row, text and colour alike.
TEST(SummaryRows, AfterARebuildWithFewerCardsTheRowsBelowAreEmptyAgain) {
    MonitorRig rig;
    rig.start({0, 0, 3, 0, 0});
    // Matrix 3 runs at 90 degrees, so its row is red before the rebuild.
    poll(rig, "MATRIX", 3, statusWord1(0, Y, Y, Y, Y), 90, 0); // hot: red
    frmSummary summary(rig.inventory, "Matrix", nullptr);
    summary.refresh();
    ASSERT_EQ(summary.fpSpreadSum().rowColour(3), kRed);
    // The roll call drops to two matrices, and InitCardArrays rebuilds the records from it.
    rig.scriptFrame({0, 0, 2, 0, 0});
    // Rebuilding the records alone changes nothing shown until the next refresh.
    rig.inventory.InitCardArrays();
    summary.refresh();
    // Row 3 is empty again and back to white, not the red it had.
    EXPECT_EQ(rowTexts(summary.fpSpreadSum(), 3), std::vector<std::string>(6));
    EXPECT_EQ(summary.fpSpreadSum().rowColour(3), kWhite);
    EXPECT_EQ(summary.fpSpreadSum().text(1, 2), "2");
}

// The width is min(gridWidth, clientWidth), x is half of what is left, and the height is
// clientHeight * 6 / 10, truncated.
TEST(SummaryLayout, TheGridIsCentredAndSixTenthsOfTheHeight) {
    struct Case {
        int clientWidth;
        int clientHeight;
        int gridWidth;
        WindowRect expected;
    };
    // 1000 - 600 leaves 400, so x is 200; 601 leaves 1, which halves to 0; 555 * 0.6 gives 333.
    const Case cases[] = {
        {1000, 800, 600, {200, kSummaryTopMargin, 600, 480}},
        {601, 555, 600, {0, kSummaryTopMargin, 600, 333}},
        {400, 100, 600, {0, kSummaryTopMargin, 400, 60}}, // never wider than the window
        {0, 0, 600, {0, kSummaryTopMargin, 0, 0}},
    };
    // Both sizes print on a failure.
    for (const Case& c : cases)
        EXPECT_EQ(summaryGridRect(c.clientWidth, c.clientHeight, c.gridWidth), c.expected)
            << c.clientWidth << "x" << c.clientHeight;
}

} // namespace
} // namespace tessivar
