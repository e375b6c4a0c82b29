#pragma once
// Who runs this program, as the operating system names the user: the switching record and the
// acknowledgements of alerts name the person at the console.

#include <string>

namespace tessivar {

// The login name of the effective user ("jdoe"); the environment's USER or LOGNAME when the
// user database has no entry (a container); "uid 1000" when neither says.
std::string operatingSystemUser();

} // namespace tessivar
