#pragma once
// "Matrix Watchdog": one box that moves every watchdog-capable block of the crosspoint matrix
// to its watchdog card, after the operator confirms.

namespace tessivar {

class clsCardInventory;
class IOperatorPrompt;

class RedundantMainForm {
public:
    RedundantMainForm(clsCardInventory& inventory, IOperatorPrompt& prompt)
        : inventory_(inventory), prompt_(prompt) {}

    bool chkWatchdog = false;

    // "OK": with the box checked, asks and moves every capable block to the watchdog card.
    // Returns true when the window is to close (false: the operator cancelled, nothing sent).
    bool ok();

private:
    clsCardInventory& inventory_;
    IOperatorPrompt& prompt_;
};

} // namespace tessivar
