/*
 * Sets one chosen set of converter options on every output of a typed range through the shared
 * range run. It supplies the run's report wording, a sender for each output and a switching record
 * for each output.
 */
#include "config/frmConvRange.h"

#include "commands/clsControllerCommands.h"

namespace tessivar {

std::optional<OutputRange> ConvRangeForm::execute(RangeRunHooks hooks) {
    return run(
        {"HD to SD channel set for output ", "HD to SD channels set for outputs ",
         "HD to SD channel not set for output ", "HD to SD channels not set for outputs "},
        [chosen = options](clsControllerCommands& commands, int n) -> std::optional<std::string> {
            commands.doSetConverterCardOptions(converterOptionText(n, chosen));
            // Returning nothing means the controller's answer to each command is not examined
            // here.
            return std::nullopt;
        },
        std::move(hooks),
        // What each output had is not read before a range is set.
        [chosen = options](int n) {
            SwitchRecord record;
            record.kind = SwitchKind::Converter;
            record.target = "Output " + std::to_string(n) + " converter options";
            record.output = static_cast<std::int16_t>(n);
            record.after = converterOptionFields(chosen);
            record.window = kConvRangeTitle;
            record.how = "OK";
            return record;
        });
}

} // namespace tessivar
