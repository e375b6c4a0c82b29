#pragma once
// The trend plot every card window and the power summary carry, without widgets: which
// series a window offers, the time ranges, the points to draw and the CSV export.

#include "common/Clock.h"
#include "monitor/clsTrendHistory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

struct TrendLine {
    std::string name; // the card, as the tree names it ("Output 3"), or "Overall"
    TrendKey key;
};

// One entry of the plot's quantity choice: one line per series.
struct TrendChoice {
    std::string caption; // "Temperature"
    std::string unit;    // "°C"
    std::vector<TrendLine> lines;
};

// A card's temperature; a supply adds its voltage, current and power. treeCategory and card
// as the tree and the poll cycle number them (fan controllers are 5 with cards 18 and 19).
std::vector<TrendChoice> cardTrendChoices(std::int16_t treeCategory, std::int16_t card);
// The same for a card window by its kind ("frmInputCard") and card number; nothing for a
// window whose card the poll cycle does not poll (the output option card).
std::vector<TrendChoice> cardWindowTrendChoices(const std::string& windowKind, std::int16_t card);
// The frame's overall power, then power, voltage, current and temperature of every supply.
std::vector<TrendChoice> powerSummaryTrendChoices(int supplies);

// What an exported trend holds, for its file's name: "trend Output 3" for a card's line,
// "trend Overall Power", "trend Power Supplies Voltage" for the summary's lines.
std::string trendFileSubject(const TrendChoice& choice);

// "10 minutes", "1 hour", "24 hours".
std::string trendRangeText(TrendRange range);

struct PlotSeries {
    std::string name;
    std::vector<TrendPoint> points;
};

// Every line of the choice over the range before nowMs (lines without points included).
std::vector<PlotSeries> plotSeries(const clsTrendHistory& history, const TrendChoice& choice,
                                   TrendRange range, std::int64_t nowMs);

// The lowest and highest value any point reaches (its lowest and highest samples), and the
// level the plot marks when it has one, with a margin so a flat line does not sit on the
// frame; {0, 1} when there is neither.
struct ValueSpan {
    double low = 0;
    double high = 1;
};
ValueSpan valueSpan(const std::vector<PlotSeries>& series,
                    std::optional<double> level = std::nullopt);

// The value axis's steps: the smallest of 1, 2, 2.5 and 5 times a power of ten that divides
// span into at most maxTicks - 1 steps, so the labels of a short plot do not run into each
// other; 1 for an empty span.
double niceStep(double span, int maxTicks);

// The level a plot marks with a line of its own: on temperature plots the 81 °C from which a
// card counts as too hot (the summaries' and the fault watch's threshold); none on others.
std::optional<double> alarmLevel(const TrendChoice& choice);

// Where nothing was read for a while (the link lost, a card that did not answer, polling held
// up by a box) the line stops and starts again rather than drawing a reading nobody made:
// two neighbouring points further apart than kGapSpacings times the series' usual spacing
// (the median), and than kGapBuckets of the range's buckets, lie in different runs. The
// poll cycle visits a card once a round, so the usual spacing is the round's length.
inline constexpr int kGapSpacings = 3;
inline constexpr int kGapBuckets = 3;
std::vector<std::vector<TrendPoint>> plotRuns(const std::vector<TrendPoint>& points,
                                              TrendRange range);

// The time axis of a range: from the round clock time at or before the range's start to the
// one at or after now, with a tick at every round time between (every 2 minutes over 10
// minutes, 10 minutes over an hour, 3 hours over 24 hours), so the labels stay put while the
// lines move on. Offsets in milliseconds from now; msOfDay is now's time of day.
struct TimeAxisSpan {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
    int ticks = 2;
};
TimeAxisSpan timeAxisSpan(TrendRange range, std::int64_t msOfDay);

// The calendar time of a point, given the monotonic and calendar time of now.
LocalDateTime pointTime(std::int64_t pointMs, std::int64_t nowMs, const LocalDateTime& nowLocal);

// "Date,Time,Card,Quantity,Unit,Average,Lowest,Highest" and one line per point, series by
// series, oldest first; values with two decimals.
std::string trendCsv(const TrendChoice& choice, const std::vector<PlotSeries>& series,
                     std::int64_t nowMs, const LocalDateTime& nowLocal);

} // namespace tessivar
