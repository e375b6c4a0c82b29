#include "config/frmConvPort.h"

#include "commands/clsControllerCommands.h"

namespace tessivar {

void ConvPortForm::load() {
    if (output_ < 1) {
        show(std::nullopt);
        return;
    }
    reading_ = true;
    callFrame(
        calls_,
        [output = output_](FrameAccess& f) {
            return readConverterReply(f.commands.getConverterCardOptions(output));
        },
        [this](const std::optional<ConverterOptions>& read) {
            reading_ = false;
            show(read);
        });
}

void ConvPortForm::show(const std::optional<ConverterOptions>& read) {
    chkGrad = read && read->safeGraticule;
    chkCrop = read && read->sideCrop;
    chkFocus = read && read->focusMode;
    aspect4to3 = read ? std::optional<bool>(read->aspect4to3) : std::nullopt;
    if (changed)
        changed();
}

bool ConvPortForm::ok() {
    if (reading_)
        return false;
    if (output_ < 1)
        return true;
    ConverterOptions chosen;
    chosen.safeGraticule = chkGrad;
    chosen.sideCrop = chkCrop;
    chosen.aspect4to3 = aspect4to3.value_or(false);
    chosen.focusMode = chkFocus;
    sendToFrame(calls_, [text = converterOptionText(output_, chosen)](FrameAccess& f) {
        f.commands.doSetConverterCardOptions(text);
    });
    return true;
}

} // namespace tessivar
