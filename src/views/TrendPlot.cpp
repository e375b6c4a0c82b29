/*
 * Turns the trend history into what a plot needs. It builds the quantity choices a window offers,
 * each a set of lines keyed for the history, then the points per line, the value and time axes,
 * runs split at gaps, and a CSV export. plotSeries reads the history for one choice, and the axis,
 * run and export functions work only on the series it returns. Nothing is kept between calls: now
 * is passed in, both as monotonic milliseconds and as calendar time.
 */
#include "views/TrendPlot.h"

#include "common/Csv.h"
#include "monitor/CardHealth.h"
#include "views/TreeNodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessivar {

namespace {

// The tree category of power supplies, the same number cardWindowTrendChoices gives frmPowerCard;
// only this category gets voltage, current and power choices.
constexpr std::int16_t kSupplyCategory = 4;

struct Quantity {
    TrendQuantity quantity;
    const char* caption;
    const char* unit;
};
constexpr Quantity kTemperature{TrendQuantity::Temperature, "Temperature", "\u00B0C"};
constexpr Quantity kSupplyQuantities[] = {
    {TrendQuantity::Power, "Power", "W"},
    {TrendQuantity::Voltage, "Voltage", "V"},
    {TrendQuantity::Current, "Current", "A"},
    kTemperature,
};

std::string twoDecimalsText(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Floor division, so a point a fraction of a second before now lies in the second before.
std::int64_t floorSeconds(std::int64_t ms) {
    // -1 ms gives -1 s and -1001 ms gives -2 s, where plain division would give 0 and -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// Each divides a day, so the round times fall alike on every day.
constexpr std::int64_t kTickStepMs[] = {2 * 60'000, 10 * 60'000, 3 * 3'600'000};

std::int64_t floorTo(std::int64_t ms, std::int64_t step) {
    // Rounds down to a multiple of step for negative values too: floorTo(-1, 120000) is -120000,
    // which a range starting before midnight needs.
    return (ms >= 0 ? ms / step : -((-ms + step - 1) / step)) * step;
}

} // namespace

// Ticks sit on multiples of the step counted from midnight, and the end is rounded up by flooring
// the negated time. With a 10-minute range, a 2-minute step and now at 12:01:30 (43,290,000 ms),
// the axis runs from 11:50 to 12:02, at offsets -690,000 and +30,000, with 7 ticks.
TimeAxisSpan timeAxisSpan(TrendRange range, std::int64_t msOfDay) {
    const std::int64_t step = kTickStepMs[static_cast<std::size_t>(range)];
    const std::int64_t from = floorTo(msOfDay - trendRangeMs(range), step);
    const std::int64_t to = -floorTo(-msOfDay, step);
    return {from - msOfDay, to - msOfDay, static_cast<int>((to - from) / step) + 1};
}

std::vector<TrendChoice> cardTrendChoices(std::int16_t treeCategory, std::int16_t card) {
    const std::string name = redrawNodeText(treeCategory, card).value_or(std::string());
    auto choiceOf = [&](const Quantity& q) {
        return TrendChoice{q.caption, q.unit, {{name, {treeCategory, card, q.quantity}}}};
    };
    if (treeCategory != kSupplyCategory)
        return {choiceOf(kTemperature)};
    std::vector<TrendChoice> out;
    // A supply's window opens on its temperature like every other card window.
    out.push_back(choiceOf(kTemperature));
    for (const Quantity& q : kSupplyQuantities)
        if (q.quantity != TrendQuantity::Temperature)
            out.push_back(choiceOf(q));
    return out;
}

// Maps a window kind to its tree category; a kind not listed gets no choices.
std::vector<TrendChoice> cardWindowTrendChoices(const std::string& windowKind, std::int16_t card) {
    static const std::pair<const char*, std::int16_t> kinds[] = {
        {"frmOutputCard", 1}, {"frmInputCard", 2},     {"frmMatrixCard", 3},
        {"frmPowerCard", 4},  {"frmFanController", 5},
    };
    for (const auto& [kind, category] : kinds)
        if (windowKind == kind)
            return cardTrendChoices(category, card);
    return {};
}

// The first choice is a single "Overall" line keyed category 0, card 0. Each later choice has one
// line per supply, numbered 1 to supplies, so zero supplies leaves those choices without lines.
std::vector<TrendChoice> powerSummaryTrendChoices(int supplies) {
    std::vector<TrendChoice> out;
    out.push_back({"Overall Power", "W", {{"Overall", {0, 0, TrendQuantity::Power}}}});
    for (const Quantity& q : kSupplyQuantities) {
        TrendChoice choice{q.caption, q.unit, {}};
        for (int n = 1; n <= supplies; ++n) {
            const auto card = static_cast<std::int16_t>(n);
            choice.lines.push_back(
                {*redrawNodeText(kSupplyCategory, card), {kSupplyCategory, card, q.quantity}});
        }
        out.push_back(std::move(choice));
    }
    return out;
}

std::string trendFileSubject(const TrendChoice& choice) {
    // A single line with a nonzero category is a card's line and is named after the card, and a
    // single category-0 line is the overall power. A summary choice with exactly one supply also
    // takes the first branch.
    if (choice.lines.size() == 1 && choice.lines[0].key.treeCategory != 0)
        return "trend " + choice.lines[0].name;
    if (choice.lines.size() == 1)
        return "trend " + choice.caption;
    return "trend Power Supplies " + choice.caption;
}

std::string trendRangeText(TrendRange range) {
    switch (range) {
    case TrendRange::TenMinutes:
        return "10 minutes";
    case TrendRange::OneHour:
        return "1 hour";
    case TrendRange::Day:
        return "24 hours";
    }
    return {};
}

std::vector<PlotSeries> plotSeries(const clsTrendHistory& history, const TrendChoice& choice,
                                   TrendRange range, std::int64_t nowMs) {
    std::vector<PlotSeries> out;
    // Keeps one series per line, in the choice's order, even when the history returns no points,
    // so series and lines match index for index.
    for (const TrendLine& line : choice.lines)
        out.push_back({line.name, history.points(line.key, range, nowMs)});
    return out;
}

ValueSpan valueSpan(const std::vector<PlotSeries>& series, std::optional<double> level) {
    // When a level is given, it seeds the span so its line always lies inside the plot. The margin
    // is the largest of 10% of the span, 2% of the top value's size, and 0.5. Points 40 to 50 with
    // level 81 give 35.9 to 85.1, and a flat 12 gives 11.5 to 12.5.
    bool any = level.has_value();
    double low = level.value_or(0);
    double high = level.value_or(0);
    for (const PlotSeries& s : series) {
        for (const TrendPoint& p : s.points) {
            low = any ? std::min(low, static_cast<double>(p.min)) : p.min;
            high = any ? std::max(high, static_cast<double>(p.max)) : p.max;
            any = true;
        }
    }
    if (!any)
        return {};
    const double margin = std::max((high - low) * 0.1, std::max(std::fabs(high) * 0.02, 0.5));
    return {low - margin, high + margin};
}

double niceStep(double span, int maxTicks) {
    // An empty, negative or NaN span gives 1, and fewer than two ticks give the whole span as one
    // step. For span 7 and 5 ticks, rough is 1.75 and power is 1, so 2 is chosen.
    if (!(span > 0) || maxTicks < 2)
        return span > 0 ? span : 1;
    const double rough = span / (maxTicks - 1);
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (;;) {
        for (double factor : {1.0, 2.0, 2.5, 5.0})
            if (factor * power >= rough * (1 - 1e-9))
                return factor * power;
        power *= 10;
    }
}

std::optional<double> alarmLevel(const TrendChoice& choice) {
    if (choice.unit == kTemperature.unit)
        return kHotTemperature;
    return std::nullopt;
}

std::vector<std::vector<TrendPoint>> plotRuns(const std::vector<TrendPoint>& points,
                                              TrendRange range) {
    std::vector<std::vector<TrendPoint>> runs;
    if (points.empty())
        return runs;
    // The usual spacing is the median gap between neighbours; nth_element takes the upper middle
    // for an even count. A single point gives no spacings, so usual stays 0 and the bucket term
    // alone sets the gap.
    std::vector<std::int64_t> spacings;
    for (std::size_t i = 1; i < points.size(); ++i)
        spacings.push_back(points[i].ms - points[i - 1].ms);
    std::int64_t usual = 0;
    if (!spacings.empty()) {
        auto middle = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() / 2);
        std::nth_element(spacings.begin(), middle, spacings.end());
        usual = *middle;
    }
    const std::int64_t bucketMs = kTrendTiers[static_cast<std::size_t>(range)].bucketMs;
    // With a usual spacing of 5,000 ms and 2,000 ms buckets, the gap is max(15,000, 6,000), so a
    // step of 20 s starts a new run.
    const std::int64_t gap = std::max(kGapSpacings * usual, kGapBuckets * bucketMs);
    runs.push_back({points.front()});
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].ms - points[i - 1].ms > gap)
            runs.emplace_back();
        runs.back().push_back(points[i]);
    }
    return runs;
}

LocalDateTime pointTime(std::int64_t pointMs, std::int64_t nowMs, const LocalDateTime& nowLocal) {
    return addSeconds(nowLocal, floorSeconds(pointMs - nowMs));
}

std::string trendCsv(const TrendChoice& choice, const std::vector<PlotSeries>& series,
                     std::int64_t nowMs, const LocalDateTime& nowLocal) {
    std::string out =
        csvLine({"Date", "Time", "Card", "Quantity", "Unit", "Average", "Lowest", "Highest"});
    for (const PlotSeries& s : series) {
        for (const TrendPoint& p : s.points) {
            const LocalDateTime at = pointTime(p.ms, nowMs, nowLocal);
            out +=
                csvLine({isoDate(at), isoTime(at), s.name, choice.caption, choice.unit,
                         twoDecimalsText(p.mean), twoDecimalsText(p.min), twoDecimalsText(p.max)});
        }
    }
    return out;
}

} // namespace tessivar
