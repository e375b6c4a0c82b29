#pragma once
// The alerts panel without widgets: the alerts the operator has not acknowledged, newest
// first, one grid row each with its time, card, text, how often it came and when what it
// told of ended. Acknowledging takes rows off the list, with the operator's note when one was
// typed (the event history keeps the alerts, and each acknowledgement with its note); a
// row's activation asks for its card's window.

#include "monitor/AlertMode.h"
#include "views/SpreadGrid.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessivar {

class ITimeFormatter;

inline constexpr const char* kAlertColumns[] = {"Time", "Card", "Alert", "Count", "Ended"};
inline constexpr int kAlertColumnCount = 5;
// With several frames the frame comes after the time.
inline constexpr const char* kAlertColumnsWithFrame[] = {"Time",  "Frame", "Card",
                                                         "Alert", "Count", "Ended"};
// The background of an alert whose cause has ended: a pale green.
inline constexpr Colour kEndedRowColour = 0xDCF0DC;

// The history's words for an acknowledgement: the alert as it was listed, when it ended, who
// acknowledged it and the note: "Acknowledged \"OUTPUT 5 has gone OFFLINE.\" (ended at 2:06:00
// PM) by jdoe: card replaced".
std::string acknowledgementText(const ListedAlert& alert, const std::string& note,
                                const std::string& user, ITimeFormatter& formatter);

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
    // The alerts of the rows the operator selected (whole rows or cells in them), each with
    // the note typed for them, which is then cleared.
    void acknowledgeSelected();
    void acknowledgeAll();
    // What the operator typed to go with the next acknowledgement ("card replaced").
    std::string note;
    // The alert of a grid row (from 1); nullptr outside the list.
    const ListedAlert* alertAt(int row) const;

    // Told of a row's activation with its frame's label (empty with one frame) and its card's
    // text ("Output 3"); not for a frame-wide alert.
    std::function<void(const std::string& frame, const std::string& card)> openCard;
    // Told after the operator acknowledged something: the alerts taken off the list and the
    // note that went with them.
    std::function<void(const std::vector<ListedAlert>& alerts, const std::string& note)>
        acknowledged;

private:
    std::vector<int> selectedRows() const;
    void tellAcknowledged(std::vector<ListedAlert> alerts);

    AlertList& alerts_;
    ITimeFormatter& formatter_;
    SpreadGrid grid_;
    // The alert of each row as last filled.
    std::vector<std::uint64_t> shownIds_;
    bool showFrames_ = false;
};

} // namespace tessivar
