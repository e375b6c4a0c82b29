#include "monitor/clsTrendHistory.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"
#include "support/CardReplies.h"
#include "views/frmPowerSummary.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kHour = 3600 * kSecond;
const TrendKey kKey{2, 1, TrendQuantity::Temperature};

// Samples 250 ms apart fall four to a one-second bucket; the hour and day buckets take all.
TEST(TrendHistory, SamplesAreAveragedIntoBucketsWithTheirExtremes) {
    testing::FakeClock clock;
    clsTrendHistory history(clock);
    const std::int64_t t0 = 5'000'000;
    const float values[] = {40, 44, 36, 40, 50, 50, 50, 50, 30};
    for (std::size_t i = 0; i < std::size(values); ++i)
        history.sample(kKey, t0 + static_cast<std::int64_t>(i) * 250, values[i]);
    const std::int64_t now = t0 + 2 * kSecond + 100;

    EXPECT_EQ(history.points(kKey, TrendRange::TenMinutes, now),
              (std::vector<TrendPoint>{
                  {t0, 40, 36, 44}, {t0 + kSecond, 50, 50, 50}, {t0 + 2 * kSecond, 30, 30, 30}}));
    EXPECT_EQ(history.points(kKey, TrendRange::OneHour, now),
              (std::vector<TrendPoint>{{t0, 390.0F / 9, 30, 50}}));
    EXPECT_EQ(history.points(kKey, TrendRange::Day, now),
              (std::vector<TrendPoint>{{t0, 390.0F / 9, 30, 50}}));
    EXPECT_TRUE(history.points({2, 2, TrendQuantity::Temperature}, TrendRange::Day, now).empty());
}

// Each range keeps its own span before now and never more than 600 points, however fast the
// samples come; older buckets leave the history.
TEST(TrendHistory, EachRangeIsBoundedInTimeAndPoints) {
    struct Case {
        TrendRange range;
        std::int64_t bucket;
        std::int64_t span;
    };
    const Case cases[] = {{TrendRange::TenMinutes, kSecond, 600 * kSecond},
                          {TrendRange::OneHour, 6 * kSecond, kHour},
                          {TrendRange::Day, 144 * kSecond, 24 * kHour}};
    testing::FakeClock clock;
    clsTrendHistory history(clock);
    std::int64_t t = 0;
    std::size_t memoryAfterADay = 0;
    for (; t <= 48 * kHour; t += 200) {
        history.sample(kKey, t, static_cast<float>(t % 7));
        if (t == 24 * kHour)
            memoryAfterADay = history.memoryBytes();
    }
    const std::int64_t now = t - 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(trendRangeMs(c.range));
        EXPECT_EQ(trendRangeMs(c.range), c.span);
        const auto points = history.points(kKey, c.range, now);
        ASSERT_EQ(points.size(), 600U);
        EXPECT_EQ(points.back().ms, now / c.bucket * c.bucket);
        EXPECT_EQ(points.front().ms, points.back().ms - 599 * c.bucket);
        EXPECT_GT(points.front().ms, now - c.span);
    }
    // A second day costs nothing more.
    EXPECT_EQ(history.memoryBytes(), memoryAfterADay);
    EXPECT_LT(history.memoryBytes(), 1800U * 24U + 512U);
}

// The full frame polls each card about every 16 s on a serial link: a day of it is all there.
TEST(TrendHistory, ADayAtTheFullFramesPollRateIsKept) {
    testing::FakeClock clock;
    clsTrendHistory history(clock);
    const std::int64_t period = 16'275; // (64 + 64 + 64 + 16 + 4 + 5) ticks of 75 ms
    std::int64_t t = 0;
    for (; t <= 25 * kHour; t += period)
        history.sample(kKey, t, 40);
    const std::int64_t now = t - period;
    const auto day = history.points(kKey, TrendRange::Day, now);
    ASSERT_FALSE(day.empty());
    EXPECT_LE(day.front().ms, now - 24 * kHour + 2 * 144 * kSecond);
    const auto tenMinutes = history.points(kKey, TrendRange::TenMinutes, now);
    EXPECT_EQ(tenMinutes.size(), static_cast<std::size_t>(600 * kSecond / period) + 1);
}

