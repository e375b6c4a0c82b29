/*
 * Registers each card window with the window registry under its class name, as a factory that
 * builds the window over the shared window context only when the window is opened.
 */
#include "ui/CardWindows.h"

#include "ui/WindowRegistry.h"
#include "ui/frmFanController.h"
#include "ui/frmInputCard.h"
#include "ui/frmMatrixCard.h"
#include "ui/frmOutputCard.h"
#include "ui/frmOutputOption.h"
#include "ui/frmPowerCard.h"

namespace tessivar::ui {

// context is captured by reference, so it must outlive every factory the registry keeps.
void addCardWindows(WindowRegistry& registry, WindowContext& context) {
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
