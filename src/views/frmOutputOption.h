#pragma once
// The output option card window: the common frame only. It opens from its output card's
// window; the tree has no node for option cards.

#include "views/CardFrame.h"

#include <array>

namespace tessivar {

class frmOutputOption : public CardWindowCore {
public:
    static constexpr std::array<int, 4> kRailOrder{1, 2, 4, 3};

    frmOutputOption(clsCardInventory& inventory, IFrameCalls& calls, const clsVoltages& voltages,
                    std::int16_t cardNumber);

    static const CardKind& cardKind();
    // The voltage profile of an option card's sub type (its output card's), or -1: only the
    // HD, SD and analog kinds have rails of their own.
    static std::int16_t profileFor(const std::string& subType);

    void refresh() override;

private:
    const clsVoltages& voltages_;
};

} // namespace tessivar
