#pragma once
// A link that could not be opened, told in words: what was tried and why it failed, so the
// operator can tell a wrong address from a controller that refuses the access code.

#include "link/LinkPorts.h"

#include <string>

namespace tessivar {

// "the connection was refused: nothing listens on that port", ...; for Unknown the words
// that say only that it failed.
std::string openFailureWords(OpenFailure failure);
// "Tried 10.20.30.40:23: the connection was refused: nothing listens on that port." target is
// the address and port, or the serial device.
std::string triedLine(const std::string& target, const std::string& words);

} // namespace tessivar
