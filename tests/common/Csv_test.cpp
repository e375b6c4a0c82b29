/*
 * Tests CSV writing, where a field is quoted only when it holds a comma, a quote or a line break
 * and inner quotes are doubled, and local date-time arithmetic across day, month, leap-day and
 * year boundaries.
 */
#include "common/Csv.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

TEST(Csv, QuotesOnlyFieldsThatNeedIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"line\n", "\"line\n\""},
        {"\u00B0C", "\u00B0C"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(csvField(in), out) << in;
    EXPECT_EQ(csvLine({"a", "", "b,c"}), "a,,\"b,c\"\r\n");
    // Even a line of no fields gets the CRLF ending.
    EXPECT_EQ(csvLine({}), "\r\n");
}

TEST(Csv, CalendarArithmeticCrossesDaysMonthsAndYears) {
    struct Case {
        LocalDateTime from;
        std::int64_t seconds;
        std::string date;
        std::string time;
    };
    // 2024 is a leap year, so 23:00 on 28 February plus 3600 seconds is the 29th; in 2023 the same
    // step lands on 1 March.
    const Case cases[] = {
        {{2007, 5, 22, 14, 5, 9}, 0, "2007-05-22", "14:05:09"},
        {{2027, 1, 1, 0, 0, 30}, -45, "2026-12-31", "23:59:45"},
        {{2024, 2, 28, 23, 0, 0}, 3600, "2024-02-29", "00:00:00"},
        {{2023, 2, 28, 23, 0, 0}, 3600, "2023-03-01", "00:00:00"},
        {{2026, 6, 1, 12, 0, 0}, -86400 * 2, "2026-05-30", "12:00:00"},
    };
    for (const Case& c : cases) {
        const LocalDateTime at = addSeconds(c.from, c.seconds);
        EXPECT_EQ(isoDate(at), c.date);
        EXPECT_EQ(isoTime(at), c.time);
    }
}

} // namespace
} // namespace tessivar
