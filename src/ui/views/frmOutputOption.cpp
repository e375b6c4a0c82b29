/*
 * Output option card window: only the common CardFrame, with one rail panel in the core's rail
 * order and the common value boxes.
 */
#include "ui/views/frmOutputOption.h"

#include <QGroupBox>

namespace tessivar::ui {

frmOutputOption::frmOutputOption(WindowContext& context)
    : CardFrame(context, tessivar::frmOutputOption::cardKind(),
                labelledCard<tessivar::frmOutputOption>(context)) {
    const auto& order = tessivar::frmOutputOption::kRailOrder;
    layOutFrame({makeRailPanel({order.begin(), order.end()})}, cardBoxes());
}

} // namespace tessivar::ui
