/*
 * Tests for a 1-based cell grid model: reads outside the grid give empty text and writes there are
 * dropped, reshaping keeps the overlapping cells and clamps the selection and active cell, and
 * clearing a range touches only texts. Program writes never reach the event callbacks, while the
 * operator* calls fire them only when the cell's kind, the column's editability or the bounds
 * allow. A RecordingView attached with setView records repaints and shown calls and answers row
 * visibility from a window of rows, so the tests can check that beginUpdate/endUpdate folds many
 * writes into one repaint block. Watchers from watchCells see the same blocks as the view, even
 * with no view set, until their handle is reset.
 */
#include "views/SpreadGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

// Records what the widget would be told, and answers visibility from a set of rows.
struct RecordingView : SpreadGrid::IView {
    void shapeChanged() override { ++shapes; }
    void cellsChanged(int c1, int r1, int c2, int r2) override {
        repaints.push_back({c1, r1, c2, r2});
    }
    void headersChanged() override { ++headers; }
    void selectionChanged() override { ++selections; }
    void shownChanged(bool s) override { shownCalls.push_back(s); }
    // Visible rows form the closed range firstVisible..lastVisible, and the defaults 1..1000 cover
    // every row of these grids until a test narrows the range.
    bool isRowVisible(int row) const override { return row >= firstVisible && row <= lastVisible; }

    int shapes = 0;
    int headers = 0;
    int selections = 0;
    // Each repaint is kept as col1,row1,col2,row2, so a test can compare it directly with a
    // GridBlock.
    std::vector<GridBlock> repaints;
    std::vector<bool> shownCalls;
    int firstVisible = 1;
    int lastVisible = 1000;
};

TEST(SpreadGrid, CellsCountFromOneAndOutsideReadsEmptyAndIgnoresWrites) {
    SpreadGrid g(4, 3);
    g.setText(1, 1, "a");
    g.setText(4, 3, "z");
    struct Case {
        int col, row;
        const char* expected;
    } cases[] = {{1, 1, "a"}, {4, 3, "z"}, {0, 1, ""},  {1, 0, ""},
                 {5, 1, ""},  {1, 4, ""},  {-1, -1, ""}};
    // The cases cover both corners and each edge just outside, column 0 and row 0 among them,
    // which shows that the first cell is 1,1.
    for (const Case& c : cases) {
        g.setText(c.col, c.row, "written"); // outside: ignored; inside: overwritten below
        // Inside cells get the expected text back after the probe write, so each case checks both
        // that outside writes were dropped and that inside reads return what was written.
        if (g.contains(c.col, c.row))
            g.setText(c.col, c.row, c.expected);
        EXPECT_EQ(g.text(c.col, c.row), c.expected) << c.col << "," << c.row;
    }
}

TEST(SpreadGrid, ReshapingKeepsTheOverlapAndClampsSelectionAndActiveCell) {
    SpreadGrid g(4, 10);
    g.setText(2, 2, "keep");
    g.setText(4, 10, "gone");
    g.setKind(4, 2, CellKind::CheckBox);
    g.setRowColour(2, kRed);
    // A -1 marks an open side: {-1, 9, -1, 10} spans whole rows 9..10 and {2, -1, 3, -1} whole
    // columns 2..3.
    g.setSelection({{1, 8, 4, 10}, {-1, 9, -1, 10}, {2, -1, 3, -1}});
    g.setActiveCell(4, 10);

    // Shrinking to 3 columns by 8 rows clips {1,8,4,10} to {1,8,3,8}, drops the row block because
    // rows 9..10 are gone, keeps the column block as it was and clamps the active cell 4,10 to
    // 3,8.
    g.setShape(3, 8);
    EXPECT_EQ(g.text(2, 2), "keep");
    EXPECT_EQ(g.rowColour(2), kRed);
    EXPECT_EQ(g.text(4, 10), "");
    ASSERT_EQ(g.selectionCount(), 2); // the whole-row block of rows 9..10 fell outside
    EXPECT_EQ(g.selectionBlock(0), (GridBlock{1, 8, 3, 8}));
    EXPECT_EQ(g.selectionBlock(1), (GridBlock{2, -1, 3, -1}));
    EXPECT_EQ(g.activeCol(), 3);
    EXPECT_EQ(g.activeRow(), 8);

    g.setShape(4, 10); // grown again: new cells are empty text cells
    // The check box kind of cell 4,2 went with column 4, so growing the grid again gives a Text
    // cell rather than bringing the kind back.
    EXPECT_EQ(g.kind(4, 2), CellKind::Text);
    EXPECT_EQ(g.text(4, 10), "");
}

