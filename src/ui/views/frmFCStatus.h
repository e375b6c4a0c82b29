#pragma once

#include "ui/base/ChildWindow.h"
#include "views/frmFCStatus.h"

class QLabel;

namespace tessivar::ui {

class LedIndicator;
class MultiColumnList;
class ValueBox;
class VIndicator;

// "Frame Controller Status": renders what the core window (views/frmFCStatus) read at load
// and on each tick of its rotation.
class frmFCStatus : public ChildWindow {
    Q_OBJECT
public:
    explicit frmFCStatus(WindowContext& context, QWidget* parent = nullptr);

    const tessivar::frmFCStatus& core() const { return core_; }

    ValueBox* lblMode = nullptr;
    ValueBox* lblDHCP = nullptr;
    ValueBox* lblIPAddr = nullptr;
    ValueBox* lblSubMask = nullptr;
    ValueBox* lblMACAddr = nullptr;
    ValueBox* lblFPGA = nullptr;
    ValueBox* lblSync1 = nullptr;
    ValueBox* lblSync2 = nullptr;
    VIndicator* VIndicatorTemp = nullptr;
    QLabel* lblTemperature = nullptr;
    LedIndicator* LEDOverTemp = nullptr;
    LedIndicator* LEDPower = nullptr;
    LedIndicator* LEDFan = nullptr;
    MultiColumnList* fpListOvertemp = nullptr;
    MultiColumnList* fpListPower = nullptr;
    MultiColumnList* fpListFan = nullptr;
    // Shown while the lists are those of an earlier alarm query.
    QLabel* lblAlarmsStale = nullptr;

protected:
    void load() override;
    void refresh() override;

private:
    void render();

    tessivar::frmFCStatus core_;
};

} // namespace tessivar::ui
