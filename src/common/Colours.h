#pragma once
// Colours as the windows name them: &H00BBGGRR numbers (blue, green, red bytes), so a value
// written in core reads the same in every window and in tests.

#include <cstdint>

namespace tessivar {

using Colour = std::uint32_t;

inline constexpr Colour kGreen = 0x00FF00;
inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kYellow = 0x00FFFF;
inline constexpr Colour kSilver = 0xC0C0C0;

// The small mark drawn beside a card's name in the tree and the summaries: a card with errors
// since they were last cleared, with a fault, or that was answering and has gone offline (an
// empty slot has none); beside the frame's name, the link to it lost.
enum class HealthMark { None, Errors, Fault, Offline, LinkLost };

inline constexpr int colourRed(Colour c) {
    return static_cast<int>(c & 0xFF);
}
inline constexpr int colourGreen(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int colourBlue(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

} // namespace tessivar
