#pragma once
// The service manager's side of the monitor: its notification socket (sd_notify) and the
// watchdog interval it asks for. Outside systemd both are absent and cost nothing.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tessivar::service {

// Sends one notification ("READY=1", "STATUS=...") to the service manager, from any thread;
// does nothing when no manager listens.
std::function<void(const std::string&)> serviceManagerNotifier();

// WatchdogSec= of the unit, when the manager expects keep-alives from this process.
std::optional<std::chrono::microseconds> serviceManagerWatchdog();

} // namespace tessivar::service
