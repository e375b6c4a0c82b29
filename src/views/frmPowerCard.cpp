/*
 * Fills the power supply window at each refresh: FPGA revision, errors, temperature and control
 * port through the common frame, then the meter and current from the supply's own readings.
 */
#include "views/frmPowerCard.h"

#include "model/clsQuorvelBoard.h"

namespace tessivar {

const CardKind& frmPowerCard::cardKind() {
    static const CardKind kind{"frmPowerCard",
                               "Power Supply ",
                               "POWER",
                               "POWER",
                               "P",
                               PowerQuestions{"Power supply ", {}, "SUPPLY"}};
    return kind;
}

frmPowerCard::frmPowerCard(clsCardInventory& inventory, IFrameCalls& calls, std::int16_t cardNumber)
    : CardWindowCore(cardKind(), inventory, calls, cardNumber) {}

void frmPowerCard::refresh() {
    const clsQuorvelBoard* r = record();
    const CardValues v = cardValues(r);
    showFpgaRevision(v);
    // Only a valid record updates these three, so a supply that goes invalid keeps its last shown
    // values.
    if (v.valid) {
        meterValue_ = roundHalfEven(r->outputPowerVoltage(), 2);
        meterCaption_ = twoDecimals(r->outputPowerVoltage()) + "V";
        current_ = twoDecimals(r->outputPowerCurrent()) + "A";
    }
    showErrors(v);
    showTemperature(v);
    showControlPort(v);
}

} // namespace tessivar
