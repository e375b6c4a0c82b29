#pragma once

#include "ui/views/CardFrame.h"
#include "views/frmMatrixCard.h"

namespace tessivar::ui {

// "Matrix n": the common frame with the three-rail or the four-rail panel, chosen at load.
class frmMatrixCard : public CardFrame {
    Q_OBJECT
public:
    explicit frmMatrixCard(WindowContext& context);

    tessivar::frmMatrixCard& card() { return *card_; }

    QGroupBox* frm64x64 = nullptr;
    QGroupBox* frm128x128 = nullptr;

protected:
    void load() override;

private:
    tessivar::frmMatrixCard* card_;
};

} // namespace tessivar::ui
