#pragma once
// "HD to SD Converter Summary": the converter options of the 16 outputs of one output card,
// read with one "AS" query per output in one call to the frame, and the port window a chosen
// row opens.
//
// The card is the one the window was opened for, fixed for its life: another window changing
// the console's selected card number later must not move the rows or the ports they open.

#include "monitor/FrameCalls.h"
#include "views/SpreadGrid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

class ConvSummaryForm {
public:
    static constexpr int kRows = 16;
    enum Column { kColOutput = 1, kColGraticule, kColCrop, kColFocus, kColAspect };

    ConvSummaryForm(IFrameCalls& calls, std::int16_t card);

    std::int16_t card() const { return card_; }
    SpreadGrid& grid() { return fpSpreadSum; }

    // Frame output of row r (1..16) of this card; nothing for a row of a card numbered
    // below 1 or past the last 16-bit output: no query is sent for it.
    std::optional<std::int16_t> outputOfRow(int row) const;

    // Has the frame query the 16 outputs and fills the rows with the answers; the grid is
    // hidden from the request until the last answers asked for are in.
    void fill();

    // The operator chose a row: remembers its output as the port number. Nothing when the
    // row stands for no output.
    std::optional<std::int16_t> chooseRow(int row);
    // The frame output of the row last chosen; 0 before any.
    std::int16_t getPortNumber() const { return portNumber_; }

private:
    IFrameCalls& calls_;
    std::int16_t card_;
    int fillsUnderWay_ = 0;
    std::int16_t portNumber_ = 0;
    SpreadGrid fpSpreadSum;
};

// The port window's title for a frame output.
std::string convPortTitle(std::int16_t output);

inline constexpr const char* kConvSummaryTitle = "HD to SD Converter Summary";
// The summary's title names its card: there is one summary per output card, and opening it
// for a card brings that card's own to the front, never another card's.
std::string convSummaryTitle(std::int16_t card);

} // namespace tessivar
