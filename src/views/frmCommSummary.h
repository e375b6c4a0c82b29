#pragma once
// The communication summary, without widgets: four bands (inputs, outputs, matrices, power
// supplies), each a caption, an LED that is red while any card of the band has errors, and a
// grid of whether each card answers, the port it listens to, its error count and a "Clear"
// button; below them the port buttons and "Clear ALL Errors". The timer refreshes one band
// per tick in rotation, so each band is read every fourth tick.

#include "common/Colours.h"
#include "views/SpreadGrid.h"
#include "views/frmSummary.h"

#include <array>
#include <string>

namespace tessivar {

class clsCardInventory;
class IFrameCalls;

inline constexpr int kCommBands = 4;

struct CommBand {
    const char* label;    // "Inputs"
    const char* category; // "INPUT"
};
const CommBand& commBand(int band);

// Rows of a band: the category's cards; for the power band its records less the output
// monitor and the fan controllers, never fewer than none.
int commRows(const clsCardInventory& inventory, int band);

class frmCommSummary {
public:
    frmCommSummary(const clsCardInventory& inventory, IFrameCalls& calls);
    frmCommSummary(const frmCommSummary&) = delete;
    frmCommSummary& operator=(const frmCommSummary&) = delete;

    // fpSpreadInput, fpSpreadOutput, fpSpreadMatrix, fpSpreadPower by band 0..3.
    SpreadGrid& grid(int band) { return grids_.at(static_cast<std::size_t>(band)); }
    const SpreadGrid& grid(int band) const { return grids_.at(static_cast<std::size_t>(band)); }
    Colour led(int band) const { return leds_.at(static_cast<std::size_t>(band)); }
    // The band the next tick refreshes.
    int rotation() const { return rotation_; }

    // At opening: every band, inputs first.
    void load();
    // One timer tick: the band the rotation names, then the rotation moves on.
    void tick();
    void refreshCategory(int band);

    void cmdListenA();
    void cmdListenB();
    void cmdClearAll();

private:
    void clearPressed(int band, int col, int row);

    const clsCardInventory& inventory_;
    IFrameCalls& calls_;
    std::array<SpreadGrid, kCommBands> grids_;
    std::array<Colour, kCommBands> leds_{kGreen, kGreen, kGreen, kGreen};
    int rotation_ = 0;
};

// Where the five bands (four categories, then the buttons) sit in a client area: each is
// centred, 0.2 of the client height tall, the first a margin below the top and each next one
// a gap below the one above.
inline constexpr int kCommBandMargin = 6;
inline constexpr int kCommBandGap = 4;
std::array<WindowRect, kCommBands + 1> commSummaryLayout(int clientWidth, int clientHeight,
                                                         int bandWidth);

} // namespace tessivar
