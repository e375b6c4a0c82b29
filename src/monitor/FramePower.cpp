/*
 * Sums volts times amps over the valid records of the power category, numbered 1 to powerCount,
 * into the frame's overall watts.
 */
#include "monitor/FramePower.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"

namespace tessivar {

float overallPowerWatts(const clsCardInventory& inventory) {
    float total = 0.0F;
    for (std::int16_t n = 1; n <= inventory.powerCount(); ++n) {
        const clsQuorvelBoard* record = inventory.powerCard(n);
        // A missing or invalid record adds nothing.
        if (record && record->isBoardValid())
            total += record->outputPowerVoltage() * record->outputPowerCurrent();
    }
    return total;
}

} // namespace tessivar
