#pragma once
// "Matrix Watchdog": moves every watchdog-capable block to its watchdog card; "Diagnostics"
// opens the window that shows and sets each block.

#include "config/frmRedundantMain.h"
#include "ui/base/ChildWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tessivar::ui {

class frmRedundantMain : public ChildWindow {
    Q_OBJECT
public:
    explicit frmRedundantMain(WindowContext& context);

    QGroupBox* fraEntire = nullptr;
    QCheckBox* chkWatchdog = nullptr;
    QLabel* lblTextEnable = nullptr;
    QPushButton* btnDiagnostics = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void btnOK_Click();

    RedundantMainForm form_;
};

} // namespace tessivar::ui
