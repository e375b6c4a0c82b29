/*
 * Option window for converter outputs over a range: the constructor shows the form's starting
 * options in the frames, and Execute copies the frames back into the form before the range run.
 */
#include "ui/config/frmConvRange.h"

#include <QGroupBox>

namespace tessivar::ui {

frmConvRange::frmConvRange(WindowContext& context)
    : RangeWindow(context, QStringLiteral("frmConvRange"), QString::fromUtf8(kConvRangeTitle)),
      frames(this, "chkGrat"), form_(context.inventory, frameCalls(), context.prompt) {
    setFrames({frames.fraAspect, frames.fraOptions});
    const ConverterOptions& o = form_.options; // 4:3, nothing checked
    frames.show(o.safeGraticule, o.sideCrop, o.focusMode, o.aspect4to3);
}

void frmConvRange::btnExecute_Click() {
    // The frames are read on every Execute, so the run uses what is on screen at that moment.
    form_.options = frames.read();
    runRange(form_, [this](RangeRunHooks hooks) { return form_.execute(std::move(hooks)); });
}

} // namespace tessivar::ui
