#include "config/frmConvRange.h"

#include "commands/clsControllerCommands.h"

namespace tessivar {

std::optional<RangeRun> ConvRangeForm::execute(const RangeRunHooks& hooks) {
    const ConverterOptions chosen = options;
    return run(
        {"HD to SD channel set for output ", "HD to SD channels set for outputs "},
        [&](int n) { commands_.doSetConverterCardOptions(converterOptionText(n, chosen)); }, hooks);
}

} // namespace tessivar
