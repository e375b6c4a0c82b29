#pragma once
// The card summary windows: "Inputs Summary", "Outputs Summary" and "Matrices Summary"
// (frmSummary, the category from the tree node it was opened from) and "Power Summary"
// (frmPowerSummary, with the overall power). What they show is core's (views/frmSummary.h,
// views/frmPowerSummary.h); these render it, keep the grid centred at 0.6 of the height and
// forward a row's activation to the card window protocol.

#include "ui/base/ChildWindow.h"
#include "ui/controls/SpreadGrid.h"
#include "views/frmPowerSummary.h"
#include "views/frmSummary.h"

class QLabel;

namespace tessivar::ui {

class TrendPlot;

// The width a summary grid needs to show all its columns and its vertical scroll bar.
int naturalGridWidth(SpreadGridView& view);
// Equal columns wide enough for the widest heading.
void fitColumns(SpreadGridView& view);
// The card window protocol for a summary's row, run as a guarded handler of the window.
CardWindowOpener summaryOpener(ChildWindow& window, WindowContext& context);

class frmSummary : public ChildWindow {
    Q_OBJECT
public:
    explicit frmSummary(WindowContext& context, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    tessivar::frmSummary& form() { return form_; }
    SpreadGridView* fpSpreadSum = nullptr;

protected:
    void load() override;
    void refresh() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    tessivar::frmSummary form_;
};

class frmPowerSummary : public ChildWindow {
    Q_OBJECT
public:
    explicit frmPowerSummary(WindowContext& context, QWidget* parent = nullptr);

    tessivar::frmPowerSummary& form() { return form_; }
    SpreadGridView* fpSpreadSum = nullptr;
    QLabel* lblOverallPowerCaption = nullptr;
    QLabel* lblOverallPower = nullptr;
    // The supplies' trends, under the overall power.
    TrendPlot* trendPlot = nullptr;

protected:
    void load() override;
    void refresh() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    tessivar::frmPowerSummary form_;
};

} // namespace tessivar::ui
