#pragma once
// "HD To SD Converter Card Option Selection": the range boxes, the aspect ratio and the three
// options; ConvRangeForm decides what is checked and sent.

#include "config/frmConvRange.h"
#include "ui/config/ConverterFrames.h"
#include "ui/config/RangeWindow.h"

namespace tessivar::ui {

class frmConvRange : public RangeWindow {
    Q_OBJECT
public:
    explicit frmConvRange(WindowContext& context);

    ConverterFrames frames;

protected:
    void btnExecute_Click() override;

private:
    ConvRangeForm form_;
};

} // namespace tessivar::ui
