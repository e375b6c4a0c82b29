#include "config/frmConvRange.h"

#include "commands/clsControllerCommands.h"

namespace tessivar {

std::optional<OutputRange> ConvRangeForm::execute(RangeRunHooks hooks) {
    return run(
        {"HD to SD channel set for output ", "HD to SD channels set for outputs ",
         "HD to SD channel not set for output ", "HD to SD channels not set for outputs "},
        [chosen = options](clsControllerCommands& commands, int n) -> std::optional<std::string> {
            commands.doSetConverterCardOptions(converterOptionText(n, chosen));
            return std::nullopt;
        },
        std::move(hooks));
}

} // namespace tessivar
