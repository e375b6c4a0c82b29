#include "config/frmReclock.h"

#include "commands/clsControllerCommands.h"

namespace tessivar {

CardOutput cardOutputOf(int frameOutput) {
    return {static_cast<std::int16_t>((frameOutput - 1) / 16 + 1),
            static_cast<std::int16_t>((frameOutput - 1) % 16 + 1)};
}

std::optional<RangeRun> ReclockForm::execute(const RangeRunHooks& hooks) {
    const std::string rate = rateCode;
    return run(
        {"Output reclock rate set for output ", "Output reclock rate set for outputs "},
        [&](int n) {
            const CardOutput at = cardOutputOf(n);
            commands_.doManualReclock(at.card, at.output, rate);
        },
        hooks);
}

} // namespace tessivar
