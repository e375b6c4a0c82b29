/*
 * Builds the power supply card window on top of the common card frame: a group box with a needle
 * meter for the output voltage, and the current put into the common value boxes. Each render draws
 * the common frame first, then copies the core's meter value, meter caption and current onto these
 * widgets.
 */
#include "ui/views/frmPowerCard.h"

#include "ui/controls/Indicators.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace tessivar::ui {

// CardFrame gets its core from unlabelledCard, and card_ is that same object cast back to the
// power core, so core() must hold a tessivar::frmPowerCard.
frmPowerCard::frmPowerCard(WindowContext& context)
    : CardFrame(context, tessivar::frmPowerCard::cardKind(),
                unlabelledCard<tessivar::frmPowerCard>(context)),
      card_(static_cast<tessivar::frmPowerCard*>(&core())) {
    using Core = tessivar::frmPowerCard;
    auto* meterFrame = new QGroupBox(QStringLiteral("Power Supply Output Voltage"), this);
    auto* meterLayout = new QVBoxLayout(meterFrame);
    AnalogMeterHQPower = new AnalogMeter(meterFrame);
    AnalogMeterHQPower->setObjectName(QStringLiteral("AnalogMeterHQPower"));
    // The meter's scale comes from the core's constants, so the core decides the range.
    AnalogMeterHQPower->setRange(Core::kMeterMinimum, Core::kMeterMaximum, Core::kMeterStep);
    AnalogMeterHQPower->setMinimumSize(300, 200);
    meterLayout->addWidget(AnalogMeterHQPower);
    std::vector<Box> boxes = cardBoxes();
    // The first common box is replaced by the current, so the window keeps one box fewer of the
    // common set.
    boxes.front() = {"Current", "lblPowerCurr", &lblPowerCurr};
    layOutFrame({meterFrame}, boxes);
}

void frmPowerCard::render() {
    // The base render comes first, so the common boxes are current before the meter is drawn.
    CardFrame::render();
    AnalogMeterHQPower->setValue(card_->meterValue());
    AnalogMeterHQPower->setCaption(QString::fromStdString(card_->meterCaption()));
    lblPowerCurr->setText(QString::fromStdString(card_->current()));
}

} // namespace tessivar::ui
