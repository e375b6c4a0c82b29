#pragma once
// The fan controller window: one lamp per fan, whether the controller is active and whether
// it reports a fan voltage error (asked of the frame controller at every refresh), besides
// the common value boxes and the temperature bar. No card type, rails or "Power" button.

#include "views/CardFrame.h"

#include <array>
#include <string>

namespace tessivar {

class frmFanController : public CardWindowCore {
public:
    static constexpr int kFans = 8;

    // cardNumber is the power slot, 18 or 19.
    frmFanController(clsCardInventory& inventory, IFrameCalls& calls, std::int16_t cardNumber);

    static const CardKind& cardKind();
    // "Fan Controller " + 1 for slot 18.
    static std::string titleFor(std::int16_t cardNumber);
    std::string title() const override { return titleFor(cardNumber()); }

    void load() override;
    void refresh() override;

    // Fan 1..8.
    Lamp fanLamp(int fan) const { return fans_.at(static_cast<std::size_t>(fan - 1)); }
    Lamp activeLamp() const { return active_; }
    Lamp errorLamp() const { return error_; }

private:
    void showFans(const clsQuorvelBoard* r, bool valid);
    void showControllerState();

    std::array<Lamp, kFans> fans_{};
    Lamp active_;
    Lamp error_;
    bool stateAsked_ = false;
};

} // namespace tessivar
