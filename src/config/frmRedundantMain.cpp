#include "config/frmRedundantMain.h"

#include "config/frmRedundant.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"

namespace tessivar {

bool RedundantMainForm::ok() {
    if (!chkWatchdog)
        return true;
    if (!confirmWatchdogMove(prompt_, kMoveAllToWatchdogMain))
        return false;
    if (clsQuorvelBoard* frame = inventory_.frameRecord())
        moveAllWatchdogBlocks(*frame, 2);
    return true;
}

} // namespace tessivar
