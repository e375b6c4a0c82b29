#pragma once
// "Matrix Watchdog": one box that moves every watchdog-capable block of the crosspoint matrix
// to its watchdog card, after the operator confirms.

#include <functional>

namespace tessivar {

class IFrameCalls;
class IOperatorPrompt;

class RedundantMainForm {
public:
    RedundantMainForm(IFrameCalls& calls, IOperatorPrompt& prompt)
        : calls_(calls), prompt_(prompt) {}

    bool chkWatchdog = false;

    // "OK": with the box unchecked the window closes. Checked, asks, and once confirmed has
    // the frame move every capable block to the watchdog card; the window closes when the
    // frame has done so. A move that moved nothing (the frame did not say which blocks have a
    // watchdog card, or none has) is told to the operator and the window stays. Cancelled,
    // nothing is sent and the window stays.
    void ok();
    // True from a confirmed OK until the frame has answered: OK waits meanwhile.
    bool moving() const { return moving_; }

    // The window is to close.
    std::function<void()> close;
    // Runs when moving() changes, so the widget can follow.
    std::function<void()> changed;

private:
    void setMoving(bool moving);

    IFrameCalls& calls_;
    IOperatorPrompt& prompt_;
    bool moving_ = false;
};

} // namespace tessivar
