/*
 * Checks the grid helpers that act on a SpreadGrid built by buildSwitchGrid, with columns Output,
 * Status, Scratch and Sync2 as 1 to 4 and one row per output. MarkedGrid gives every cell a
 * distinct value, so each case can see which cells a helper touched. The helpers act on the
 * selection blocks, or on the active cell when there are none. The ones returning text give "" on
 * success and a message when they refuse.
 */
#include "switching/SwitchGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

// An 8-output grid whose scratch column holds "s1".."s8" and whose Sync2 marks are set on
// the even rows, so every cell moved, cleared or filled is visible.
struct MarkedGrid {
    // Status holds "101" to "108", Scratch "s1" to "s8", and Sync2 reads "1" on even rows and "0"
    // on odd ones.
    MarkedGrid() {
        buildSwitchGrid(grid, 1, 8);
        for (int row = 1; row <= 8; ++row) {
            grid.setText(kColStatus, row, std::to_string(100 + row));
            grid.setText(kColScratch, row, "s" + std::to_string(row));
            grid.setChecked(kColSync2, row, row % 2 == 0);
        }
    }
    std::vector<std::string> column(int col) const {
        std::vector<std::string> texts;
        for (int row = 1; row <= grid.maxRows(); ++row)
            texts.push_back(grid.text(col, row));
        return texts;
    }
    SpreadGrid grid;
};

using Texts = std::vector<std::string>;

// Three outputs give three rows, each with its output number, "---" for no route, an empty Scratch
// and an unchecked Sync2 reading "0".
TEST(SwitchGrid, BuildWritesOutputsNoRouteAndUncheckedCentredSyncBoxes) {
    SpreadGrid grid;
    buildSwitchGrid(grid, 1, 3);
    EXPECT_EQ(grid.maxCols(), 4);
    EXPECT_EQ(grid.maxRows(), 3);
    EXPECT_EQ(grid.columnHeader(1), "Output");
    EXPECT_EQ(grid.columnHeader(4), "Sync2");
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(grid.text(kColOutput, row), std::to_string(row));
        EXPECT_EQ(grid.text(kColStatus, row), "---");
        EXPECT_EQ(grid.text(kColScratch, row), "");
        EXPECT_EQ(grid.kind(kColSync2, row), CellKind::CheckBox);
        EXPECT_TRUE(grid.centred(kColSync2, row));
        EXPECT_EQ(grid.text(kColSync2, row), "0");
    }
    // Only the scratch column takes typing.
    EXPECT_FALSE(grid.columnEditable(kColOutput));
    EXPECT_FALSE(grid.columnEditable(kColStatus));
    EXPECT_TRUE(grid.columnEditable(kColScratch));
}

