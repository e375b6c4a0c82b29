#pragma once

#include "common/Clock.h"

#include <cstdint>

namespace tessivar {

// Decides which of the inventory's per-card reports the progress box paints. A paint costs
// far more than a status command on a fast link, so the box is painted at most once per
// interval, counted from the box's own first paint when the pacer is made; a category's
// last card is painted sooner, once the shorter gap has passed, so that a category does not
// end on a card number it has long left. A fast inventory therefore paints nothing more.
class ProgressPacer {
public:
    static constexpr IClock::Millis kInterval{200};
    static constexpr IClock::Millis kLastCardGap{100};

    // The box has just been painted.
    explicit ProgressPacer(IClock& clock, IClock::Millis interval = kInterval,
                           IClock::Millis lastCardGap = kLastCardGap)
        : clock_(clock), interval_(interval), lastCardGap_(lastCardGap),
          lastShown_(clock.monotonicNow()) {}

    // Card `card` of `count` in its category is about to be read: true when the box is to
    // show it now.
    bool due(std::int16_t card, std::int16_t count);

private:
    IClock& clock_;
    IClock::Millis interval_;
    IClock::Millis lastCardGap_;
    IClock::Millis lastShown_;
};

} // namespace tessivar
