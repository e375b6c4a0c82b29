#pragma once
// The connection dialog's whole OK sequence as the frame engine runs it, with the takeover
// question answered at once through the given prompt.

#include "common/OperatorPrompt.h"
#include "link/ComSelect.h"

namespace tessivar::testing {

inline bool connectAnswering(const ComSelectFields& fields, clsConnectionData& dialogData,
                             IConnectionHost& host, IOperatorPrompt& prompt) {
    switch (runConnect(fields, dialogData, host, prompt)) {
    case ConnectStage::Failed:
        return false;
    case ConnectStage::Ready:
        finishConnect(host, false);
        return true;
    case ConnectStage::AskTakeOver:
        finishConnect(host, prompt.askYesNo(kMsgTakeOver));
        return true;
    }
    return false;
}

} // namespace tessivar::testing
