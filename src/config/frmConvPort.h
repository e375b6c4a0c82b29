#pragma once
// "Output Port " + n: reads and sets the converter options of one frame output.

#include "config/ConverterOptions.h"

#include <cstdint>
#include <optional>

namespace tessivar {

class clsControllerCommands;

class ConvPortForm {
public:
    ConvPortForm(clsControllerCommands& commands, std::int16_t output)
        : commands_(commands), output_(output) {}

    std::int16_t output() const { return output_; }

    bool chkGrad = false;
    bool chkCrop = false;
    bool chkFocus = false;
    // 4:3 (true) or 16:9 (false); nothing while neither option is selected.
    std::optional<bool> aspect4to3;

    // Reads the output's options: a readable reply sets the boxes and the aspect ratio, an
    // unreadable one clears the boxes and selects neither ratio. An output below 1 is never
    // asked.
    void load();
    // "OK": sends the options as the controls show them (16:9 unless 4:3 is selected).
    // Nothing is sent for an output below 1.
    void ok();

private:
    clsControllerCommands& commands_;
    std::int16_t output_;
};

} // namespace tessivar
