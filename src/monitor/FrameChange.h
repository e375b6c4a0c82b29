#pragma once
// What a read of the frame that the engine made by itself found changed, in words for the
// event history and the operator.

#include "monitor/clsCardInventory.h"

#include <string>
#include <vector>

namespace tessivar {

inline constexpr const char* kRereadAfterOutage =
    "The frame was read again after the link came back: ";
inline constexpr const char* kRereadEmpty =
    "The frame was read again, since it had listed no cards: ";

// The card slots the frame lists, in all categories.
int totalSlots(const clsCardInventory& frame);

// The cards that answer now and did not before, and those that answered and do not now, by
// category with runs of numbers: "Input 9, Output 1-4 answer now; Matrix 2 no longer
// answers." Empty when nothing changed.
std::string frameChangeText(const clsCardInventory::Image& before, const clsCardInventory& now);

// "1-4, 7, 9-10".
std::string numberRuns(const std::vector<int>& sorted);

} // namespace tessivar
