#pragma once
// "Matrix Watchdog Diagnostics": the watchdog-capable blocks with their state, and the two
// ways to move them (all at once, or block by block in the grid). RedundantForm decides; the
// widgets follow its state.

#include "config/frmRedundant.h"
#include "ui/base/ChildWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tessivar::ui {

class LedIndicator;
class SpreadGridView;

class frmRedundant : public ChildWindow {
    Q_OBJECT
public:
    explicit frmRedundant(WindowContext& context);

    RedundantForm& form() { return form_; }

    QGroupBox* fraAll = nullptr;
    QPushButton* btnEntireMatrix = nullptr;
    LedIndicator* ledAll = nullptr;
    QCheckBox* chkWatchdog = nullptr;
    QGroupBox* fraSwitchover = nullptr;
    QRadioButton* optAutoSwitch = nullptr;
    QRadioButton* optManualSwitch = nullptr;
    QGroupBox* fraSlot = nullptr;
    QPushButton* btnGroup = nullptr;
    LedIndicator* ledGroup = nullptr;
    SpreadGridView* grdCards = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void load() override;

private:
    void follow();
    void btnOK_Click();

    RedundantForm form_;
};

} // namespace tessivar::ui
