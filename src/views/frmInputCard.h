#pragma once
// The input card window: the common frame plus one signal lamp and one physical input
// number per input of the card.

#include "views/CardFrame.h"

#include <array>
#include <string>

namespace tessivar {

class frmInputCard : public CardWindowCore {
public:
    static constexpr int kInputs = 16;
    // Rail lamps from left to right.
    static constexpr std::array<int, 4> kRailOrder{1, 4, 2, 3};

    frmInputCard(clsCardInventory& inventory, IFrameCalls& calls, const clsVoltages& voltages,
                 std::int16_t cardNumber);

    static const CardKind& cardKind();

    void load() override;
    void refresh() override;

    // Input i = 1..16.
    Lamp signalLamp(int input) const { return signals_.at(static_cast<std::size_t>(input - 1)); }
    const std::string& physicalInput(int input) const {
        return physical_.at(static_cast<std::size_t>(input - 1));
    }

private:
    const clsVoltages& voltages_;
    std::array<Lamp, kInputs> signals_{};
    std::array<std::string, kInputs> physical_{};
};

} // namespace tessivar
