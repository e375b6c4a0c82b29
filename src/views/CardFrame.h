#pragma once
// The display state a card window keeps between refreshes and the steps of a refresh that
// every card window shares. A value that a step leaves alone keeps what the last refresh
// showed: a card that stops answering keeps its temperature, its error colour and, in the
// windows that have them, its signal and fan lamps.
//
// The window's card is looked up in the inventory at every refresh and every action: a card
// that "&Reinitialize" removed reads as not valid and gets no command.

#include "common/Colours.h"
#include "views/CardWindow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class IOperatorPrompt;

class clsCardInventory;
class clsQuorvelBoard;
class clsVoltages;
class IFrameCalls;

// A lamp's colour; nothing while it is off (before its first refresh).
using Lamp = std::optional<Colour>;

// The lamp as drawn: its colour while the card answers, grey while it does not.
inline Lamp lampShown(Lamp lamp, bool answering) {
    return answering || !lamp ? lamp : Lamp(kDimLamp);
}

// What the common frame shows. Rails are numbered 1..4.
struct CardFrameState {
    std::string cardType;
    std::string controlPort;
    std::string fpgaRevision;
    std::string errors;
    Colour errorsBackground = kWhite;
    // What a red error count means, in the words of the alerts and the tree: "2 errors since
    // they were last cleared"; empty for none.
    std::string errorsNote;
    // The last temperature given to the bar, kept as the card reported it (0..255); the bar
    // draws what lies outside its scale at the nearest end.
    int temperature = 0;
    // Whether the card answered at the last refresh: its lamps are drawn grey while it does
    // not.
    bool answering = true;
    std::array<std::string, 4> railLabels;
    std::array<Lamp, 4> railLamps;

    const std::string& railLabel(int rail) const { return railLabels.at(rail - 1); }
    Lamp railLamp(int rail) const { return railLamps.at(rail - 1); }
};

// What tells one card window kind from another.
struct CardKind {
    std::string windowKind;    // class name, "frmInputCard"
    std::string titlePrefix;   // "Input "
    std::string category;      // the records' category, "INPUT"
    std::string clearCategory; // for doClearErrors: "INPUT", ..., "SYSTEM"
    std::string powerLetter;   // empty when the window has no "Power" button
    PowerQuestions questions;
};

// The common part of every card window: its card, its frame state, the common refresh steps
// and the two actions. The card is read from the records the window is given; what the
// window sends goes to the frame through calls, and what comes back later is told through
// changed.
class CardWindowCore {
public:
    CardWindowCore(const CardKind& kind, clsCardInventory& inventory, IFrameCalls& calls,
                   std::int16_t cardNumber);
    virtual ~CardWindowCore() = default;
    CardWindowCore(const CardWindowCore&) = delete;
    CardWindowCore& operator=(const CardWindowCore&) = delete;

    const CardKind& kind() const { return kind_; }
    std::int16_t cardNumber() const { return card_.number(); }
    virtual std::string title() const;
    const CardFrameState& frame() const { return frame_; }
    // The card's record as the inventory holds it now; nullptr when it no longer exists.
    clsQuorvelBoard* record() const { return card_.record(); }

    // The load handler's refresh and set-up; then a refresh per timer tick.
    virtual void load() { refresh(); }
    virtual void refresh() = 0;

    // "Clear Errors": doClearErrors with the category text and the card number. Nothing is
    // sent for a card the inventory no longer has; false then.
    bool clearErrors();
    bool hasPowerButton() const { return !kind_.powerLetter.empty(); }
    // "Power": the card's state read where the frame is, the two questions asked through
    // prompt; nothing at all for a card that no longer exists (false). sent is told whether
    // the switch command went out and was answered.
    bool power(IOperatorPrompt& prompt, std::function<void(bool sent)> sent = {});

    // Told when something the window asked the frame for has come back and changed what it
    // shows, after the refresh that asked for it.
    std::function<void()> changed;

protected:
    // The common steps; each takes the values of the record as this refresh read them.
    void showCardType(const CardValues& v) { frame_.cardType = v.cardType; }
    void showControlPort(const CardValues& v) { frame_.controlPort = v.controlPort; }
    void showFpgaRevision(const CardValues& v) { frame_.fpgaRevision = v.fpgaRevision; }
    void showErrors(const CardValues& v);
    void showTemperature(const CardValues& v);
    // Rail labels of a voltage profile, or "V1".."V4" for a card kind without one (a
    // negative profile).
    void showRailLabels(const clsVoltages& voltages, std::int16_t profile);
    // Rail lamps from the record's flags (all red for a card that no longer exists); with
    // the "NA" rule a rail labelled "NA" is black.
    void showRailLamps(const clsQuorvelBoard* record, bool naRule);
    void blackenNaRails();

    void tellChanged() {
        if (changed)
            changed();
    }

    CardRef card_;
    CardFrameState frame_;
    IFrameCalls& calls_;

private:
    CardKind kind_;
};

// The record's sub type; the empty text for a card that no longer exists.
std::string subTypeOf(const clsQuorvelBoard* record);

// The record's rail flag of rail 1..4: Volt3_3OK, Volt5OK, Volt28OK, Volt4_5OK.
bool railFlag(const clsQuorvelBoard& record, int rail);

// A number rounded to two decimals, halves to the even neighbour, written without trailing
// zeros: 27.5, 3, 3.12.
std::string twoDecimals(double value);
double roundHalfEven(double value, int decimals);

} // namespace tessivar
