#pragma once
// The card summary of one category (inputs, outputs or matrices), without widgets: one grid
// row per card, filled from the card records at every refresh, with the rail verdict and the
// red rows that mark a card needing attention. It sends no commands; activating a row asks
// for that card's window.

#include "monitor/CardHealth.h"
#include "views/SpreadGrid.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tessivar {

class clsCardInventory;
class clsQuorvelBoard;

class FaultWatch;
class ITimeFormatter;

// A summary row's mark and tip in its first cell, by what the console knows of the card's
// health: a card gone offline apart from an empty slot, a card with a fault. key is the
// card's tree key ("OC3"). Nothing without a watch.
struct SummaryHealth {
    const FaultWatch* watch = nullptr;
    ITimeFormatter* formatter = nullptr;
    void mark(SpreadGrid& grid, int row, const std::string& key, const std::string& text) const;
};

// The grids hold a fixed number of rows; a roll call that reports more cards than that shows
// the first ones only.
inline constexpr int kSummaryRows = 64;

// A card window to open by the card window protocol.
struct CardWindowRequest {
    std::string kind;     // "frmInputCard"
    std::string category; // the record's category word, "INPUT"
    std::int16_t number = 0;
    std::string title; // "Input 3"
    bool operator==(const CardWindowRequest&) const = default;
};
using CardWindowOpener = std::function<void(const CardWindowRequest&)>;

Colour summaryRowColour(std::int32_t errorCount, int temperature, const std::string& verdict);

// The temperature column: decimal degrees followed by "°C".
std::string temperatureText(int degrees);

// What a category summary stands for, from the key of the tree node it was opened from.
struct SummaryKind {
    std::string category;   // "INPUT", "OUTPUT", "MATRIX"; empty for any other key
    std::string caption;    // "Inputs Summary"
    std::string cardWindow; // "frmInputCard"
    std::string titleNoun;  // "Input "
};
SummaryKind summaryKindForTreeKey(const std::string& treeKey);

// The number of records of a category word ("INPUT", ...); 0 for an unknown word.
int cardCount(const clsCardInventory& inventory, const std::string& category);

// Rows a grid of `rows` rows shows for a category of `cards` records: never more than the
// grid has, never fewer than none.
int rowsToFill(int cards, int rows);

// Empties rows first..last that no longer show a card (after a rebuild with fewer cards): their
// texts, and a coloured row turns white again.
void emptyRows(SpreadGrid& grid, int first, int last);

// A widget's place in its window's client area, in pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// The summary grid on every resize: centred horizontally (never wider than the window), a
// margin below the top, 0.6 of the client height tall.
inline constexpr int kSummaryTopMargin = 12;
WindowRect summaryGridRect(int clientWidth, int clientHeight, int gridWidth);

class frmSummary {
public:
    // treeKey is the key of the tree's selected node when the window loads.
    frmSummary(const clsCardInventory& inventory, const std::string& treeKey,
               CardWindowOpener opener);
    frmSummary(const frmSummary&) = delete;
    frmSummary& operator=(const frmSummary&) = delete;

    const std::string& category() const { return kind_.category; }
    const std::string& caption() const { return kind_.caption; }
    SpreadGrid& fpSpreadSum() { return grid_; }
    const SpreadGrid& fpSpreadSum() const { return grid_; }

    // Every row from the records now in the inventory.
    void refresh();
    void setHealth(SummaryHealth health) { health_ = health; }

private:
    void fillRow(int row, const clsQuorvelBoard* record);
    void rowActivated(int row);

    const clsCardInventory& inventory_;
    SummaryKind kind_;
    CardWindowOpener opener_;
    SpreadGrid grid_;
    int filledRows_ = 0;
    SummaryHealth health_;
};

} // namespace tessivar
