#include "views/TrendPlot.h"

#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

std::vector<std::string> captions(const std::vector<TrendChoice>& choices) {
    std::vector<std::string> out;
    for (const auto& c : choices)
        out.push_back(c.caption + " (" + c.unit + ") " + std::to_string(c.lines.size()));
    return out;
}

TEST(TrendPlot, WindowsOfferTheirCardsSeries) {
    struct Case {
        std::int16_t category;
        std::int16_t card;
        std::string line;
        std::vector<std::string> choices;
    };
    const Case cases[] = {
        {2, 7, "Input 7", {"Temperature (\u00B0C) 1"}},
        {1, 3, "Output 3", {"Temperature (\u00B0C) 1"}},
        {3, 2, "Matrix 2", {"Temperature (\u00B0C) 1"}},
        {5, 19, "Fan Controller 2", {"Temperature (\u00B0C) 1"}},
        {4,
         2,
         "Power 2",
         {"Temperature (\u00B0C) 1", "Power (W) 1", "Voltage (V) 1", "Current (A) 1"}},
    };
    for (const Case& c : cases) {
        const auto choices = cardTrendChoices(c.category, c.card);
        EXPECT_EQ(captions(choices), c.choices) << c.line;
        EXPECT_EQ(choices[0].lines[0].name, c.line);
        EXPECT_EQ(choices[0].lines[0].key,
                  (TrendKey{c.category, c.card, TrendQuantity::Temperature}));
    }
    const std::tuple<const char*, std::int16_t, std::string> windows[] = {
        {"frmInputCard", 7, "Input 7"},
        {"frmOutputCard", 3, "Output 3"},
        {"frmMatrixCard", 2, "Matrix 2"},
        {"frmPowerCard", 2, "Power 2"},
        {"frmFanController", 19, "Fan Controller 2"},
    };
    for (const auto& [kind, card, line] : windows)
        EXPECT_EQ(cardWindowTrendChoices(kind, card).at(0).lines.at(0).name, line) << kind;
    EXPECT_EQ(cardWindowTrendChoices("frmPowerCard", 2).size(), 4U);
    // The poll cycle never polls output option cards: nothing to plot.
    EXPECT_TRUE(cardWindowTrendChoices("frmOutputOption", 3).empty());

    const auto summary = powerSummaryTrendChoices(3);
    EXPECT_EQ(captions(summary),
              (std::vector<std::string>{"Overall Power (W) 1", "Power (W) 3", "Voltage (V) 3",
                                        "Current (A) 3", "Temperature (\u00B0C) 3"}));
    EXPECT_EQ(summary[0].lines[0].key, (TrendKey{0, 0, TrendQuantity::Power}));
    EXPECT_EQ(summary[2].lines[2].name, "Power 3");
    EXPECT_EQ(summary[2].lines[2].key, (TrendKey{4, 3, TrendQuantity::Voltage}));
    EXPECT_EQ(trendRangeText(TrendRange::TenMinutes), "10 minutes");
    EXPECT_EQ(trendRangeText(TrendRange::OneHour), "1 hour");
    EXPECT_EQ(trendRangeText(TrendRange::Day), "24 hours");
}

TEST(TrendPlot, TimeAxisTicksFallOnRoundClockTimes) {
    constexpr std::int64_t kMin = 60'000;
    constexpr std::int64_t kHour = 60 * kMin;
    struct Case {
        TrendRange range;
        std::int64_t msOfDay;
        std::int64_t from, to; // offsets from now
        int ticks;
    };
    const Case cases[] = {
        // 14:03:30.250 over 10 minutes: 13:52 to 14:04, every 2 minutes.
        {TrendRange::TenMinutes, 14 * kHour + 3 * kMin + 30'250, -(11 * kMin + 30'250),
         30'000 - 250, 7},
        // On a round time the axis ends at now and starts at the range's start.
        {TrendRange::TenMinutes, 14 * kHour, -10 * kMin, 0, 6},
        // 09:41 over an hour: 08:40 to 09:50, every 10 minutes.
        {TrendRange::OneHour, 9 * kHour + 41 * kMin, -(61 * kMin), 9 * kMin, 8},
        // 00:05 over a day: from 00:00 the day before to 03:00, every 3 hours.
        {TrendRange::Day, 5 * kMin, -(24 * kHour + 5 * kMin), 3 * kHour - 5 * kMin, 10},
        // Just after midnight over 10 minutes: the axis starts at 23:50 the day before.
        {TrendRange::TenMinutes, 1'000, -(10 * kMin + 1'000), 2 * kMin - 1'000, 7},
    };
    for (const Case& c : cases) {
        const TimeAxisSpan span = timeAxisSpan(c.range, c.msOfDay);
        EXPECT_EQ(span.fromMs, c.from) << c.msOfDay;
        EXPECT_EQ(span.toMs, c.to) << c.msOfDay;
        EXPECT_EQ(span.ticks, c.ticks) << c.msOfDay;
    }
}

TEST(TrendPlot, ExportsThePlottedPointsAsCsvByteForByte) {
    testing::FakeClock clock;
    clsTrendHistory history(clock);
    const std::int64_t now = 100 * 3600 * 1000LL;
    // Just after midnight: the first points lie on the day before.
    const LocalDateTime nowLocal{2027, 1, 1, 0, 0, 30};
    history.sample({4, 1, TrendQuantity::Voltage}, now - 45'000, 27.5F);
    history.sample({4, 1, TrendQuantity::Voltage}, now - 44'500, 28.25F);
    history.sample({4, 1, TrendQuantity::Voltage}, now - 1'000, 12.0F);
    history.sample({4, 2, TrendQuantity::Voltage}, now - 10'000, 28.0F);
    const TrendChoice choice = powerSummaryTrendChoices(3)[2];
    const auto series = plotSeries(history, choice, TrendRange::TenMinutes, now);
    ASSERT_EQ(series.size(), 3U);
    EXPECT_TRUE(series[2].points.empty());
    EXPECT_EQ(trendCsv(choice, series, now, nowLocal),
              "Date,Time,Card,Quantity,Unit,Average,Lowest,Highest\r\n"
              "2026-12-31,23:59:45,Power 1,Voltage,V,27.88,27.50,28.25\r\n"
              "2027-01-01,00:00:29,Power 1,Voltage,V,12.00,12.00,12.00\r\n"
              "2027-01-01,00:00:20,Power 2,Voltage,V,28.00,28.00,28.00\r\n");

    const ValueSpan span = valueSpan(series);
    EXPECT_LT(span.low, 12.0);
    EXPECT_GT(span.high, 28.25);
    const ValueSpan none = valueSpan({});
    EXPECT_EQ(none.low, 0);
    EXPECT_EQ(none.high, 1);
}

} // namespace
} // namespace tessivar
