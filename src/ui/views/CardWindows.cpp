/*
 * Registers one factory under each card window's kind name, six in all; each factory builds that
 * window over the shared context whenever the registry asks for one.
 */
#include "ui/views/CardWindows.h"

#include "ui/base/WindowRegistry.h"
#include "ui/views/frmFanController.h"
#include "ui/views/frmInputCard.h"
#include "ui/views/frmMatrixCard.h"
#include "ui/views/frmOutputCard.h"
#include "ui/views/frmOutputOption.h"
#include "ui/views/frmPowerCard.h"

namespace tessivar::ui {

void addCardWindows(WindowRegistry& registry, WindowContext& context) {
    // Each factory captures the context by reference, so the context must outlive every use of
    // these factories, and every window they build shares that one context.
    registry.add("frmInputCard", [&context]() -> QWidget* { return new frmInputCard(context); });
    registry.add("frmOutputCard", [&context]() -> QWidget* { return new frmOutputCard(context); });
    registry.add("frmMatrixCard", [&context]() -> QWidget* { return new frmMatrixCard(context); });
    registry.add("frmOutputOption",
                 [&context]() -> QWidget* { return new frmOutputOption(context); });
    registry.add("frmPowerCard", [&context]() -> QWidget* { return new frmPowerCard(context); });
    registry.add("frmFanController",
                 [&context]() -> QWidget* { return new frmFanController(context); });
}

} // namespace tessivar::ui
