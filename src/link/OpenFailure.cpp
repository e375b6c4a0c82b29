/*
 * Turns a kind of failed link opening into words an operator can read, and joins the target that
 * was tried with those words into one sentence. Unknown, and any value the switch does not name,
 * gets the general words at the end.
 */
#include "link/OpenFailure.h"

namespace tessivar {

std::string openFailureWords(OpenFailure failure) {
    switch (failure) {
    case OpenFailure::Refused:
        return "the connection was refused: nothing listens on that port, or the controller's "
               "Telnet service is off";
    case OpenFailure::NoRoute:
        return "no route to that address: check the address and the network";
    case OpenFailure::TimedOut:
        return "no answer in time: the address may be wrong, or a firewall drops the connection";
    case OpenFailure::HostNotFound:
        return "no host has that address";
    case OpenFailure::DeviceMissing:
        return "no such device: the adapter may be unplugged, or the port named wrong";
    case OpenFailure::DeviceBusy:
        return "the device is busy: another program has it open";
    case OpenFailure::NoPermission:
        return "no permission to open the device";
    case OpenFailure::Unknown:
        break;
    }
    return "it could not be opened";
}

std::string triedLine(const std::string& target, const std::string& words) {
    // The words are neither capitalised nor given a full stop by the caller: target "COM3" with
    // the DeviceMissing words gives "Tried COM3: no such device: the adapter may be unplugged, or
    // the port named wrong."
    return "Tried " + target + ": " + words + ".";
}

} // namespace tessivar
