/*
 * Shows an input card. Each refresh re-reads the card record, sets the signal lamps from input
 * presence only while the card is valid, labels the rails from the INPUT profile of the card's sub
 * type, and redraws the common boxes. Load refreshes first, then numbers the sixteen inputs by
 * their place in the frame.
 */
#include "views/frmInputCard.h"

#include "model/clsQuorvelBoard.h"
#include "model/clsVoltages.h"

#include <algorithm>
#include <vector>

namespace tessivar {

const CardKind& frmInputCard::cardKind() {
    static const CardKind kind{"frmInputCard", "Input ", "INPUT",
                               "INPUT",        "I",      PowerQuestions{"Input card ", {}, "CARD"}};
    return kind;
}

frmInputCard::frmInputCard(clsCardInventory& inventory, IFrameCalls& calls,
                           const clsVoltages& voltages, std::int16_t cardNumber)
    : CardWindowCore(cardKind(), inventory, calls, cardNumber), voltages_(voltages) {}

void frmInputCard::load() {
    refresh();
    // The physical numbers of the card's inputs do not change.
    const clsQuorvelBoard* r = record();
    // The slot is the record's board index, or the window's card number when the inventory has no
    // record; slot 3 numbers its inputs (3-1)*16+1 = 33 to 48.
    const int slot = r ? r->boardIndex() : cardNumber();
    for (int i = 1; i <= kInputs; ++i)
        physical_[static_cast<std::size_t>(i - 1)] = std::to_string((slot - 1) * kInputs + i);
}

void frmInputCard::refresh() {
    const clsQuorvelBoard* r = record();
    const CardValues v = cardValues(r);

    // Signal lamps keep their colours while the card is not valid.
    std::vector<bool> presence;
    if (v.valid && r->getInputPresence(presence)) {
        // Presence is read from index 1, so it holds size - 1 inputs; the count is also capped by
        // the card's own input count and the 16 lamps, so 17 entries on an 8-input card give 8
        // lamps.
        const int inputs =
            std::min<int>({r->InputsPerBoard(), kInputs, static_cast<int>(presence.size()) - 1});
        for (int i = 1; i <= inputs; ++i)
            signals_[static_cast<std::size_t>(i - 1)] =
                presence[static_cast<std::size_t>(i)] ? kGreen : kRed;
    }
    showRailLabels(voltages_, clsVoltages::profileFor("INPUT", subTypeOf(r)));
    blackenNaRails();
    showCardType(v);
    showFpgaRevision(v);
    showErrors(v);
    showControlPort(v);
    showTemperature(v);
    showRailLamps(r, true);
}

} // namespace tessivar
