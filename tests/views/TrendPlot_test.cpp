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

// The line breaks where nothing was read for a while, measured against the series' own
// rhythm: a round of the poll cycle visits a card every few seconds, so missing 1 s buckets
// between two readings are no gap, a 50 s outage is.
TEST(TrendPlot, TheLineBreaksWhereNothingWasRead) {
    struct Case {
        const char* name;
        TrendRange range;
        std::vector<std::int64_t> seconds; // when each point's bucket starts
        std::vector<std::size_t> runs;     // the points in each run
    };
    const Case cases[] = {
        {"nothing", TrendRange::TenMinutes, {}, {}},
        {"one reading", TrendRange::TenMinutes, {5}, {1}},
        {"a round of 8 s", TrendRange::TenMinutes, {0, 8, 16, 24, 32}, {5}},
        {"rounds that vary", TrendRange::TenMinutes, {0, 8, 17, 25, 35, 43}, {6}},
        {"a 50 s outage", TrendRange::TenMinutes, {0, 8, 16, 66, 74, 82}, {3, 3}},
        {"two outages", TrendRange::TenMinutes, {0, 8, 16, 80, 88, 96, 104, 160}, {3, 4, 1}},
        // Every bucket read: a gap of a few buckets is no outage, more is.
        {"every second, 3 s missing", TrendRange::TenMinutes, {0, 1, 2, 3, 6, 7, 8}, {7}},
        {"every second, 4 s missing", TrendRange::TenMinutes, {0, 1, 2, 3, 7, 8, 9}, {4, 3}},
        // Over 24 hours each 144 s bucket holds many rounds: a 50 s outage leaves no hole,
        // ten minutes do.
        {"24 h, short outage", TrendRange::Day, {0, 144, 288, 432, 576}, {5}},
        {"24 h, ten minutes out", TrendRange::Day, {0, 144, 288, 1008, 1152}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TrendPoint> points;
        for (std::int64_t s : c.seconds)
            points.push_back({s * 1000, 40.0F, 40.0F, 40.0F});
        const auto runs = plotRuns(points, c.range);
        std::vector<std::size_t> sizes;
        std::vector<TrendPoint> joined;
        for (const auto& run : runs) {
            sizes.push_back(run.size());
            joined.insert(joined.end(), run.begin(), run.end());
        }
        EXPECT_EQ(sizes, c.runs);
        EXPECT_EQ(joined, points); // every point drawn, in order
    }
}

TEST(TrendPlot, AnExportedTrendIsNamedForWhatItHolds) {
    EXPECT_EQ(trendFileSubject(cardTrendChoices(1, 3)[0]), "trend Output 3");
    EXPECT_EQ(trendFileSubject(cardTrendChoices(5, 19)[0]), "trend Fan Controller 2");
    const auto summary = powerSummaryTrendChoices(4);
    EXPECT_EQ(trendFileSubject(summary[0]), "trend Overall Power");
    EXPECT_EQ(trendFileSubject(summary[2]), "trend Power Supplies Voltage");
}

TEST(TrendPlot, ValueAxisStepsFitThePlotsHeight) {
    const std::tuple<double, int, double> cases[] = {
        {2.0, 5, 0.5},                      // 43..45 on a tall plot
        {40.0, 5, 10.0},                    // 42..82: 40, 50 .. 90
        {40.0, 3, 20.0},                    // a short plot: fewer labels
        {40.0, 2, 50.0},                    //
        {8.0, 5, 2.0},                      //
        {9.0, 5, 2.5},                      // 2.25 rounds up to 2.5
        {0.3, 4, 0.1},                      //
        {6600.0, 6, 2000.0}, {0.0, 5, 1.0}, // nothing to divide
    };
    for (const auto& [span, ticks, step] : cases) {
        EXPECT_DOUBLE_EQ(niceStep(span, ticks), step) << span << " in " << ticks;
        if (span > 0) {
            EXPECT_LE(span / niceStep(span, ticks), ticks - 1 + 1e-9);
        }
    }
}

// Temperature plots mark 81 °C, and keep it in view however cool the cards run.
TEST(TrendPlot, TemperaturePlotsMarkTheAlarmLevel) {
    for (const TrendChoice& c : cardTrendChoices(4, 1))
        EXPECT_EQ(alarmLevel(c).has_value(), c.caption == "Temperature") << c.caption;
    EXPECT_EQ(alarmLevel(cardTrendChoices(1, 3)[0]), 81.0);
    EXPECT_EQ(alarmLevel(powerSummaryTrendChoices(4)[0]), std::nullopt); // overall power

    const std::vector<PlotSeries> cool{{"Output 3", {{0, 44.0F, 43.0F, 45.0F}}}};
    const ValueSpan span = valueSpan(cool, 81.0);
    EXPECT_LT(span.low, 43.0);
    EXPECT_GT(span.high, 81.0);
    const std::vector<PlotSeries> hot{{"Output 3", {{0, 88.0F, 86.0F, 90.0F}}}};
    EXPECT_GT(valueSpan(hot, 81.0).high, 90.0);
    EXPECT_LT(valueSpan(hot, 81.0).low, 81.0);
    const ValueSpan nothingRead = valueSpan({}, 81.0);
    EXPECT_LT(nothingRead.low, 81.0);
    EXPECT_GT(nothingRead.high, 81.0);
}

} // namespace
} // namespace tessivar
