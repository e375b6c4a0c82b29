#include "ui/controls/SpreadGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessivar {
namespace {

// The widget over a 4 x 40 grid: check boxes in column 4, a button in row 2 of column 3,
// column 3 editable, shown small so most rows are off screen.
struct GridFixture {
    GridFixture() : grid(4, 40), view(grid) {
        grid.setColumnHeaders({"Output", "Status", "Scratch", "Sync2"});
        grid.setColumnEditable(3, true);
        for (int r = 1; r <= 40; ++r) {
            grid.setText(1, r, std::to_string(r));
            grid.setKind(4, r, CellKind::CheckBox);
            grid.setChecked(4, r, false);
        }
        grid.setButton(3, 2, "Clear", kRed);
        grid.events().checkChanged = [this](int c, int r) {
            seen.push_back("check " + std::to_string(c) + "," + std::to_string(r));
        };
        grid.events().buttonPressed = [this](int c, int r) {
            seen.push_back("button " + std::to_string(c) + "," + std::to_string(r));
        };
        grid.events().rightClick = [this](int c, int r, int kind) {
            seen.push_back("right " + std::to_string(c) + "," + std::to_string(r) + " " +
                           std::to_string(kind));
        };
        grid.events().rowActivated = [this](int r) { seen.push_back("row " + std::to_string(r)); };
        view.resize(400, 260);
        view.show();
        QApplication::processEvents();
    }
    QPoint centre(int col, int row) { return view.visualRect(view.indexOf(col, row)).center(); }

    SpreadGrid grid;
    ui::SpreadGridView view;
    std::vector<std::string> seen;
};

TEST(SpreadGridView, ClicksOnCheckBoxAndButtonCellsReachTheModelAsTheOperators) {
    GridFixture f;
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(4, 3));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(3, 2));
    QTest::mouseClick(f.view.viewport(), Qt::RightButton, {}, f.centre(2, 4));
    // A real double click starts with a press on the same cell.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(1, 5));
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(1, 5));
    EXPECT_EQ(f.seen, (std::vector<std::string>{"check 4,3", "button 3,2", "right 2,4 1",
                                                "right 2,4 2", "row 5"}));
    EXPECT_EQ(f.grid.text(4, 3), "1");
    // The button left its row as the active row.
    f.seen.clear();
    f.grid.setChecked(4, 6, true); // the program's own write is silent
    EXPECT_TRUE(f.seen.empty());
}

TEST(SpreadGridView, HeaderClicksSelectWholeRowsOrColumnsAndCtrlAddsBlocks) {
    GridFixture f;
    const int rowHeaderY = f.view.verticalHeader()->sectionViewportPosition(2) +
                           f.view.verticalHeader()->sectionSize(2) / 2;
    QTest::mouseClick(f.view.verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(5, rowHeaderY));
    ASSERT_EQ(f.grid.selectionCount(), 1);
    EXPECT_EQ(f.grid.selectionBlock(0), (GridBlock{-1, 3, -1, 3}));

    const int colHeaderX = f.view.horizontalHeader()->sectionViewportPosition(2) +
                           f.view.horizontalHeader()->sectionSize(2) / 2;
    QTest::mouseClick(f.view.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(colHeaderX, 5));
    ASSERT_EQ(f.grid.selectionCount(), 1);
    EXPECT_EQ(f.grid.selectionBlock(0), (GridBlock{3, -1, 3, -1}));

    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(1, 1));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centre(2, 4));
    EXPECT_EQ(f.grid.selectionCount(), 2);
    EXPECT_EQ(f.grid.activeCol(), 2);
    EXPECT_EQ(f.grid.activeRow(), 4);
}

TEST(SpreadGridView, RowVisibilityFollowsScrollingAndTypingReachesEditableColumnsOnly) {
    GridFixture f;
    EXPECT_TRUE(f.grid.isRowVisible(1));
    EXPECT_FALSE(f.grid.isRowVisible(40));
    f.view.verticalScrollBar()->setValue(f.view.verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_FALSE(f.grid.isRowVisible(1));
    EXPECT_TRUE(f.grid.isRowVisible(40));

    // Typing: the delegate's editor commits on Return; a column the window did not open for
    // typing gets no editor at all.
    auto type = [&](int col, int row, const QString& text) {
        f.view.setCurrentIndex(f.view.indexOf(col, row));
        if (!(f.view.model()->flags(f.view.indexOf(col, row)) & Qt::ItemIsEditable))
            return false;
        f.view.edit(f.view.indexOf(col, row));
        auto* editor = f.view.viewport()->findChild<QLineEdit*>();
        if (!editor)
            return false;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the delegate commits through a queued call
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    EXPECT_TRUE(type(3, 40, QStringLiteral("17")));
    EXPECT_EQ(f.grid.text(3, 40), "17");
    EXPECT_FALSE(type(1, 40, QStringLiteral("9")));
    EXPECT_EQ(f.grid.text(1, 40), "40");

    f.grid.setShown(false); // hidden while a window fills it
    EXPECT_FALSE(f.view.isVisible());
    f.grid.setShown(true);
    EXPECT_TRUE(f.view.isVisible());
}

// Windows keep their grid model as a member declared after (so destroyed before) the widget
// that Qt deletes later as a child: the widget must outlive its model without touching it.
TEST(SpreadGridView, OutlivesItsModelWithoutReachingIt) {
    auto grid = std::make_unique<SpreadGrid>(3, 20);
    grid->setText(1, 5, "five");
    ui::SpreadGridView view(*grid);
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    view.selectRow(4);
    grid->setText(2, 2, "pending repaint");

    grid.reset();

    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(view.model()->columnCount(), 0);
    view.selectAll();
    view.repaint();
    QApplication::processEvents();
    EXPECT_EQ(view.grid().maxRows(), 0);
}

// A column shows the longest text put in it in full, whenever it arrives; a column its window
// made wider keeps that width.
TEST(SpreadGridView, ColumnsGrowToTheirLongestTextAndNeverShrink) {
    SpreadGrid grid(3, 4);
    grid.setColumnHeaders({"Watchdog", "Matrix Block", "Note"});
    ui::SpreadGridView view(grid);
    view.resize(600, 200);
    view.setColumnWidth(0, 200);
    view.show();
    QApplication::processEvents();
    // What the table itself measures a column's cells to need, margins and grid line included.
    const auto fits = [&view](int col) {
        const QAbstractItemView& table = view;
        return view.columnWidth(col - 1) >= table.sizeHintForColumn(col - 1);
    };
    EXPECT_GE(view.columnWidth(1), view.horizontalHeader()->sectionSizeHint(1));

    struct Step {
        int col;
        int row;
        const char* text;
    };
    const Step steps[] = {
        {2, 1, "Input 1-64 and Output 1-64"},
        {2, 4, "Input 385-512 and Output 385-512"}, // a later, longer text
        {2, 2, "short"},                            // a shorter one keeps the width
        {1, 3, "x"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        const int before = view.columnWidth(s.col - 1);
        grid.setText(s.col, s.row, s.text);
        EXPECT_TRUE(fits(s.col)) << view.columnWidth(s.col - 1);
        EXPECT_GE(view.columnWidth(s.col - 1), before);
    }
    EXPECT_TRUE(fits(2));
    EXPECT_EQ(view.columnWidth(0), 200);
    // A new shape measures what the grid holds.
    view.setColumnWidth(1, 30);
    grid.setMaxRows(5);
    EXPECT_TRUE(fits(2)) << view.columnWidth(1);
}

} // namespace
} // namespace tessivar