TEST(TrendHistory, AQuietSpellLeavesAGapAndTimeGoingBackJoinsTheNewestBucket) {
    testing::FakeClock clock;
    clsTrendHistory history(clock);
    history.sample(kKey, 10 * kSecond, 30);
    history.sample(kKey, 3 * kHour, 60);
    history.sample(kKey, 3 * kHour - 5 * kSecond, 62);
    const auto hour = history.points(kKey, TrendRange::OneHour, 3 * kHour);
    ASSERT_EQ(hour.size(), 1U);
    EXPECT_EQ(hour[0].mean, 61);
    EXPECT_EQ(history.points(kKey, TrendRange::Day, 3 * kHour).size(), 2U);
}

// The poll cycle feeds it: temperatures of cards that answered, and a supply's voltage,
// current and power with the frame's overall power.
TEST(TrendHistory, PolledCardsAreSampledAsTheRecordsReadThem) {
    testing::MonitorRig rig;
    rig.scriptFrame({1, 0, 0, 19, 0});
    rig.channel.replies["SB 2"] =
        testing::cardStatusReply("SB 2", 10, {{6, 967}, {7, 300}, {8, 0x012A}});
    rig.boot();
    clsTrendHistory history(rig.clock, &rig.inventory);
    rig.cycle.addObserver(&history);
    for (int round = 0; round < 3; ++round) {
        if (round == 2)
            rig.silence("INPUT", 1);
        rig.runToRoundEnd();
        rig.clock.advance(std::chrono::seconds(5));
    }

    const clsQuorvelBoard& supply = *rig.inventory.powerCard(2);
    auto only = [&](const TrendKey& key) {
        const auto points = history.points(key, TrendRange::TenMinutes);
        EXPECT_EQ(points.size(), 3U) << int(key.quantity);
        return points.empty() ? -1.0F : points.back().mean;
    };
    EXPECT_EQ(only({4, 2, TrendQuantity::Temperature}), 42);
    EXPECT_EQ(only({4, 2, TrendQuantity::Voltage}), supply.outputPowerVoltage());
    EXPECT_EQ(only({4, 2, TrendQuantity::Current}), supply.outputPowerCurrent());
    EXPECT_FLOAT_EQ(only({4, 2, TrendQuantity::Power}),
                    supply.outputPowerVoltage() * supply.outputPowerCurrent());
    EXPECT_FLOAT_EQ(only({0, 0, TrendQuantity::Power}), overallPowerWatts(rig.inventory));
    // The cycle reaches the input first in its second round; in the third it is silent.
    EXPECT_EQ(history.points({2, 1, TrendQuantity::Temperature}, TrendRange::TenMinutes).size(),
              1U);
    EXPECT_TRUE(history.points({2, 1, TrendQuantity::Voltage}, TrendRange::TenMinutes).empty());
}

// The inventory's pass gives every card its first point; output option cards and the output
// monitor, never polled by the cycle, get none.
TEST(TrendHistory, TheInventorysPassIsTheFirstSample) {
    testing::MonitorRig rig;
    rig.channel.replies["NF"] = "NF\r\nFan Controllers: 2\r\n>";
    rig.scriptFrame({2, 1, 1, 19, 1});
    rig.silence("INPUT", 2);
    rig.boot();
    clsTrendHistory history(rig.clock, &rig.inventory);
    history.sampleInventory(rig.inventory);
    // inputs 1, output 1, matrix 1, supplies 1..16 with four quantities, fans 18 and 19,
    // the overall power
    EXPECT_EQ(history.seriesCount(), 3U + 16U * 4U + 2U + 1U);
    for (const TrendKey& key :
         {TrendKey{2, 1, TrendQuantity::Temperature}, TrendKey{4, 16, TrendQuantity::Power},
          TrendKey{5, 19, TrendQuantity::Temperature}})
        EXPECT_EQ(history.points(key, TrendRange::Day).size(), 1U);
    EXPECT_TRUE(history.points({2, 2, TrendQuantity::Temperature}, TrendRange::Day).empty());
    EXPECT_TRUE(history.points({4, 17, TrendQuantity::Temperature}, TrendRange::Day).empty());
}

} // namespace
} // namespace tessivar
