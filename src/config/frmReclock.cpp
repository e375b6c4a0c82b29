#include "config/frmReclock.h"

#include "commands/clsControllerCommands.h"

namespace tessivar {

CardOutput cardOutputOf(int frameOutput) {
    return {static_cast<std::int16_t>((frameOutput - 1) / 16 + 1),
            static_cast<std::int16_t>((frameOutput - 1) % 16 + 1)};
}

std::optional<OutputRange> ReclockForm::execute(RangeRunHooks hooks) {
    return run(
        {"Output reclock rate set for output ", "Output reclock rate set for outputs ",
         "Output reclock rate not set for output ", "Output reclock rate not set for outputs "},
        [rate = rateCode](clsControllerCommands& commands, int n) {
            const CardOutput at = cardOutputOf(n);
            commands.doManualReclock(at.card, at.output, rate);
        },
        std::move(hooks));
}

} // namespace tessivar
