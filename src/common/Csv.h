#pragma once
// Comma-separated files as spreadsheets read them: a field that holds a comma, a quote or a
// line break is quoted with its quotes doubled, and every line ends with CR LF. Times are
// written the one way every spreadsheet reads, whatever the machine's regional settings.

#include "common/Clock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessivar {

std::string csvField(const std::string& text);
// The fields quoted as needed, joined by commas, with CR LF at the end.
std::string csvLine(const std::vector<std::string>& fields);

// "2007-05-22" and "14:05:09".
std::string isoDate(const LocalDateTime& at);
std::string isoTime(const LocalDateTime& at);

// The calendar time that many seconds later (earlier when negative), across days, months and
// years.
LocalDateTime addSeconds(const LocalDateTime& at, std::int64_t seconds);

} // namespace tessivar
