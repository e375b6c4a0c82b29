#pragma once
// The alerts panel without widgets: the alerts the operator has not acknowledged, newest
// first, one grid row each with its time, card, text and how often it came. Acknowledging
// takes rows off the list (the event history keeps them); a row's activation asks for its
// card's window.

#include "monitor/AlertMode.h"
#include "views/SpreadGrid.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessivar {

class ITimeFormatter;

inline constexpr const char* kAlertColumns[] = {"Time", "Card", "Alert", "Count"};
inline constexpr int kAlertColumnCount = 4;
// With several frames the frame comes after the time.
inline constexpr const char* kAlertColumnsWithFrame[] = {"Time", "Frame", "Card", "Alert", "Count"};

class frmAlerts {
public:
    frmAlerts(AlertList& alerts, ITimeFormatter& formatter);
    frmAlerts(const frmAlerts&) = delete;
    frmAlerts& operator=(const frmAlerts&) = delete;

    SpreadGrid& grid() { return grid_; }
    const SpreadGrid& grid() const { return grid_; }

    // The rows again from the list (after an alert came or went).
    void refresh();
    // A column for each alert's frame, while the console watches several.
    void setShowFrames(bool show);
    bool showFrames() const { return showFrames_; }
    // The alerts of the rows the operator selected (whole rows or cells in them).
    void acknowledgeSelected();
    void acknowledgeAll();
    // The alert of a grid row (from 1); nullptr outside the list.
    const ListedAlert* alertAt(int row) const;

    // Told of a row's activation with its frame's label (empty with one frame) and its card's
    // text ("Output 3"); not for a frame-wide alert.
    std::function<void(const std::string& frame, const std::string& card)> openCard;
    // Told after the operator acknowledged something.
    std::function<void()> acknowledged;

private:
    std::vector<int> selectedRows() const;

    AlertList& alerts_;
    ITimeFormatter& formatter_;
    SpreadGrid grid_;
    // The alert of each row as last filled.
    std::vector<std::uint64_t> shownIds_;
    bool showFrames_ = false;
};

} // namespace tessivar
