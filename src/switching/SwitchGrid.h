#pragma once
// The switch panel's status grid and what the operator does to it without the frame: the
// selection rules, clearing, Move Status and the popup menu's fills, diagonal and reverse.
// Columns 1 and 2 (Output, Status) are fixed: only the frame and the grid's own build write
// them, so the output a row stands for never moves.

#include "views/SpreadGrid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

inline constexpr int kColOutput = 1;
inline constexpr int kColStatus = 2;
inline constexpr int kColScratch = 3;
inline constexpr int kColSync2 = 4;
inline constexpr int kSwitchColumns = 4;

inline constexpr const char* kNoRoute = "---";

// A rectangle of cells already clamped to the grid; empty when nothing is left of it.
struct CellRange {
    int col1 = 1;
    int row1 = 1;
    int col2 = 0;
    int row2 = 0;
    bool empty() const { return col1 > col2 || row1 > row2; }
    bool operator==(const CellRange&) const = default;
};

// Builds the grid for rows outputs numbered from firstOutput: the output number, "---",
// an empty scratch cell and a Sync2 check box holding "0", every cell centred.
void buildSwitchGrid(SpreadGrid& grid, std::int16_t firstOutput, int rows);

// What Take Selected and Clear Selected act on: the first selected block (whole rows cover
// every column, whole columns every row), or the active cell alone when nothing is
// selected, clamped to the grid.
CellRange panelSelection(const SpreadGrid& grid);
// The first selected block is whole columns (a click on a column's header): every row.
bool wholeColumnsSelected(const SpreadGrid& grid);

// What Fill and Load Diagonal act on: the first selected block with whole rows and whole
// columns spread over the grid, and a first column of 0 meaning from column 1.
CellRange fillRange(const SpreadGrid& grid);

// Empties the scratch cells of the selection (columns 1 and 2 are never cleared).
void clearSelected(SpreadGrid& grid);
// Empties the Scratch and Sync2 columns of every row.
void clearScratch(SpreadGrid& grid);
// Status numbers become scratch values; rows without a route get an empty scratch cell.
void moveStatus(SpreadGrid& grid);

// The popup operations; each returns the failure reason ("No Selections to Fill", "Only one
// selection can be filled"), empty when it ran.
std::string gridFill(SpreadGrid& grid, bool down);
std::string gridDiagonal(SpreadGrid& grid);
// Reverses the order of the scratch cells (Scratch and Sync2) over the selected rows; only
// for exactly one block of cells inside the grid spanning two rows or more.
void reverseSelection(SpreadGrid& grid);

} // namespace tessivar
