#pragma once
// The monitor's standard error: one record a line, whatever the text held. Under systemd the
// journal stamps the time and reads the priority from a "<N>" prefix; on a terminal or into a
// file the record carries the local time and the level in words instead.

#include "common/Clock.h"

#include <functional>
#include <optional>
#include <string>

namespace tessivar::service {

// Syslog priorities, as the journal reads them.
enum class LogLevel { Error = 3, Warning = 4, Notice = 5, Info = 6 };

// at: the local time for a record that is not read by the journal; nothing under it.
std::string logRecord(LogLevel level, const std::string& text,
                      const std::optional<LocalDateTime>& at);

using LogSink = std::function<void(LogLevel, const std::string&)>;

} // namespace tessivar::service
