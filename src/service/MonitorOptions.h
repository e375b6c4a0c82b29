#pragma once
// What the monitor's command line and configuration file decide, without Qt: where the HTTP
// endpoint listens, which link the engine connects to, and the name the frame's series carry.

#include "link/ComSelect.h"
#include "logging/LoggingChoice.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {
class ISettingsStore;
}

namespace tessivar::service {

inline constexpr const char* kDefaultListen = "127.0.0.1:9187";
// The monitor's own keys in its configuration file; the link is in the console's.
inline constexpr const char* kMonitorSection = "Monitor";

struct ListenAddress {
    // An IPv4 address, or an IPv6 one without its brackets.
    std::string host;
    // 0: a free port of the system's choosing.
    std::uint16_t port = 0;
};

// "ADDR:PORT" or "[V6ADDR]:PORT"; the reason when the text is neither. No host name: what a
// name resolves to is not the operator's explicit choice of an interface.
Checked<ListenAddress> parseListenAddress(const std::string& text);

// The connection dialog's fields as the console would fill them from the store (the stored
// link and access code), with the link named on the command line in place of the stored one.
ComSelectFields connectFields(ISettingsStore& store, const std::optional<ConnectTarget>& target);

// The log files, which the console's operator turns on in its "File Logging" window, from the
// [Monitor] keys: SimpleLog and DetailLog name the event log and the status log (each is on
// when named), LogInputs, LogOutputs, LogMatrices and LogPower select the cards as that
// window's boxes do ("1-8,12"; every card when not given). Nothing when neither log is named.
std::optional<LoggingChoice> loggingChoice(ISettingsStore& store);

// The frame label when none is given: the link as an engineer would name it
// ("10.20.30.40:23", "serial:1").
std::string defaultFrameName(const ComSelectFields& fields);

} // namespace tessivar::service
