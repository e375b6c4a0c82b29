#include "config/frmRedundantMain.h"

#include "config/frmRedundant.h"

namespace tessivar {

bool RedundantMainForm::ok() {
    if (!chkWatchdog)
        return true;
    if (!confirmWatchdogMove(prompt_, kMoveAllToWatchdogMain))
        return false;
    WatchdogChoice choice;
    choice.moveAllTo = 2;
    sendWatchdogChoice(calls_, choice);
    return true;
}

} // namespace tessivar
