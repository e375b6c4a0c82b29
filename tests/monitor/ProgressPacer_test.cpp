/*
 * Checks when the progress pacer reports a paint as due, with a 200 ms interval and a 100 ms gap
 * for a last card. Each case feeds a list of reports through a fake clock and compares every
 * answer. A paint is due once a full interval has passed since the box or the last paint. A report
 * whose card equals its count is due after the shorter gap instead.
 */
#include "monitor/ProgressPacer.h"

#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

using Millis = IClock::Millis;

// Card and count are passed straight to due(); a report with card equal to count is the last one.
struct Report {
    Millis after; // time since the previous report (the first: since the box was painted)
    std::int16_t card;
    std::int16_t count;
    bool shown;
};

struct PacerCase {
    std::string name;
    std::vector<Report> reports;
};

class ProgressPacerTest : public ::testing::TestWithParam<PacerCase> {};

// A single pacer and clock run through a whole case, so each report's gap is counted from the
// report before it.
TEST_P(ProgressPacerTest, PaintsOncePerIntervalAndLastCardsSooner) {
    testing::FakeClock clock;
    ProgressPacer pacer(clock, Millis(200), Millis(100));
    int n = 0;
    for (const Report& r : GetParam().reports) {
        // The clock moves forward before the question is asked, so due() sees the gap that has
        // just passed.
        clock.advance(r.after);
        EXPECT_EQ(pacer.due(r.card, r.count), r.shown) << "report " << n;
        ++n;
    }
}

// In the last case, 99 ms after a paint the last card 3 of 3 is not due. One more ms gives 100 ms,
// but card 1 of 4 is not last, so it waits for the full 200 ms. Card 4 of 4, with no further time,
// is due at 100 ms. Then card 1 of 1 counts as last and is due after another 100 ms.
INSTANTIATE_TEST_SUITE_P(Reports, ProgressPacerTest,
                         ::testing::Values(PacerCase{"AFastInventoryPaintsNothingAfterTheBox",
                                                     {{Millis(1), 1, 3, false},
                                                      {Millis(1), 2, 3, false},
                                                      {Millis(1), 3, 3, false},
                                                      {Millis(1), 1, 1, false}}},
                                           PacerCase{"OnePaintPerIntervalCountedFromTheLastPaint",
                                                     {{Millis(150), 1, 9, false},
                                                      {Millis(50), 2, 9, true},
                                                      {Millis(199), 3, 9, false},
                                                      {Millis(1), 4, 9, true},
                                                      {Millis(100), 5, 9, false}}},
                                           PacerCase{"ASlowCardIsFollowedByAPaintAtOnce",
                                                     {{Millis(1), 1, 9, false},
                                                      {Millis(5000), 2, 9, true}}},
                                           PacerCase{"ALastCardIsPaintedAfterTheShorterGap",
                                                     {{Millis(200), 1, 3, true},
                                                      {Millis(99), 3, 3, false},
                                                      {Millis(1), 1, 4, false},
                                                      {Millis(0), 4, 4, true},
                                                      {Millis(100), 1, 1, true}}}),
                         [](const ::testing::TestParamInfo<PacerCase>& c) { return c.param.name; });

} // namespace
} // namespace tessivar
