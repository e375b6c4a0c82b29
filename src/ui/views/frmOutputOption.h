#pragma once

#include "ui/views/CardFrame.h"
#include "views/frmOutputOption.h"

namespace tessivar::ui {

// "Output Option n": the common frame only.
class frmOutputOption : public CardFrame {
    Q_OBJECT
public:
    explicit frmOutputOption(WindowContext& context);
};

} // namespace tessivar::ui
