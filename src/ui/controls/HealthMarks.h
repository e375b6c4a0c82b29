#pragma once
// The marks beside a name in the tree, the summaries and the status bar, drawn once and
// shared: an amber triangle for errors since they were last cleared, a red disc with an
// exclamation mark for a fault, a red disc crossed out for a card that was answering and has
// gone offline, a red disc with a chain pulled apart for the link to the frame lost.

#include "common/Colours.h"

#include <QIcon>

namespace tessivar::ui {

// An empty icon for HealthMark::None.
QIcon healthMarkIcon(HealthMark mark);

} // namespace tessivar::ui