TEST(SpreadGrid, ClearRangeEmptiesTextsOnlyAndClampsToTheGrid) {
    SpreadGrid g(4, 3);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            g.setText(c, r, std::to_string(c * 10 + r));
    g.setKind(4, 2, CellKind::CheckBox);
    g.setCentred(4, 2, true);
    g.setRowColour(2, kRed);
    // The range 3,0..9,2 runs past the grid, and clamping leaves columns 3..4 and rows 1..2, so
    // "33" in row 3 and "22" in column 2 survive.
    g.clearRange(3, 0, 9, 2);
    EXPECT_EQ(g.text(3, 1), "");
    EXPECT_EQ(g.text(4, 2), "");
    EXPECT_EQ(g.text(3, 3), "33");
    EXPECT_EQ(g.text(2, 2), "22");
    // Kind, centring and row colour are not text and outlive the clear.
    EXPECT_EQ(g.kind(4, 2), CellKind::CheckBox);
    EXPECT_TRUE(g.centred(4, 2));
    EXPECT_EQ(g.rowColour(2), kRed);
}

TEST(SpreadGrid, NotificationsComeFromTheOperatorOnly) {
    SpreadGrid g(4, 3);
    std::vector<std::string> seen;
    // The handlers read back through g, so each entry shows the cell after the change: the toggle
    // logs 0 because the program had already checked 4,1.
    g.events().checkChanged = [&](int c, int r) { seen.push_back("check " + g.text(c, r)); };
    g.events().buttonPressed = [&](int c, int r) {
        // The expected "active 2" shows that the pressed cell's row is active by the time the
        // handler runs.
        seen.push_back("button " + std::to_string(c) + "," + std::to_string(r) + " active " +
                       std::to_string(g.activeRow()));
    };
    g.events().rowActivated = [&](int r) { seen.push_back("row " + std::to_string(r)); };
    g.events().rightClick = [&](int c, int r, int k) {
        seen.push_back("right " + std::to_string(c) + "," + std::to_string(r) + " kind " +
                       std::to_string(k));
    };
    g.events().edited = [&](int c, int r) { seen.push_back("edit " + g.text(c, r)); };

    g.setKind(4, 1, CellKind::CheckBox);
    g.setChecked(4, 1, true); // the program's own writes are silent
    g.setButton(4, 2, "Clear", kGreen);
    g.setText(3, 1, "5");
    EXPECT_TRUE(seen.empty());

    // Only column 3 is made editable, so the later edit in column 1 is refused and its text stays
    // empty.
    g.setColumnEditable(3, true);
    g.operatorToggle(4, 1);
    g.operatorToggle(3, 1); // not a check box: nothing
    g.operatorPress(4, 2);
    g.operatorPress(4, 1); // not a button: nothing
    g.operatorActivateRow(3);
    g.operatorActivateRow(9); // outside: nothing
    g.operatorRightClick(2, 3, kRightClickPlain);
    g.operatorEdit(3, 2, "7");
    g.operatorEdit(1, 2, "x"); // column not editable
    // Exactly five entries, in call order, show that the refused calls (wrong kind, a row outside
    // the grid, a column that is not editable) fired nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"check 0", "button 4,2 active 2", "row 3",
                                              "right 2,3 kind 2", "edit 7"}));
    EXPECT_EQ(g.text(1, 2), "");
}

TEST(SpreadGrid, CheckBoxCellsReadOneAsChecked) {
    SpreadGrid g(1, 1);
    g.setKind(1, 1, CellKind::CheckBox);
    const struct {
        const char* text;
        bool checked;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"11", false}, {" 1", false}};
    for (const auto& c : cases) {
        g.setText(1, 1, c.text);
        EXPECT_EQ(g.checked(1, 1), c.checked) << '"' << c.text << '"';
    }
    g.setText(1, 1, "");
    g.operatorToggle(1, 1); // an empty cell is unchecked: a click checks it
    EXPECT_EQ(g.text(1, 1), "1");
}

TEST(SpreadGrid, OperatorSelectionIsStoredInOrderWithWholeRowsAndColumns) {
    SpreadGrid g(4, 20);
    // The block {3,9,1,2} is given with its corners reversed and comes back as {1,2,3,9}, while
    // the open-sided row and column blocks keep their form and their order.
    g.operatorSelect({{3, 9, 1, 2}, {-1, 5, -1, 7}, {3, -1, 3, -1}}, 3, 9);
    ASSERT_EQ(g.selectionCount(), 3);
    EXPECT_TRUE(g.isBlockSelected());
    EXPECT_EQ(g.selectionBlock(0), (GridBlock{1, 2, 3, 9}));
    EXPECT_EQ(g.selectionBlock(1), (GridBlock{-1, 5, -1, 7}));
    EXPECT_EQ(g.selectionBlock(2), (GridBlock{3, -1, 3, -1}));
    // An index past the count returns a default GridBlock.
    EXPECT_EQ(g.selectionBlock(3), GridBlock{});
    EXPECT_EQ(g.activeCol(), 3);
    EXPECT_EQ(g.activeRow(), 9);
    // An empty list clears the selection, and the active cell still moves to 2,4.
    g.operatorSelect({}, 2, 4);
    EXPECT_FALSE(g.isBlockSelected());
    EXPECT_EQ(g.activeRow(), 4);
}

