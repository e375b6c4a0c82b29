#pragma once
// "Output Reclock Rate Selection": the range boxes and the eight rate options; ReclockForm
// decides what is checked and sent.

#include "config/frmReclock.h"
#include "ui/config/RangeWindow.h"

#include <array>

class QGroupBox;
class QRadioButton;

namespace tessivar::ui {

class frmReclock : public RangeWindow {
    Q_OBJECT
public:
    explicit frmReclock(WindowContext& context);

    QGroupBox* fraReclock = nullptr;
    // opt143, opt177, opt270, opt360, opt540, optHD, optBYP, optAUTO
    std::array<QRadioButton*, kReclockRates.size()> optRate{};

protected:
    void btnExecute_Click() override;

private:
    ReclockForm form_;
};

} // namespace tessivar::ui
