#pragma once
// How offline alerts reach the operator. "notify" (the default): boxes that hold nothing, so an
// unattended console keeps watching the frame; while a card's box is open, further alerts for
// that card are counted in it instead of opening another. "boxes": modal boxes that hold the
// poll cycle until they are closed. Stored in the settings store, section "Options", key
// "Alerts".

#include <cstddef>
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

} // namespace tessivar
