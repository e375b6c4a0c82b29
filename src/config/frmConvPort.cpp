#include "config/frmConvPort.h"

#include "commands/clsControllerCommands.h"

namespace tessivar {

void ConvPortForm::load() {
    std::optional<ConverterOptions> read;
    if (output_ >= 1)
        read = readConverterReply(commands_.getConverterCardOptions(output_));
    chkGrad = read && read->safeGraticule;
    chkCrop = read && read->sideCrop;
    chkFocus = read && read->focusMode;
    aspect4to3 = read ? std::optional<bool>(read->aspect4to3) : std::nullopt;
}

void ConvPortForm::ok() {
    if (output_ < 1)
        return;
    ConverterOptions chosen;
    chosen.safeGraticule = chkGrad;
    chosen.sideCrop = chkCrop;
    chosen.aspect4to3 = aspect4to3.value_or(false);
    chosen.focusMode = chkFocus;
    commands_.doSetConverterCardOptions(converterOptionText(output_, chosen));
}

} // namespace tessivar
