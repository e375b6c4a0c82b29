#pragma once
// How offline alerts reach the operator. "notify" (the default): nothing holds the poll cycle;
// the alerts wait in a list for the operator to acknowledge them, so an unattended console
// keeps watching the frame. "boxes": modal boxes that hold the poll cycle until they are
// closed. Stored in the settings store, section "Options", key "Alerts".

#include "common/Clock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessivar {

class ISettingsStore;

enum class AlertMode { Boxes, Notify };

inline constexpr const char* kAlertModeSection = "Options";
inline constexpr const char* kAlertModeKey = "Alerts";

// Only "boxes" chooses the modal boxes: a missing key or a hand-edited value keeps polling
// running.
AlertMode readAlertMode(ISettingsStore& store);
void writeAlertMode(ISettingsStore& store, AlertMode mode);
// "boxes" or "notify".
const char* alertModeText(AlertMode mode);

// The open non-blocking boxes, one per card.
class AlertBoard {
public:
    struct Alert {
        std::string card;
        std::string message;
        int count = 0;
    };

    // Counts the alert into the card's open box, or opens one. True when a box was opened.
    bool raise(const std::string& card, const std::string& message);
    // The operator closed the card's box; the next alert opens a new one.
    void dismiss(const std::string& card);
    // nullptr when the card has no open box.
    const Alert* find(const std::string& card) const;
    std::size_t openBoxes() const { return alerts_.size(); }

private:
    std::vector<Alert> alerts_;
};

// The message, and how often it came while the box was open: "Output card 3 has gone
// offline (2 times)".
std::string alertBoxText(const AlertBoard::Alert& alert);

// The alerts the operator has not acknowledged yet, newest first. An alert that repeats one
// still listed (the same card, the same text) is counted in it and moves to the top with its
// new time, so a flapping card takes one line. Acknowledging takes an alert off the list; the
// event history keeps it.
struct ListedAlert {
    std::uint64_t id = 0;
    LocalDateTime at; // when it last came
    std::string card; // the tree node's text ("Output 3"); empty for the frame
    // The frame's label in a console that watches several; empty with one.
    std::string frame;
    std::string text;
    int count = 1;
};

// The status bar's words for the alerts waiting: "No alerts", "1 alert", "3 alerts".
std::string waitingAlertsText(std::size_t count);

class AlertList {
public:
    const ListedAlert& raise(std::string card, std::string text, const LocalDateTime& at,
                             std::string frame = {});
    // False when no listed alert has that id.
    bool acknowledge(std::uint64_t id);
    void acknowledgeAll();
    // The console stopped watching the frame: its alerts go with it.
    void acknowledgeFrame(const std::string& frame);
    // The alerts waiting of one frame.
    std::size_t countOf(const std::string& frame) const;
    const std::vector<ListedAlert>& alerts() const { return alerts_; }
    std::size_t size() const { return alerts_.size(); }
    bool empty() const { return alerts_.empty(); }

private:
    std::vector<ListedAlert> alerts_; // newest first
    std::uint64_t nextId_ = 1;
};

} // namespace tessivar
