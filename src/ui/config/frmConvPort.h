#pragma once
// "Output Port " + n: the converter options of one frame output, opened from a row of the
// converter summary.

#include "config/frmConvPort.h"
#include "ui/base/ChildWindow.h"
#include "ui/config/ConverterFrames.h"

class QPushButton;

namespace tessivar::ui {

class frmConvPort : public ChildWindow {
    Q_OBJECT
public:
    // The summary tells the window its frame output as it creates it.
    frmConvPort(WindowContext& context, std::int16_t output);

    ConverterFrames frames; // its graticule box is chkGrad
    QPushButton* btnOK = nullptr;
    QPushButton* btnCan = nullptr;

protected:
    void load() override;

private:
    void btnOK_Click();

    ConvPortForm form_;
};

} // namespace tessivar::ui
