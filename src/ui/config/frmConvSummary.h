#pragma once
// "HD to SD Converter Summary": the converter options of the 16 outputs of the output card it
// was opened for, one window per card, titled with its card. A chosen row (double click or
// Enter) opens that output's port window.

#include "config/frmConvSummary.h"
#include "ui/base/ChildWindow.h"

class QLabel;

namespace tessivar::ui {

class SpreadGridView;

class frmConvSummary : public ChildWindow {
    Q_OBJECT
public:
    // Takes the card number from selectedCardNumber, now and only now.
    explicit frmConvSummary(WindowContext& context);

    ConvSummaryForm& form() { return form_; }
    QLabel* lblCard = nullptr;
    QLabel* lblHint = nullptr;
    SpreadGridView* fpSpreadSum = nullptr;

protected:
    void load() override;
    void activated() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rowChosen(int row);
    void placeGrid();

    ConvSummaryForm form_;
};

} // namespace tessivar::ui
