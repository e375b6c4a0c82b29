/*
 * Words refusals to send: nothingSent appends ": nothing was sent", and sentence capitalises a
 * lowercase ASCII first letter and ends the text with a period.
 */
#include "monitor/FrameCalls.h"

namespace tessivar {

std::string nothingSent(const std::string& why) {
    return why + ": nothing was sent";
}

// Empty text stays empty, and text already ending in a period gets no second one.
std::string sentence(const std::string& text) {
    std::string out = text;
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    if (!out.empty() && out.back() != '.')
        out += '.';
    return out;
}

} // namespace tessivar
