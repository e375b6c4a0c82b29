/*
 * Reads the decimal number a field's text starts with, 0 when there is none, and narrows it to a
 * 16-bit integer by rounding, refusing values that are not finite or do not fit.
 */
#include "switching/FieldNumber.h"

#include "link/modUtilities.h"

#include <cmath>

namespace tessivar {

double fieldValue(const std::string& text) {
    return leadingNumber(text).value_or(0.0);
}

std::optional<std::int16_t> roundToInt16(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // default rounding mode: half to even
    // The bounds are tested after rounding: 32767.4 rounds to 32767 and is kept, while 32767.5
    // rounds half to even to 32768 and is refused.
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

} // namespace tessivar
