/*
 * Builds the output option card window: a CardFrame around a core output option object, laid out
 * as one rail panel in the core's kRailOrder beside the card's value boxes.
 */
#include "ui/frmOutputOption.h"

#include <QGroupBox>

namespace tessivar::ui {

frmOutputOption::frmOutputOption(WindowContext& context)
    : CardFrame(context, std::make_unique<tessivar::frmOutputOption>(
                             context.inventory, context.commands, context.prompt, voltages(context),
                             context.selectedCardNumber)) {
    const auto& order = tessivar::frmOutputOption::kRailOrder;
    layOutFrame({makeRailPanel({order.begin(), order.end()})}, cardBoxes());
}

} // namespace tessivar::ui
