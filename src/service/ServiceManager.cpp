/*
 * Wraps libsystemd: notifications through sd_notify and the watchdog interval from
 * sd_watchdog_enabled.
 */
#include "service/ServiceManager.h"

#include <systemd/sd-daemon.h>

#include <cstdint>

namespace tessivar::service {

std::function<void(const std::string&)> serviceManagerNotifier() {
    return [](const std::string& text) { sd_notify(0, text.c_str()); };
}

std::optional<std::chrono::microseconds> serviceManagerWatchdog() {
    std::uint64_t usec = 0;
    // Disabled, an error, or a zero interval all mean no keep-alives are expected.
    if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0)
        return std::nullopt;
    return std::chrono::microseconds(usec);
}

} // namespace tessivar::service
