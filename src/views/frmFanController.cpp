#include "views/frmFanController.h"

#include "link/CommandChannel.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"

#include "commands/CardCategories.h"
#include "model/clsQuorvelBoard.h"

#include <algorithm>
#include <vector>

namespace tessivar {

const CardKind& frmFanController::cardKind() {
    static const CardKind kind{"frmFanController", "Fan Controller ", "POWER", "SYSTEM", "", {}};
    return kind;
}

std::string frmFanController::titleFor(std::int16_t cardNumber) {
    return "Fan Controller " + std::to_string(cardNumber - (kFirstFanControllerSlot - 1));
}

frmFanController::frmFanController(clsCardInventory& inventory, IFrameCalls& calls,
                                   std::int16_t cardNumber)
    : CardWindowCore(cardKind(), inventory, calls, cardNumber) {}

void frmFanController::load() {
    const clsQuorvelBoard* r = record();
    const CardValues v = cardValues(r);
    showFpgaRevision(v);
    showErrors(v);
    showControlPort(v);
    showFans(r, v.valid);
    showTemperature(v);
    showControllerState();
}

void frmFanController::refresh() {
    const clsQuorvelBoard* r = record();
    const CardValues v = cardValues(r);
    showFpgaRevision(v);
    showErrors(v);
    showControlPort(v);
    showTemperature(v);
    showFans(r, v.valid);
    showControllerState();
}

void frmFanController::showFans(const clsQuorvelBoard* r, bool valid) {
    std::vector<bool> fans;
    if (!valid || !r->getFanStatus(fans))
        return;
    const int count = std::min(kFans, static_cast<int>(fans.size()) - 1);
    for (int i = 1; i <= count; ++i)
        fans_[static_cast<std::size_t>(i - 1)] = fans[static_cast<std::size_t>(i)] ? kGreen : kRed;
}

// Asked whether the card is valid or not: the frame controller answers for the fan controller
// even when the card's own status does not come.
void frmFanController::showControllerState() {
    clsQuorvelBoard* r = record();
    if (!r) {
        // A controller the inventory no longer has is asked nothing and is not known to be
        // active.
        active_ = kRed;
        return;
    }
    if (stateAsked_)
        return;
    stateAsked_ = true;
    // The answers land in the frame's own record; the copy this window reads is brought up to
    // date before done runs.
    callFrame(
        calls_,
        [slot = cardNumber()](FrameAccess& f) {
            clsQuorvelBoard* live = f.inventory.powerCard(slot);
            if (!live)
                return false;
            live->getFanControllerInfo(slot);
            if (!f.channel.lastAnswered())
                return false;
            f.recordChanged(*live);
            return true;
        },
        [this](bool read) {
            stateAsked_ = false;
            const clsQuorvelBoard* now = record();
            if (!read || !now)
                return;
            active_ = now->fanControllerActive() ? kGreen : kRed;
            error_ = now->fanControllerError() ? kRed : kGreen;
            tellChanged();
        });
}

} // namespace tessivar
