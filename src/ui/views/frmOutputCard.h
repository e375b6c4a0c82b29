#pragma once

#include "common/Notifier.h"
#include "ui/views/CardFrame.h"
#include "views/frmOutputCard.h"

namespace tessivar::ui {

class MultiColumnList;

// "Output n": the common frame, the output list, the option card box and the button that
// leads to the option card's window or to the converter summary.
class frmOutputCard : public CardFrame {
    Q_OBJECT
public:
    explicit frmOutputCard(WindowContext& context);

    tessivar::frmOutputCard& card() { return *card_; }

    MultiColumnList* fpListOutCardSigLock = nullptr;
    ValueBox* lblOptionCard = nullptr;
    QPushButton* btnOutputOption = nullptr;
    QPushButton* btnConverterOptions = nullptr;

protected:
    void load() override;
    void render() override;

private:
    void openOutputOption();
    void openConverterOptions();

    tessivar::frmOutputCard* card_;
    Subscription routesHeard_;
    // The window is telling the others a route it read; it knows that one already.
    bool telling_ = false;
};

} // namespace tessivar::ui
