#pragma once

#include "ui/views/CardFrame.h"
#include "views/frmInputCard.h"

#include <array>

namespace tessivar::ui {

// "Input n": the common frame and the card's sixteen inputs with their physical numbers and
// signal lamps.
class frmInputCard : public CardFrame {
    Q_OBJECT
public:
    explicit frmInputCard(WindowContext& context);

    tessivar::frmInputCard& card() { return *card_; }

    std::array<LedIndicator*, tessivar::frmInputCard::kInputs> LED{};
    std::array<QLabel*, tessivar::frmInputCard::kInputs> lblPhysicalInput{};

protected:
    void render() override;

private:
    tessivar::frmInputCard* card_;
};

} // namespace tessivar::ui
