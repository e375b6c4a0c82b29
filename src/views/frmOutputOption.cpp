/*
 * Builds the output option card window: a card kind naming its record category, and a refresh that
 * fills the common frame's boxes from the card record. Rail labels come from a voltage profile
 * only for the sub types that have one.
 */
#include "views/frmOutputOption.h"

#include "model/clsQuorvelBoard.h"
#include "model/clsVoltages.h"

namespace tessivar {

const CardKind& frmOutputOption::cardKind() {
    static const CardKind kind{
        "frmOutputOption",           "Output Option ", "OUTPUT_OPTION", "OUTPUT_OPTION", "OO",
        {"Output card ", {}, "CARD"}};
    return kind;
}

std::int16_t frmOutputOption::profileFor(const std::string& subType) {
    for (const char* kind : {"HD", "SD", "ANALOG", "ANALOGHI"})
        if (subType == kind)
            return clsVoltages::profileFor("OUTPUT", subType);
    // Any other sub type, an empty one included, yields -1 and the voltage table is not asked.
    return -1;
}

frmOutputOption::frmOutputOption(clsCardInventory& inventory, IFrameCalls& calls,
                                 const clsVoltages& voltages, std::int16_t cardNumber)
    : CardWindowCore(cardKind(), inventory, calls, cardNumber), voltages_(voltages) {}

void frmOutputOption::refresh() {
    const clsQuorvelBoard* r = record();
    const CardValues v = cardValues(r);
    showRailLabels(voltages_, profileFor(subTypeOf(r)));
    showCardType(v);
    showFpgaRevision(v);
    showErrors(v);
    showControlPort(v);
    showRailLamps(r, true);
    showTemperature(v);
}

} // namespace tessivar
