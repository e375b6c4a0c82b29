#pragma once
// "Communication Summary": four bands (caption, LED, grid) for inputs, outputs, matrices and
// power supplies, and a band of buttons. Core (views/frmCommSummary.h) decides the cells,
// colours, rotation and commands; this renders it and keeps the bands centred, each a fifth
// of the window's height.

#include "ui/base/ChildWindow.h"
#include "ui/controls/Indicators.h"
#include "ui/controls/SpreadGrid.h"
#include "views/frmCommSummary.h"

#include <array>

class QLabel;
class QPushButton;

namespace tessivar::ui {

class frmCommSummary : public ChildWindow {
    Q_OBJECT
public:
    explicit frmCommSummary(WindowContext& context, QWidget* parent = nullptr);

    tessivar::frmCommSummary& form() { return form_; }

    // By band: inputs, outputs, matrices, power.
    std::array<QWidget*, kCommBands> bands{};
    std::array<QLabel*, kCommBands> captions{};
    std::array<LedIndicator*, kCommBands> leds{};
    std::array<SpreadGridView*, kCommBands> grids{}; // fpSpreadInput ... fpSpreadPower
    QWidget* buttonBand = nullptr;
    QPushButton* cmdListenA = nullptr;
    QPushButton* cmdListenB = nullptr;
    QPushButton* cmdClearAll = nullptr;

protected:
    void load() override;
    void refresh() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showLeds();
    int bandWidth() const;

    tessivar::frmCommSummary form_;
};

} // namespace tessivar::ui
