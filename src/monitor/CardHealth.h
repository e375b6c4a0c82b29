#pragma once
// What counts as a card needing attention, by the same rules wherever it is shown or told:
// the summaries' red rows, the tree, the event history and the exported metrics. Which rails
// a card carries depends on its category and subtype.

#include <string>

namespace tessivar {

class clsQuorvelBoard;

// The rail flags of a card, as its record decodes them from its status word.
struct RailFlags {
    bool v3_3 = false;
    bool v5 = false;
    bool v28 = false;
    bool v4_5 = false;
};
RailFlags railFlags(const clsQuorvelBoard& record);

// The four rails a status word reports, as bits.
enum Rail : unsigned { R3_3 = 1U, R5 = 2U, R28 = 4U, R4_5 = 8U };
inline constexpr Rail kRails[] = {R3_3, R5, R28, R4_5};
// "3.3V", "5V", "28V", "4.5V".
const char* railName(Rail rail);
// The rails a card of this category and subtype carries: the others mean nothing on it.
unsigned railsCarried(const std::string& category, const std::string& subType);
bool railOk(const RailFlags& flags, Rail rail);

// "OK" when every rail the card's category and subtype call for is good, "BAD" otherwise.
// Subtype and category are compared exactly.
std::string railVerdict(const std::string& category, const std::string& subType,
                        const RailFlags& flags);

// A valid card needs attention with errors, at 81 degrees or more, or with a bad rail.
inline constexpr int kHotTemperature = 81;

} // namespace tessivar
