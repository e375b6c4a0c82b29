#pragma once
// What every card window shares, without widgets: the card it stands for (looked up in the
// inventory at every use, since "&Reinitialize" replaces the records), the value boxes and
// their "INVALID" rule, the error count's colours, the temperature the bar keeps while the
// card is not valid, the rail LED colours, and the two-question power dialog.

#include "common/Colours.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tessivar {

class clsCardInventory;
class clsControllerCommands;
class clsQuorvelBoard;
class IFrameCalls;
class IOperatorPrompt;

inline constexpr const char* kInvalidText = "INVALID";

// The common value boxes of one refresh. A box that is nullopt keeps what it showed.
struct CardValues {
    bool valid = false;
    std::string cardType;    // boardSubType, or "INVALID"
    std::string controlPort; // PortListen, or "INVALID"
    std::string fpgaRevision;
    std::string errors;
    // White for 0 or less, red above; nothing when not valid (the box keeps its colour).
    std::optional<Colour> errorsBackground;
    // The count as a number; nothing when not valid.
    std::optional<std::int32_t> errorCount;
    // The bar's new value; nothing when not valid (the bar keeps its last value).
    std::optional<int> temperature;
};

// The values of a record; a missing record reads as not valid.
CardValues cardValues(const clsQuorvelBoard* record);

// The temperature bar's fill by the summaries' threshold: green below 81 degrees, red from it.
Colour temperatureColour(int degrees);
// The number beside the bar: "88°C".
std::string temperatureNumber(int degrees);

// What a card window's terse value box caption means ("Control Port", "FPGA SW Rev", ...), for
// its tooltip; empty for a caption it does not know.
std::string cardBoxTip(const std::string& caption);

// A lamp of a card that does not answer is drawn grey: its last colour says nothing now.
inline constexpr Colour kDimLamp = 0x909090;

// A rail LED: green when the flag is set, red when not; black when the label reads "NA" and
// the window applies that rule.
Colour railColour(bool flag, const std::string& label = {}, bool naRule = false);

// The card a window stands for: its category word and number, fixed for the window's life.
class CardRef {
public:
    CardRef(clsCardInventory& inventory, std::string category, std::int16_t number)
        : inventory_(inventory), category_(std::move(category)), number_(number) {}

    const std::string& category() const { return category_; }
    std::int16_t number() const { return number_; }
    // The record now in the inventory; nullptr when the inventory has none of that number
    // (it was rebuilt without it).
    clsQuorvelBoard* record() const;
    bool exists() const { return record() != nullptr; }
    bool valid() const;

private:
    clsCardInventory& inventory_;
    std::string category_;
    std::int16_t number_;
};

// The texts of one window's power questions.
struct PowerQuestions {
    // The first question's text with the state: "Output card 3 is currently ON.  Do you want
    // to turn it OFF?" is made of the noun "Output card ", the number and the tail.
    std::string noun;
    // Replaces noun + number when set (the output monitor names no number).
    std::string subject;
    // "CARD" or "SUPPLY": "YOU ARE ABOUT TO TURN THIS CARD OFF!  ARE YOU SURE?"
    std::string thing = "CARD";
};

std::string firstPowerQuestion(const PowerQuestions& q, std::int16_t card, bool on);
std::string secondPowerQuestion(const PowerQuestions& q, bool on);

// The power button: asks the controller for the card's power state where the frame is, asks
// the operator twice here with what it said, and only then switches the card the other way.
// Sends nothing but the state query unless both answers are Yes, and nothing at all beyond it
// when the state was not answered (the link is down: that is said instead). sent(true) once
// the switch command was answered; sent(false) otherwise.
void runPowerDialog(IFrameCalls& calls, IOperatorPrompt& prompt, const std::string& powerLetter,
                    std::int16_t card, const PowerQuestions& q,
                    std::function<void(bool sent)> sent = {});
// Said when the card's power state could not be read.
std::string powerUnknownMessage(const PowerQuestions& q, std::int16_t card);

} // namespace tessivar
