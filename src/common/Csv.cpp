/*
 * Formats values for comma-separated output. csvField quotes a single field when it needs it, and
 * csvLine joins fields into one CR LF line. isoDate and isoTime write a LocalDateTime as
 * zero-padded digits, and addSeconds moves a LocalDateTime through the std::chrono calendar.
 */
#include "common/Csv.h"

#include <chrono>
#include <cstdio>

namespace tessivar {

std::string csvField(const std::string& text) {
    // A field with no comma, quote, CR or LF is written bare; any one of them quotes the whole
    // field.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Each quote is doubled, so a"b is written as "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(fields[i]);
    }
    return line + "\r\n";
}

std::string isoDate(const LocalDateTime& at) {
    char text[32];
    // Fields are zero-padded to a fixed width, so 2007-5-22 comes out as 2007-05-22.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", at.year, at.month, at.day);
    return text;
}

std::string isoTime(const LocalDateTime& at) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", at.hour, at.minute, at.second);
    return text;
}

LocalDateTime addSeconds(const LocalDateTime& at, std::int64_t seconds) {
    using namespace std::chrono;
    const sys_days day = year{at.year} / month{static_cast<unsigned>(at.month)} /
                         std::chrono::day{static_cast<unsigned>(at.day)};
    // The date and clock fields become one count of seconds, so 90 seconds after 23:59:00 on 31
    // December lands at 00:00:30 on 1 January.
    const sys_seconds moment = day + hours{at.hour} + minutes{at.minute} +
                               std::chrono::seconds{at.second} + std::chrono::seconds{seconds};
    // floor rounds toward earlier days, so for moments before the epoch the time of day still
    // stays between 0 and 86399 seconds.
    const sys_days newDay = floor<days>(moment);
    const year_month_day ymd{newDay};
    const hh_mm_ss<std::chrono::seconds> time{moment - newDay};
    LocalDateTime out;
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.hour = static_cast<int>(time.hours().count());
    out.minute = static_cast<int>(time.minutes().count());
    out.second = static_cast<int>(time.seconds().count());
    return out;
}

} // namespace tessivar
