/*
 * Paces the progress box's paints by the monotonic clock.
 */
#include "monitor/ProgressPacer.h"

namespace tessivar {

bool ProgressPacer::due(std::int16_t card, std::int16_t count) {
    const IClock::Millis now = clock_.monotonicNow();
    // A card at or past count is its category's last, so only the shorter gap applies.
    const IClock::Millis gap = card >= count ? lastCardGap_ : interval_;
    if (now - lastShown_ < gap)
        return false;
    lastShown_ = now;
    return true;
}

} // namespace tessivar
