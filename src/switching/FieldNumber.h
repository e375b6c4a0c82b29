#pragma once
// How the switch panel reads a grid cell, a pattern field or a scratchpad file field as a
// number: the decimal number at the start of the text (0 when there is none), rounded to the
// nearest integer with halves to the even neighbour. Outputs and inputs are 16-bit fields, so
// a value that does not fit one is refused rather than converted.

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

// The unrounded leading number; 0 when the text does not begin with one. Digit strings too
// long for a double read as infinity, which no 16-bit field accepts.
double fieldValue(const std::string& text);

// The value rounded half to even, or nothing when it is not finite or falls outside
// -32768..32767.
std::optional<std::int16_t> roundToInt16(double value);

inline std::optional<std::int16_t> fieldInt16(const std::string& text) {
    return roundToInt16(fieldValue(text));
}

} // namespace tessivar
