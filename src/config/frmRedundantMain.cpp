/*
 * Runs the one-box watchdog window's OK. It confirms with the operator, then posts a move of every
 * capable block to matrix 2 as one frame call on the live frame record. The window closes only
 * when the answer shows something moved. The moving flag stops a second OK until that answer is
 * in, and setMoving reports each change through changed.
 */
#include "config/frmRedundantMain.h"

#include "common/OperatorPrompt.h"
#include "config/frmRedundant.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"

namespace tessivar {

void RedundantMainForm::ok() {
    if (moving_)
        return;
    if (!chkWatchdog) {
        if (close)
            close();
        return;
    }
    if (!confirmWatchdogMove(prompt_, kMoveAllToWatchdogMain))
        return;
    setMoving(true);
    callFrame(
        calls_,
        [](FrameAccess& f) -> std::optional<WatchdogMove> {
            clsQuorvelBoard* frame = f.inventory.frameRecord();
            // With no frame record the call returns nullopt, which the answer handler treats the
            // same as an unanswered "RD".
            if (!frame)
                return std::nullopt;
            // Each command sent is noted in the switching record under this window's caption, with
            // "OK" as what was pressed.
            const WatchdogMove move = moveAllWatchdogBlocks(*frame, 2, [&f](SwitchRecord record) {
                record.window = kWatchdogMainTitle;
                record.how = "OK";
                noteSwitch(f, std::move(record));
            });
            f.recordChanged(*frame);
            return move;
        },
        [this](const std::optional<WatchdogMove>& move) {
            setMoving(false);
            // The operator confirmed a move: one that moved nothing must not pass for done.
            if (!move || !move->capabilityKnown) {
                prompt_.tell(kNothingMovedUnanswered, PromptIcon::Exclamation);
                return;
            }
            if (move->blocks == 0) {
                prompt_.tell(kNothingMovedNoBlocks, PromptIcon::Exclamation);
                return;
            }
            if (close)
                close();
        });
}

void RedundantMainForm::setMoving(bool moving) {
    moving_ = moving;
    if (changed)
        changed();
}

} // namespace tessivar
