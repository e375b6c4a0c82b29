#include "views/frmMatrixCard.h"

#include "model/clsQuorvelBoard.h"
#include "model/clsVoltages.h"

namespace tessivar {

const CardKind& frmMatrixCard::cardKind() {
    static const CardKind kind{
        "frmMatrixCard", "Matrix ", "MATRIX",
        "MATRIX",        "M",       PowerQuestions{"Matrix card ", {}, "CARD"}};
    return kind;
}

bool frmMatrixCard::hasFourRails(const std::string& subType) {
    return subType == "HD128x128" || subType == "HD144x144" || subType == "HD72x72";
}

frmMatrixCard::frmMatrixCard(clsCardInventory& inventory, IFrameCalls& calls,
                             const clsVoltages& voltages, std::int16_t cardNumber)
    : CardWindowCore(cardKind(), inventory, calls, cardNumber), voltages_(voltages) {}

std::vector<int> frmMatrixCard::railOrderOf(bool fourRails) {
    if (fourRails)
        return {2, 1, 3, 4};
    return {2, 1, 3};
}

void frmMatrixCard::load() {
    fourRails_ = hasFourRails(subTypeOf(record()));
    refresh();
}

void frmMatrixCard::refresh() {
    const clsQuorvelBoard* r = record();
    const CardValues v = cardValues(r);
    showRailLabels(voltages_, clsVoltages::profileFor("MATRIX", subTypeOf(r)));
    showCardType(v);
    showFpgaRevision(v);
    showErrors(v);
    showControlPort(v);
    showTemperature(v);
    // Matrix cards show every rail by its flag, "NA" or not.
    showRailLamps(r, false);
    // The fan rail is good while its flag is clear; a card that no longer exists has no
    // good rail.
    if (fourRails_)
        frame_.railLamps[3] = !r || r->Volt4_5OK() ? kRed : kGreen;
}

} // namespace tessivar
