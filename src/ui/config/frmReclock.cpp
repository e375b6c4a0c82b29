/*
 * Reclock-rate window: one radio button per entry in kReclockRates, in a single frame handed to
 * the range window. Execute writes the chosen rate's text into the form and starts the range run
 * through it.
 */
#include "ui/config/frmReclock.h"

#include "ui/base/WindowLayout.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessivar::ui {

namespace {

// Object names for the buttons, in the same order as kReclockRates.
const char* const kRateNames[] = {"opt143", "opt177", "opt270", "opt360",
                                  "opt540", "optHD",  "optBYP", "optAUTO"};

} // namespace

frmReclock::frmReclock(WindowContext& context)
    : RangeWindow(context, QStringLiteral("frmReclock"), QString::fromUtf8(kReclockTitle)),
      form_(context.inventory, frameCalls(), context.prompt) {
    fraReclock = named(new QGroupBox(QStringLiteral("Reclock Selection"), this), "fraReclock");
    auto* rates = new QVBoxLayout(fraReclock);
    for (std::size_t i = 0; i < kReclockRates.size(); ++i) {
        optRate[i] =
            named(new QRadioButton(QString::fromUtf8(kReclockRates[i]), fraReclock), kRateNames[i]);
        rates->addWidget(optRate[i]);
    }
    setFrames({fraReclock});
}

void frmReclock::btnExecute_Click() {
    // The code is cleared first, so if no option is checked the form receives an empty rate code.
    form_.rateCode.clear();
    for (std::size_t i = 0; i < optRate.size(); ++i)
        if (optRate[i]->isChecked())
            form_.rateCode = kReclockRates[i];
    runRange(form_, [this](RangeRunHooks hooks) { return form_.execute(std::move(hooks)); });
}

} // namespace tessivar::ui
