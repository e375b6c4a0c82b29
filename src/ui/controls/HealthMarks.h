#pragma once
// The marks beside a card's name in the tree and the summaries, drawn once and shared: a red
// disc with an exclamation mark for a card with a fault, a grey disc crossed out for a card
// that was answering and has gone offline.

#include "common/Colours.h"

#include <QIcon>

namespace tessivar::ui {

// An empty icon for HealthMark::None.
QIcon healthMarkIcon(HealthMark mark);

} // namespace tessivar::ui
