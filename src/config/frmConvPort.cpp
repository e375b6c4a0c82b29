/*
 * Reads one output's converter options from the frame into the form's controls and, on OK, sends
 * the controls back as a set command together with a switching-record entry. load asks the frame
 * on the link's side and hands the result to show on the window's side. reading_ stays true
 * between the two, so ok refuses until the read has landed. read_ keeps what was read, so the
 * record can carry a before next to the after.
 */
#include "config/frmConvPort.h"

#include "commands/clsControllerCommands.h"
#include "config/frmConvSummary.h"
#include "monitor/SwitchRecord.h"

namespace tessivar {

void ConvPortForm::load() {
    if (output_ < 1) {
        show(std::nullopt);
        return;
    }
    // reading_ is cleared only in the reply callback, so ok returns false until that callback has
    // run.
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
    read_ = read;
    chkGrad = read && read->safeGraticule;
    chkCrop = read && read->sideCrop;
    chkFocus = read && read->focusMode;
    // An unreadable reply leaves neither ratio selected rather than defaulting to one.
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
    // With neither ratio selected, value_or(false) sends 16:9.
    chosen.aspect4to3 = aspect4to3.value_or(false);
    chosen.focusMode = chkFocus;
    SwitchRecord record;
    record.kind = SwitchKind::Converter;
    record.target = "Output " + std::to_string(output_) + " converter options";
    record.output = output_;
    // When the read gave nothing, the record carries no before, only the after.
    if (read_)
        record.before = converterOptionFields(*read_);
    record.after = converterOptionFields(chosen);
    record.window = convPortTitle(output_);
    record.how = "OK";
    // The command text and the record are captured as values, because the work runs where the link
    // lives, not on the form.
    sendToFrame(calls_, [text = converterOptionText(output_, chosen),
                         record = std::move(record)](FrameAccess& f) {
        f.commands.doSetConverterCardOptions(text);
        noteSwitch(f, record);
    });
    return true;
}

} // namespace tessivar
