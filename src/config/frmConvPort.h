#pragma once
// "Output Port " + n: reads and sets the converter options of one frame output, each through
// a call to the frame.

#include "config/ConverterOptions.h"
#include "monitor/FrameCalls.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tessivar {

class ConvPortForm {
public:
    ConvPortForm(IFrameCalls& calls, std::int16_t output) : calls_(calls), output_(output) {}

    std::int16_t output() const { return output_; }

    bool chkGrad = false;
    bool chkCrop = false;
    bool chkFocus = false;
    // 4:3 (true) or 16:9 (false); nothing while neither option is selected.
    std::optional<bool> aspect4to3;

    // Has the frame read the output's options: a readable reply sets the boxes and the aspect
    // ratio, an unreadable one clears the boxes and selects neither ratio. An output below 1
    // is never asked. changed runs once the fields hold what was read.
    void load();
    // While the read is under way: OK waits for it.
    bool reading() const { return reading_; }
    // "OK": has the frame set the options as the controls show them (16:9 unless 4:3 is
    // selected) and returns true when the window is to close. Nothing is sent for an output
    // below 1, and nothing (false) before the output's options have been read.
    bool ok();

    std::function<void()> changed;

private:
    void show(const std::optional<ConverterOptions>& read);

    IFrameCalls& calls_;
    std::int16_t output_;
    bool reading_ = false;
    // What the frame said the output had, for the switching record.
    std::optional<ConverterOptions> read_;
};

} // namespace tessivar
