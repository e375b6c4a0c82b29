#pragma once

#include "ui/views/CardFrame.h"
#include "views/frmPowerCard.h"

namespace tessivar::ui {

class AnalogMeter;

// "Power Supply n": the supply's output voltage on a needle meter, its current, the common
// value boxes (no card type) and the temperature bar.
class frmPowerCard : public CardFrame {
    Q_OBJECT
public:
    explicit frmPowerCard(WindowContext& context);

    tessivar::frmPowerCard& card() { return *card_; }

    AnalogMeter* AnalogMeterHQPower = nullptr;
    ValueBox* lblPowerCurr = nullptr;

protected:
    void render() override;

private:
    tessivar::frmPowerCard* card_;
};

} // namespace tessivar::ui
