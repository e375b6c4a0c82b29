/*
 * Holds the parts of a card window that every kind shares. CardRef looks the card up in the
 * inventory at each use. Clear Errors and Power go to the frame through IFrameCalls. The show
 * steps copy one refresh's CardValues into frame_. Rail lamps are derived from the record's flags
 * and labels. The file also has the rounding and formatting helpers for two decimal numbers.
 */
#include "views/CardFrame.h"

#include "commands/clsControllerCommands.h"
#include "model/clsQuorvelBoard.h"
#include "model/clsVoltages.h"
#include "monitor/FaultWatch.h"
#include "monitor/FrameCalls.h"

#include <cmath>
#include <cstdio>

namespace tessivar {

CardWindowCore::CardWindowCore(const CardKind& kind, clsCardInventory& inventory,
                               IFrameCalls& calls, std::int16_t cardNumber)
    : card_(inventory, kind.category, cardNumber), calls_(calls), kind_(kind) {}

std::string CardWindowCore::title() const {
    // Example: prefix "Input " and card 3 give "Input 3".
    return kind_.titlePrefix + std::to_string(card_.number());
}

bool CardWindowCore::clearErrors() {
    if (!card_.exists())
        return false;
    // The category and number are captured by value for the command that sendToFrame runs.
    sendToFrame(calls_, [category = kind_.clearCategory, card = card_.number()](FrameAccess& f) {
        f.commands.doClearErrors(category, card);
    });
    return true;
}

bool CardWindowCore::power(IOperatorPrompt& prompt, std::function<void(bool)> sent) {
    // A card that is switched off does not answer and reads as not valid, yet it must be
    // possible to switch it on: only a card the inventory no longer has is refused.
    if (!hasPowerButton() || !card_.exists())
        return false;
    // The result is true once the dialog has started, not once the switch is done; the outcome
    // arrives later through sent.
    runPowerDialog(calls_, prompt, kind_.powerLetter, card_.number(), kind_.questions,
                   std::move(sent));
    return true;
}

void CardWindowCore::showErrors(const CardValues& v) {
    // The error text is always replaced. The colour and the note change only when the values carry
    // them, so a card that stops answering keeps its last error colour. A count of 0 clears the
    // note.
    frame_.errors = v.errors;
    if (v.errorsBackground)
        frame_.errorsBackground = *v.errorsBackground;
    if (v.errorCount)
        frame_.errorsNote = *v.errorCount > 0 ? errorsSinceClearedText(*v.errorCount) : "";
}

void CardWindowCore::showTemperature(const CardValues& v) {
    if (v.temperature)
        frame_.temperature = *v.temperature;
    // Every window shows the temperature, so this is where it learns whether the card answers.
    frame_.answering = v.valid;
}

void CardWindowCore::showRailLabels(const clsVoltages& voltages, std::int16_t profile) {
    if (profile < 0) {
        frame_.railLabels = {"V1", "V2", "V3", "V4"};
        return;
    }
    const std::string text = std::to_string(profile);
    // Rail 1 is looked up by the profile number, and rails 2 to 4 by its text form.
    frame_.railLabels = {voltages.getV1(profile), voltages.getV2(text), voltages.getV3(text),
                         voltages.getV4(text)};
}

void CardWindowCore::showRailLamps(const clsQuorvelBoard* record, bool naRule) {
    // With no record, every flag reads false, so each lamp is red unless the NA rule makes it
    // black.
    for (int rail = 1; rail <= 4; ++rail)
        frame_.railLamps[static_cast<std::size_t>(rail - 1)] =
            railColour(record && railFlag(*record, rail), frame_.railLabel(rail), naRule);
}

void CardWindowCore::blackenNaRails() {
    // Unlike the NA rule in showRailLamps, this blackens every "NA" rail whatever the flag was.
    for (int rail = 1; rail <= 4; ++rail)
        if (frame_.railLabel(rail) == "NA")
            frame_.railLamps[static_cast<std::size_t>(rail - 1)] = kBlack;
}

std::string subTypeOf(const clsQuorvelBoard* record) {
    return record ? record->boardSubType() : std::string();
}

bool railFlag(const clsQuorvelBoard& record, int rail) {
    switch (rail) {
    case 1:
        return record.Volt3_3OK();
    case 2:
        return record.Volt5OK();
    case 3:
        return record.Volt28OK();
    case 4:
        return record.Volt4_5OK();
    default:
        return false;
    }
}

double roundHalfEven(double value, int decimals) {
    // A non-finite value rounds to 0.
    if (!std::isfinite(value))
        return 0;
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Example: 0.125 scaled by 100 gives 12.5, and the even whole 12 stays, giving 0.12; 0.375
    // gives 37.5 on the odd 37, so it becomes 38, giving 0.38.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    return whole / scale;
}

std::string twoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", roundHalfEven(value, 2));
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        // Trailing zeros are trimmed only after a decimal point, so "3.00" becomes "3." and then
        // "3", while "27.50" becomes "27.5".
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    // A negative zero input prints "-0.00" and trims to "-0", which is written as "0".
    if (s == "-0")
        s = "0";
    return s;
}

} // namespace tessivar
