#include "ui/frmOutputOption.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessivar::ui {

frmOutputOption::frmOutputOption(WindowContext& context)
    : CardFrame(context, std::make_unique<tessivar::frmOutputOption>(
                             context.inventory, context.commands, context.prompt, voltages(context),
                             context.selectedCardNumber)) {
    const auto& order = tessivar::frmOutputOption::kRailOrder;
    QVBoxLayout* left = newColumn();
    left->addWidget(makeRailPanel({order.begin(), order.end()}));
    left->addWidget(makeValueBoxes({{"Card Type", "lblType", &lblType},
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

} // namespace tessivar::ui
