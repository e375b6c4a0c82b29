/*
 * Checks the scratchpad text format. parseScratchLine reads one line against an output range and
 * gives a Route, a Sync, an empty ScratchLine for a line to skip, or Invalid. readScratchText
 * applies it line by line, and any Invalid line marks the whole read invalid. scratchBody and
 * scratchHeaderLine write the text back out.
 */
#include "switching/ScratchpadFile.h"
#include "switching/SwitchGrid.h"

#include <gtest/gtest.h>

#include <string>

namespace tessivar {
namespace {

using Kind = ScratchLine::Kind;

// Lines with a comma but an unknown keyword, too few fields, or out-of-range or non-numeric
// numbers are skipped. A non-empty line with no comma is Invalid unless it starts with "#". A
// fractional input is rounded, 7.5 to 8. SYN counts only with 1.
TEST(ScratchpadFile, ReaderGrammar) {
    struct Case {
        const char* line;
        ScratchLine expected;
    } cases[] = {
        {"", {}},
        {"#Scratchpad File for ZVK utility,  created: 5/22/2007, 2:05:09 PM", {}},
        {"# SWX,3,5,1", {}},
        {"SWX,3,5,1", {Kind::Route, 3, 5}},
        {"SWX,3,5", {Kind::Route, 3, 5}},
        {" SWX , 3 , 5 ,1,extra", {Kind::Route, 3, 5}},
        {"SWX,3,7.5,1", {Kind::Route, 3, 8}},
        {"SWX,3,6.5,1", {Kind::Route, 3, 6}}, // halves go to the even neighbour
        {"SYN,4,1", {Kind::Sync, 4, 0}},
        {"SYN,4,0", {}},
        {"SYN,4,2", {}},
        {"SYN,4", {}},
        {"SWX,3", {}},         // two fields: skipped
        {"SWX,3,0,1", {}},     // input 0
        {"SWX,3,-2,1", {}},    // negative input
        {"SWX,0,5,1", {}},     // output below the range
        {"SWX,33,5,1", {}},    // output beyond the range
        {"SWX,3,40000,1", {}}, // an input no 16-bit field holds
        {"SWX,99999999999999999999,5,1", {}},
        {"swx,3,5,1", {}}, // lower case is another keyword
        {"SYNC,3,1", {}},
        {"XYZ,1", {}},
        {"SWX", {Kind::Invalid}},
        {"   ", {Kind::Invalid}},
        {"  #comment", {Kind::Invalid}}, // no comma, so the "#" is not at its start
        {"hello", {Kind::Invalid}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseScratchLine(c.line, 1, 32), c.expected) << "'" << c.line << "'";
}

TEST(ScratchpadFile, ReadsEveryLineEndAndStopsAtTheFirstInvalidLine) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const std::string e = end;
        const std::string text =
            "#header" + e + "SYN,1,1" + e + e + "SWX,1,4,1" + e + "SYN,2,0" + e + "SWX,2,9,1";
        const ScratchRead read = readScratchText(text, 1, 8);
        EXPECT_TRUE(read.valid);
        ASSERT_EQ(read.entries.size(), 3U);
        EXPECT_EQ(read.entries[0], (ScratchLine{Kind::Sync, 1, 0}));
        EXPECT_EQ(read.entries[1], (ScratchLine{Kind::Route, 1, 4}));
        EXPECT_EQ(read.entries[2], (ScratchLine{Kind::Route, 2, 9}));
    }
    // The bare "SWX" in the middle makes the whole read invalid, even with good lines on either
    // side.
    const ScratchRead bad = readScratchText("SWX,1,4,1\r\nSWX\r\nSWX,2,5,1\r\n", 1, 8);
    EXPECT_FALSE(bad.valid);
}

// Every row writes a SYN line carrying its Sync2 mark, followed by a SWX line only when the chosen
// column holds a positive input that fits 16 bits. Row 4's "---" and row 5's 40000 give no route.
TEST(ScratchpadFile, BodyHasASyncLinePerRowAndARouteLineForPositiveSources) {
    SpreadGrid grid;
    buildSwitchGrid(grid, 1, 5);
    grid.setText(kColScratch, 2, "7");
    grid.setChecked(kColSync2, 3, true);
    grid.setText(kColScratch, 4, "---");
    grid.setText(kColScratch, 5, "40000"); // cannot be sent, so it is not kept either
    grid.setText(kColStatus, 1, "5");
    EXPECT_EQ(scratchBody(grid, kColScratch), "SYN,1,0\r\nSYN,2,0\r\nSWX,2,7,1\r\nSYN,3,1\r\n"
                                              "SYN,4,0\r\nSYN,5,0\r\n");
    // Written from the Status column, row 1's "5" becomes the route, and the Scratch values are
    // ignored.
    EXPECT_EQ(scratchBody(grid, kColStatus), "SYN,1,0\r\nSWX,1,5,1\r\nSYN,2,0\r\nSYN,3,1\r\n"
                                             "SYN,4,0\r\nSYN,5,0\r\n");
    // The date and time are written into the header exactly as given.
    EXPECT_EQ(scratchHeaderLine("5/22/2007", "2:05:09 PM"),
              "#Scratchpad File for ZVK utility,  created: 5/22/2007, 2:05:09 PM");
}

} // namespace
} // namespace tessivar
