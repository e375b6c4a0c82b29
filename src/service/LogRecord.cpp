#include "service/LogRecord.h"

#include "monitor/clsEventRecorder.h"

#include <cstdio>

namespace tessivar::service {

namespace {

const char* levelWord(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return "error";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Notice:
        return "notice";
    case LogLevel::Info:
        break;
    }
    return "info";
}

} // namespace

std::string logRecord(LogLevel level, const std::string& text,
                      const std::optional<LocalDateTime>& at) {
    // A box's text keeps its line breaks, and a controller's reply may carry any byte: a
    // record that spans lines would read as several, and a terminal would act on controls.
    std::string line = oneLine(text);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    if (!at)
        return "<" + std::to_string(static_cast<int>(level)) + ">" + line + "\n";
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", at->year, at->month,
                  at->day, at->hour, at->minute, at->second);
    return std::string(stamp) + " " + levelWord(level) + " " + line + "\n";
}

} // namespace tessivar::service
