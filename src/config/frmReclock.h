#pragma once
// "Output Reclock Rate Selection": one reclock rate forced on a range of frame outputs, one
// "LR" command per output with its card and position.

#include "config/OutputRange.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

// The rate options top to bottom; each caption is sent as the rate code unchanged.
inline constexpr std::array<const char*, 8> kReclockRates = {"143", "177", "270",    "360",
                                                             "540", "HD",  "BYPASS", "AUTO"};

// Card and position of a frame output: 16 outputs per card, both counted from 1.
struct CardOutput {
    std::int16_t card = 0;
    std::int16_t output = 0;
    bool operator==(const CardOutput&) const = default;
};
CardOutput cardOutputOf(int frameOutput);

// The window's caption, as the switching record names it.
inline constexpr const char* kReclockTitle = "Output Reclock Rate Selection";

// OK with a valid range and no rate chosen.
inline constexpr const char* kReclockNoRate =
    "No reclock rate is selected: choose a rate and press OK again.";

class ReclockForm : public RangeForm {
public:
    ReclockForm(clsCardInventory& inventory, IFrameCalls& calls, IOperatorPrompt& prompt)
        : RangeForm(inventory, calls, prompt) {}

    // The chosen rate's caption; empty while no rate is chosen.
    std::string rateCode;

    // "OK": checks the range, then that a rate is chosen (an empty rate field is refused by
    // the controller), has the frame send one command per output and reports once the run
    // has ended, naming the first output the controller did not take. Returns the range, or
    // nothing when a check failed.
    std::optional<OutputRange> execute(RangeRunHooks hooks = {});
};

} // namespace tessivar
