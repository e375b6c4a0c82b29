#pragma once
// The power supply window: the supply's output voltage on a needle meter and its current,
// besides the common value boxes and the temperature bar. No card type, no rail lamps.

#include "views/CardFrame.h"

#include <string>

namespace tessivar {

class frmPowerCard : public CardWindowCore {
public:
    // The meter's scale in volts and its major step.
    static constexpr double kMeterMinimum = 20;
    static constexpr double kMeterMaximum = 35;
    static constexpr double kMeterStep = 1;

    frmPowerCard(clsCardInventory& inventory, IFrameCalls& calls, std::int16_t cardNumber);

    static const CardKind& cardKind();

    void refresh() override;

    // The voltage as rounded for the meter, kept while the supply is not valid.
    double meterValue() const { return meterValue_; }
    const std::string& meterCaption() const { return meterCaption_; }
    const std::string& current() const { return current_; }

private:
    double meterValue_ = 0;
    std::string meterCaption_;
    std::string current_;
};

} // namespace tessivar
