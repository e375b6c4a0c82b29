#pragma once
// "HD To SD Converter Card Option Selection": the same converter options set on a range of
// frame outputs, one "AS" command per output (the frame output number itself).

#include "config/ConverterOptions.h"
#include "config/OutputRange.h"

#include <optional>

namespace tessivar {

// The window's caption, as the switching record names it.
inline constexpr const char* kConvRangeTitle = "HD To SD Converter Card Option Selection";

class ConvRangeForm : public RangeForm {
public:
    ConvRangeForm(clsCardInventory& inventory, IFrameCalls& calls, IOperatorPrompt& prompt)
        : RangeForm(inventory, calls, prompt) {
        options.aspect4to3 = true; // 4:3 chosen, the three boxes clear, when the window opens
    }

    ConverterOptions options;

    // "OK": the same checks as the reclock window, then the commands and the report.
    std::optional<OutputRange> execute(RangeRunHooks hooks = {});
};

} // namespace tessivar
