#include "config/frmReclock.h"

#include "commands/clsControllerCommands.h"
#include "common/OperatorPrompt.h"

namespace tessivar {

CardOutput cardOutputOf(int frameOutput) {
    return {static_cast<std::int16_t>((frameOutput - 1) / 16 + 1),
            static_cast<std::int16_t>((frameOutput - 1) % 16 + 1)};
}

std::optional<OutputRange> ReclockForm::execute(RangeRunHooks hooks) {
    // The range's own messages come first, in their order; a valid range without a rate
    // would only send commands the controller refuses.
    if (rateCode.empty() && check().range) {
        prompt().tell(kReclockNoRate);
        return std::nullopt;
    }
    return run(
        {"Output reclock rate set for output ", "Output reclock rate set for outputs ",
         "Output reclock rate not set for output ", "Output reclock rate not set for outputs "},
        [rate = rateCode](clsControllerCommands& commands, int n) {
            const CardOutput at = cardOutputOf(n);
            return commands.doManualReclock(at.card, at.output, rate);
        },
        std::move(hooks),
        // The rate an output was forced to before is not read back by the console.
        [rate = rateCode](int n) {
            SwitchRecord record;
            record.kind = SwitchKind::Reclock;
            record.target = "Output " + std::to_string(n) + " reclock rate";
            record.output = static_cast<std::int16_t>(n);
            record.after = rate;
            record.window = kReclockTitle;
            record.how = "OK";
            return record;
        });
}

} // namespace tessivar