TEST(SpreadGrid, ViewRepaintsOncePerBatchAndAsksForRowVisibility) {
    RecordingView view; // outlives the grid, which tells it when it goes
    SpreadGrid g(4, 50);
    g.setView(&view);
    g.setText(2, 3, "x");
    g.setText(2, 3, "x"); // unchanged: no repaint
    // The second, identical write caused no repaint, so only a change of text is reported.
    ASSERT_EQ(view.repaints.size(), 1u);

    view.repaints.clear();
    // Inside the batch the writes only gather; endUpdate then sends one block that bounds them
    // all: columns 1..4, because the row colour spans the full width, and rows 5..45.
    g.beginUpdate();
    for (int r = 5; r <= 40; ++r)
        g.setText(1, r, std::to_string(r));
    g.setRowColour(45, kRed);
    EXPECT_TRUE(view.repaints.empty());
    g.endUpdate();
    ASSERT_EQ(view.repaints.size(), 1u);
    EXPECT_EQ(view.repaints[0], (GridBlock{1, 5, 4, 45}));

    view.firstVisible = 10;
    view.lastVisible = 12;
    // The grid passes visibility questions to the view, and rows 9 and 10 sit on either side of
    // the narrowed range 10..12.
    EXPECT_FALSE(g.isRowVisible(9));
    EXPECT_TRUE(g.isRowVisible(10));
    EXPECT_FALSE(g.isRowVisible(51));
    g.setShown(false); // a hidden grid shows no row
    EXPECT_FALSE(g.isRowVisible(10));
    g.setShown(true);
    // Each setShown reaches the view as shownChanged with the new state, in call order.
    EXPECT_EQ(view.shownCalls, (std::vector<bool>{false, true}));
}

TEST(SpreadGrid, WatchersFollowProgramWritesBesideTheViewAndStopWithTheirSubscription) {
    SpreadGrid g(4, 10);
    RecordingView view;
    g.setView(&view);
    std::vector<GridBlock> seen;
    auto watching = g.watchCells([&](int c1, int r1, int c2, int r2) {
        seen.push_back({c1, r1, c2, r2});
    });
    g.setText(3, 2, "7");
    g.beginUpdate();
    g.setText(1, 4, "a");
    g.setRowColour(6, kRed);
    g.clearRowColour(6);
    g.endUpdate();
    g.setShape(4, 12);
    // The watcher gets the single cell 3,2, then one block for the whole batch (setting and then
    // clearing row 6's colour still widens it to 1..4 by 4..6), then the full 4 by 12 grid after
    // setShape.
    EXPECT_EQ(seen, (std::vector<GridBlock>{{3, 2, 3, 2}, {1, 4, 4, 6}, {1, 1, 4, 12}}));
    EXPECT_EQ(g.rowColour(6), std::nullopt);
    EXPECT_EQ(view.repaints.size(), 2u); // the view is told as before

    // A grid without a view still tells its watchers.
    g.setView(nullptr);
    seen.clear();
    g.setText(1, 1, "b");
    EXPECT_EQ(seen, (std::vector<GridBlock>{{1, 1, 1, 1}}));
    // Resetting the handle from watchCells ends the subscription, so the next write goes unseen.
    watching.reset();
    g.setText(1, 1, "c");
    EXPECT_EQ(seen.size(), 1u);
}

TEST(SpreadGrid, AnnotationsAreShownBesideTheTextAndNeverPartOfIt) {
    RecordingView view; // outlives the grid
    SpreadGrid g(2, 3);
    g.setView(&view);
    g.setText(1, 2, "5");
    EXPECT_EQ(g.annotation(1, 2), "");
    std::string name = "CAM 5";
    // The annotator captures name by reference, so the later rename changes what it returns
    // without any cell write.
    g.setAnnotator([&](int col, int row) {
        return col == 1 && g.text(col, row) == "5" ? name : std::string();
    });
    EXPECT_EQ(g.annotation(1, 2), "CAM 5");
    EXPECT_EQ(g.annotation(2, 2), "");
    EXPECT_EQ(g.annotation(9, 9), ""); // outside the grid
    // An annotation never changes the stored text.
    EXPECT_EQ(g.text(1, 2), "5");
    // What the annotations depend on changed elsewhere: the whole grid is shown again.
    view.repaints.clear();
    name = "CAMERA 5";
    // refreshAll repaints the whole 2 by 3 grid as one block, which shows annotation changes that
    // no cell write would report.
    g.refreshAll();
    EXPECT_EQ(view.repaints, (std::vector<GridBlock>{{1, 1, 2, 3}}));
    EXPECT_EQ(g.annotation(1, 2), "CAMERA 5");
}

} // namespace
} // namespace tessivar
