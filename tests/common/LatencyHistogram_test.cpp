#include "common/LatencyHistogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace tessivar {
namespace {

using Nanos = LatencyHistogram::Nanos;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The percentile read from the counts is never below the exact one of the samples and at most
// one step above it, in the fine range and the coarse one alike; the longest is exact.
TEST(LatencyHistogram, PercentilesStayWithinOneStepOfTheSamples) {
    std::mt19937 random(7);
    struct Range {
        Nanos below;
        Nanos step;
    };
    for (const Range range :
         {Range{milliseconds(20), microseconds(10)}, Range{milliseconds(4000), milliseconds(1)}}) {
        std::uniform_int_distribution<std::int64_t> pick(0, range.below.count());
        LatencyHistogram h;
        std::vector<Nanos> samples;
        for (int i = 0; i < 5000; ++i) {
            // Most samples short, a tail of long ones, as a busy thread gives.
            Nanos late(pick(random));
            if (i % 10 != 0)
                late /= 50;
            samples.push_back(late);
            h.add(late);
        }
        std::sort(samples.begin(), samples.end());
        for (double share : {0.5, 0.9, 0.99, 0.999}) {
            const auto index = static_cast<std::size_t>(std::ceil(share * samples.size())) - 1;
            const Nanos exact = samples[index];
            const Nanos read = h.percentile(share);
            EXPECT_GE(read, exact) << share;
            EXPECT_LE(read, exact + range.step) << share;
        }
        EXPECT_EQ(h.longest(), samples.back());
        EXPECT_EQ(h.percentile(1.0), samples.back());
        EXPECT_EQ(h.count(), samples.size());
    }
}

// One stall among many on-time timeouts is the longest gap, yet does not move the 99th
// percentile; two stalls in a hundred do. Early timeouts count as on time, and a stall past
// the counted range still reports its true length.
TEST(LatencyHistogram, StallsEarlyTimeoutsAndVeryLongGaps) {
    LatencyHistogram h;
    EXPECT_EQ(h.percentile(0.99), Nanos(0));
    EXPECT_EQ(h.summary(), "count=0 p99_ms=0.00 longest_ms=0.00");

    for (int i = 0; i < 99; ++i)
        h.add(microseconds(300));
    h.add(milliseconds(45));
    EXPECT_EQ(h.longest(), milliseconds(45));
    EXPECT_EQ(h.percentile(0.99), microseconds(310));
    EXPECT_EQ(h.summary(), "count=100 p99_ms=0.31 longest_ms=45.00");

    h.add(milliseconds(45));
    EXPECT_EQ(h.percentile(0.99), milliseconds(45));

    h.add(microseconds(-400));
    EXPECT_EQ(h.count(), 102U);
    EXPECT_EQ(h.percentile(0.0001), microseconds(10));

    h.add(milliseconds(12345));
    EXPECT_EQ(h.longest(), milliseconds(12345));
    EXPECT_EQ(h.percentile(1.0), milliseconds(12345));

    h.clear();
    EXPECT_EQ(h.count(), 0U);
    EXPECT_EQ(h.longest(), Nanos(0));
    EXPECT_EQ(h.percentile(0.99), Nanos(0));
}

} // namespace
} // namespace tessivar
