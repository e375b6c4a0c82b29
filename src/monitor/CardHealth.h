#pragma once
// What counts as a card needing attention, by the same rules wherever it is shown or told:
// the summaries' red rows, the tree, the event history and the exported metrics. Which rails
// a card carries depends on its category and subtype.

#include <array>
#include <cstdint>
#include <optional>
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

// --- Faults, as the tree, the status bar and the event history tell them ---
//
// A fault starts at its threshold but ends only some way back from it, so a reading that
// sits on the threshold is told once, not at every poll.

// A hot card cools again below this (three degrees under kHotTemperature).
inline constexpr int kCooledTemperature = 78;
// A power supply's output outside this band is a fault; it ends once back inside the
// narrower band.
inline constexpr double kSupplyLowVolts = 26.0;
inline constexpr double kSupplyHighVolts = 29.5;
inline constexpr double kSupplyLowClearVolts = 26.5;
inline constexpr double kSupplyHighClearVolts = 29.0;

// The cards the fault rules tell apart, by what they report.
enum class HealthKind { Input, Output, Matrix, Supply, OutputMonitor, FanController };
// The kind of a card by its tree category (1 output, 2 input, 3 matrix, 4 power slot, 5 fan
// controller) and number; power slot 17 is the output monitor, 18 and 19 fan controllers.
std::optional<HealthKind> healthKindOf(std::int16_t treeCategory, std::int16_t number);

// What the fault rules read of a card.
struct CardReading {
    bool valid = false;
    std::int32_t errors = 0;
    int temperature = 0;
    // Decides which rails the card carries.
    std::string subType;
    RailFlags rails;
    // Power supply: the voltage of fans 1 and 2 (0 for a stopped fan) and of the output.
    std::array<double, 2> fanVolts{};
    double outputVolts = 0;
    // Fan controller: fans 1..8, true while a fan runs.
    std::array<bool, 8> fans{};
};
CardReading readingOf(const clsQuorvelBoard& record);

// The faults of a card, fault by fault, so a change can be told for each.
struct CardFaults {
    bool errors = false; // errors since they were last cleared
    bool hot = false;
    unsigned badRails = 0;   // Rail bits of the rails the card carries
    unsigned failedFans = 0; // bit f-1 for fan f
    bool outputLow = false;  // power supply output below its band
    bool outputHigh = false; // ... above it
    bool any() const {
        return errors || hot || badRails != 0 || failedFans != 0 || outputLow || outputHigh;
    }
    bool operator==(const CardFaults&) const = default;
};

// The faults a valid card has now, given those it had at its previous poll. A card that is
// not valid reports nothing, so it keeps what it had.
CardFaults cardFaults(HealthKind kind, const CardReading& now, const CardFaults& before);

// The frame controller's own readings: its temperature and sync references 1 and 2 as it
// states them ("OK", "BAD", "NO SYNC"); nothing for a reading the controller did not answer.
struct ControllerReading {
    std::optional<int> temperature;
    std::array<std::optional<std::string>, 2> sync;
};
struct ControllerFaults {
    bool hot = false;
    std::array<bool, 2> syncLost{};
    bool any() const { return hot || syncLost[0] || syncLost[1]; }
    bool operator==(const ControllerFaults&) const = default;
};
// A sync reference is lost while the controller calls it "BAD" (in any letter case), as its
// window draws it red; "NO SYNC" is a reference not in use.
ControllerFaults controllerFaults(const ControllerReading& now, const ControllerFaults& before);

} // namespace tessivar
