/*
 * Builds the power card window on CardFrame around a core power card object: an analog meter for
 * the supply's output voltage, value boxes for current, control port, FPGA revision and errors,
 * the buttons and the temperature. render adds the meter and the current to what CardFrame::render
 * draws.
 */
#include "ui/frmPowerCard.h"

#include "ui/Indicators.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessivar::ui {

frmPowerCard::frmPowerCard(WindowContext& context)
    : CardFrame(context, std::make_unique<tessivar::frmPowerCard>(context.inventory,
                                                                  context.commands, context.prompt,
                                                                  context.selectedCardNumber)),
      card_(static_cast<tessivar::frmPowerCard*>(&core())) {
    using Core = tessivar::frmPowerCard;
    QVBoxLayout* left = newColumn();
    auto* meterFrame = new QGroupBox(QStringLiteral("Power Supply Output Voltage"), this);
    auto* meterLayout = new QVBoxLayout(meterFrame);
    AnalogMeterHQPower = new AnalogMeter(meterFrame);
    AnalogMeterHQPower->setObjectName(QStringLiteral("AnalogMeterHQPower"));
    // The dial's scale comes from the core's constants, so the dial and the values meterValue
    // returns share one range.
    AnalogMeterHQPower->setRange(Core::kMeterMinimum, Core::kMeterMaximum, Core::kMeterStep);
    AnalogMeterHQPower->setMinimumSize(300, 200);
    meterLayout->addWidget(AnalogMeterHQPower);
    left->addWidget(meterFrame);
    left->addWidget(makeValueBoxes({{"Current", "lblPowerCurr", &lblPowerCurr},
                                    {"Control Port", "lblCtrlPort", &lblCtrlPort},
                                    {"FPGA SW Rev", "lblFPGA", &lblFPGA},
                                    {"Errors", "lblErrors", &lblErrors}}));
    left->addLayout(makeButtons());
    left->addStretch(1);
    QVBoxLayout* right = newColumn();
    right->addWidget(makeTemperature());
    right->addStretch(1);
    columns()->addStretch(1);
}

void frmPowerCard::render() {
    // The base render runs first so the shared boxes are current before the meter and the current
    // box are set from the same core object.
    CardFrame::render();
    AnalogMeterHQPower->setValue(card_->meterValue());
    AnalogMeterHQPower->setCaption(QString::fromStdString(card_->meterCaption()));
    lblPowerCurr->setText(QString::fromStdString(card_->current()));
}

} // namespace tessivar::ui
