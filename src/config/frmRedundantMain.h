#pragma once
// "Matrix Watchdog": one box that moves every watchdog-capable block of the crosspoint matrix
// to its watchdog card, after the operator confirms.

namespace tessivar {

class IFrameCalls;
class IOperatorPrompt;

class RedundantMainForm {
public:
    RedundantMainForm(IFrameCalls& calls, IOperatorPrompt& prompt)
        : calls_(calls), prompt_(prompt) {}

    bool chkWatchdog = false;

    // "OK": with the box checked, asks and has the frame move every capable block to the
    // watchdog card.
    // Returns true when the window is to close (false: the operator cancelled, nothing sent).
    bool ok();

private:
    IFrameCalls& calls_;
    IOperatorPrompt& prompt_;
};

} // namespace tessivar