// A -1 column means whole rows, columns 1 to 4. A -1 row means whole columns, rows 1 to 8. Only
// the first block is used. With no block the active cell is the range, and an active cell of 0,0
// gives an empty range.
TEST(SwitchGrid, PanelSelectionCoversWholeRowsAndColumnsAndFallsBackToTheActiveCell) {
    struct Case {
        const char* name;
        std::vector<GridBlock> blocks;
        int activeCol, activeRow;
        CellRange expected;
    } cases[] = {
        {"block", {{2, 3, 3, 5}}, 1, 1, {2, 3, 3, 5}},
        {"first block only", {{3, 6, 3, 7}, {1, 1, 4, 2}}, 1, 1, {3, 6, 3, 7}},
        {"whole rows", {{-1, 2, -1, 4}}, 1, 1, {1, 2, 4, 4}},
        {"whole columns are every row", {{3, -1, 4, -1}}, 1, 1, {3, 1, 4, 8}},
        {"active cell", {}, 3, 6, {3, 6, 3, 6}},
        {"no active cell", {}, 0, 0, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        MarkedGrid g;
        g.grid.setSelection(c.blocks);
        g.grid.setActiveCell(c.activeCol, c.activeRow);
        const CellRange r = panelSelection(g.grid);
        if (c.expected.empty())
            EXPECT_TRUE(r.empty()) << c.name;
        else
            EXPECT_EQ(r, c.expected) << c.name;
    }
}

// Only Scratch and Sync2 cells inside the range are emptied. An active cell in Status clears
// nothing, and a cleared Sync2 reads "" but stays a check box.
TEST(SwitchGrid, ClearSelectedEmptiesOnlyScratchCellsOfTheSelection) {
    struct Case {
        const char* name;
        std::vector<GridBlock> blocks;
        int activeCol, activeRow;
        Texts scratch;
        Texts sync;
    } cases[] = {
        {"columns 1 to 4 of rows 2..3",
         {{1, 2, 4, 3}},
         1,
         1,
         {"s1", "", "", "s4", "s5", "s6", "s7", "s8"},
         {"0", "", "", "1", "0", "1", "0", "1"}},
        {"active cell in Status, no block",
         {},
         2,
         4,
         {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"},
         {"0", "1", "0", "1", "0", "1", "0", "1"}},
        {"whole Sync2 column",
         {{4, -1, 4, -1}},
         1,
         1,
         {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"},
         {"", "", "", "", "", "", "", ""}},
        {"whole rows 7..8",
         {{-1, 7, -1, 8}},
         1,
         1,
         {"s1", "s2", "s3", "s4", "s5", "s6", "", ""},
         {"0", "1", "0", "1", "0", "1", "", ""}},
    };
    for (const Case& c : cases) {
        MarkedGrid g;
        g.grid.setSelection(c.blocks);
        g.grid.setActiveCell(c.activeCol, c.activeRow);
        clearSelected(g.grid);
        EXPECT_EQ(g.column(kColScratch), c.scratch) << c.name;
        EXPECT_EQ(g.column(kColSync2), c.sync) << c.name;
        EXPECT_EQ(g.column(kColOutput), (Texts{"1", "2", "3", "4", "5", "6", "7", "8"})) << c.name;
        EXPECT_EQ(g.grid.text(kColStatus, 2), "102") << c.name;
        EXPECT_EQ(g.grid.kind(kColSync2, 2), CellKind::CheckBox) << c.name;
    }
}

// Status values are copied into Scratch as text. "---" and "0" mean no route, so those rows are
// emptied; "7.5" is copied unchanged.
TEST(SwitchGrid, MoveStatusCopiesRoutesAndEmptiesRowsWithoutOne) {
    SpreadGrid grid;
    buildSwitchGrid(grid, 1, 4);
    const char* status[] = {"12", "---", "0", "7.5"};
    for (int row = 1; row <= 4; ++row) {
        grid.setText(kColStatus, row, status[row - 1]);
        grid.setText(kColScratch, row, "old");
    }
    moveStatus(grid);
    EXPECT_EQ(grid.text(kColScratch, 1), "12");
    EXPECT_EQ(grid.text(kColScratch, 2), "");
    EXPECT_EQ(grid.text(kColScratch, 3), "");
    EXPECT_EQ(grid.text(kColScratch, 4), "7.5");
}

// A fill down copies the block's first row, and a fill up copies its last, into the block's
// Scratch and Sync2 cells only. Down over rows 3 to 6 puts "s3" in rows 4 to 6. A block over
// Output and Status alone changes nothing yet still succeeds.
TEST(SwitchGrid, FillCopiesTheEdgeRowIntoTheScratchColumnsOfTheBlock) {
    struct Case {
        const char* name;
        GridBlock block;
        bool down;
        Texts scratch;
        Texts sync;
    } cases[] = {
        {"down over columns 1..3 fills Scratch only",
         {1, 3, 3, 6},
         true,
         {"s1", "s2", "s3", "s3", "s3", "s3", "s7", "s8"},
         {"0", "1", "0", "1", "0", "1", "0", "1"}},
        {"up over columns 3..4 copies the value and the mark",
         {3, 3, 4, 6},
         false,
         {"s1", "s2", "s6", "s6", "s6", "s6", "s7", "s8"},
         {"0", "1", "1", "1", "1", "1", "0", "1"}},
        {"whole Scratch column fills every row",
         {3, -1, 3, -1},
         true,
         {"s1", "s1", "s1", "s1", "s1", "s1", "s1", "s1"},
         {"0", "1", "0", "1", "0", "1", "0", "1"}},
        {"whole rows fill Scratch and Sync2",
         {-1, 7, -1, 8},
         false,
         {"s1", "s2", "s3", "s4", "s5", "s6", "s8", "s8"},
         {"0", "1", "0", "1", "0", "1", "1", "1"}},
        {"fixed columns only: nothing",
         {1, 2, 2, 5},
         true,
         {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"},
         {"0", "1", "0", "1", "0", "1", "0", "1"}},
    };
    for (const Case& c : cases) {
        MarkedGrid g;
        g.grid.setSelection({c.block});
        EXPECT_EQ(gridFill(g.grid, c.down), "") << c.name;
        EXPECT_EQ(g.column(kColScratch), c.scratch) << c.name;
        EXPECT_EQ(g.column(kColSync2), c.sync) << c.name;
        EXPECT_EQ(g.column(kColOutput), (Texts{"1", "2", "3", "4", "5", "6", "7", "8"})) << c.name;
        EXPECT_EQ(g.grid.text(kColStatus, 4), "104") << c.name;
    }
}

// An active cell alone is not enough: no block gives "No Selections to Fill", and two blocks give
// "Only one selection can be filled". Neither touches the grid.
TEST(SwitchGrid, FillAndDiagonalNeedExactlyOneBlock) {
    for (auto run : {+[](SpreadGrid& g) { return gridFill(g, true); },
                     +[](SpreadGrid& g) { return gridFill(g, false); },
                     +[](SpreadGrid& g) { return gridDiagonal(g); }}) {
        MarkedGrid g;
        g.grid.setActiveCell(3, 2);
        EXPECT_EQ(run(g.grid), "No Selections to Fill");
        g.grid.setSelection({{3, 1, 3, 2}, {3, 4, 3, 5}});
        EXPECT_EQ(run(g.grid), "Only one selection can be filled");
        EXPECT_EQ(g.column(kColScratch), (Texts{"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"}));
    }
}

// Each row after the first gets one more than the row above, in Scratch only. An empty or "---"
// first cell is left as it is, and the count starts at 1 on the next row. From "32766" the next
// row gets 32767, and rows past that keep their old values.
TEST(SwitchGrid, LoadDiagonalCountsUpFromTheFirstCellInTheScratchColumnOnly) {
    struct Case {
        const char* name;
        GridBlock block;
        const char* first;
        Texts scratch;
    } cases[] = {
        {"from 7", {3, 1, 3, 4}, "7", {"7", "8", "9", "10", "s5", "s6", "s7", "s8"}},
        {"empty first cell counts from 1",
         {1, 5, 4, 8},
         "",
         {"s1", "s2", "s3", "s4", "", "1", "2", "3"}},
        {"--- counts from 1",
         {3, 5, 3, 6},
         "---",
         {"s1", "s2", "s3", "s4", "---", "1", "s7", "s8"}},
        {"whole column", {3, -1, 3, -1}, "5", {"5", "6", "7", "8", "9", "10", "11", "12"}},
        // An input number ends at what a 16-bit field holds; below it nothing is written.
        {"stops at 32767",
         {3, 1, 3, 4},
         "32766",
         {"32766", "32767", "s3", "s4", "s5", "s6", "s7", "s8"}},
    };
    for (const Case& c : cases) {
        MarkedGrid g;
        // The first value goes in the block's first row, or in row 1 for a whole-column block.
        g.grid.setText(kColScratch, c.block.row1 == -1 ? 1 : c.block.row1, c.first);
        g.grid.setSelection({c.block});
        EXPECT_EQ(gridDiagonal(g.grid), "") << c.name;
        EXPECT_EQ(g.column(kColScratch), c.scratch) << c.name;
        EXPECT_EQ(g.column(kColSync2), (Texts{"0", "1", "0", "1", "0", "1", "0", "1"})) << c.name;
        EXPECT_EQ(g.column(kColOutput), (Texts{"1", "2", "3", "4", "5", "6", "7", "8"})) << c.name;
    }
}

// Only a single block with explicit rows and columns is reversed, and only its Scratch cells and,
// where the block covers them, Sync2 cells. Rows 1 to 2 with Sync2 swap both "s1"/"s2" and the
// marks. Whole rows, whole columns, one row, two blocks or none change nothing.
TEST(SwitchGrid, ReverseTurnsTheScratchPadOverAndNeverTheOutputs) {
    const Texts untouched{"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"};
    struct Case {
        const char* name;
        std::vector<GridBlock> blocks;
        Texts scratch;
        Texts sync;
    } cases[] = {
        {"rows 2..5 of Scratch",
         {{3, 2, 3, 5}},
         {"s1", "s5", "s4", "s3", "s2", "s6", "s7", "s8"},
         {"0", "1", "0", "1", "0", "1", "0", "1"}},
        {"columns 1..4 of rows 1..3: the pad turns, the outputs stay",
         {{1, 1, 4, 3}},
         {"s3", "s2", "s1", "s4", "s5", "s6", "s7", "s8"},
         {"0", "1", "0", "1", "0", "1", "0", "1"}},
        {"rows 1..2 with Sync2",
         {{3, 1, 4, 2}},
         {"s2", "s1", "s3", "s4", "s5", "s6", "s7", "s8"},
         {"1", "0", "0", "1", "0", "1", "0", "1"}},
        {"single row", {{3, 4, 3, 4}}, untouched, {"0", "1", "0", "1", "0", "1", "0", "1"}},
        {"whole rows", {{-1, 1, -1, 4}}, untouched, {"0", "1", "0", "1", "0", "1", "0", "1"}},
        {"whole columns", {{3, -1, 3, -1}}, untouched, {"0", "1", "0", "1", "0", "1", "0", "1"}},
        {"two blocks",
         {{3, 1, 3, 2}, {3, 5, 3, 6}},
         untouched,
         {"0", "1", "0", "1", "0", "1", "0", "1"}},
        {"none", {}, untouched, {"0", "1", "0", "1", "0", "1", "0", "1"}},
    };
    for (const Case& c : cases) {
        MarkedGrid g;
        g.grid.setSelection(c.blocks);
        reverseSelection(g.grid);
        EXPECT_EQ(g.column(kColScratch), c.scratch) << c.name;
        EXPECT_EQ(g.column(kColSync2), c.sync) << c.name;
        EXPECT_EQ(g.column(kColOutput), (Texts{"1", "2", "3", "4", "5", "6", "7", "8"})) << c.name;
        EXPECT_EQ(g.column(kColStatus),
                  (Texts{"101", "102", "103", "104", "105", "106", "107", "108"}))
            << c.name;
    }
}

} // namespace
} // namespace tessivar
