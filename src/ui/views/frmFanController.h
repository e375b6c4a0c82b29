#pragma once

#include "ui/views/CardFrame.h"
#include "views/frmFanController.h"

#include <array>

namespace tessivar::ui {

// "Fan Controller n": one lamp per fan, the controller's active and fan voltage error lamps,
// the common value boxes (no card type) and the temperature bar.
class frmFanController : public CardFrame {
    Q_OBJECT
public:
    explicit frmFanController(WindowContext& context);

    tessivar::frmFanController& card() { return *card_; }

    // Fans 1..8 at 0..7.
    std::array<LedIndicator*, tessivar::frmFanController::kFans> Status{};
    LedIndicator* Active = nullptr;
    LedIndicator* Error = nullptr;

protected:
    void render() override;

private:
    tessivar::frmFanController* card_;
};

} // namespace tessivar::ui
