#include "config/OutputRange.h"

#include "common/OperatorPrompt.h"
#include "link/modUtilities.h"
#include "monitor/clsCardInventory.h"

#include <algorithm>

namespace tessivar {

namespace {

constexpr int kOutputsPerCard = 16;
// Four digits at most: anything longer is "too large" before it is ever a number.
constexpr std::size_t kMaxDigits = 4;

bool isZero(const std::string& digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

} // namespace

RangeCheck checkOutputRange(const std::string& startText, const std::string& endText,
                            std::int16_t outputCount) {
    if (!isAllDigits(startText))
        return {std::nullopt, "The start value is not valid."};
    if (!isAllDigits(endText))
        return {std::nullopt, "The end value is not valid."};
    if (isZero(startText))
        return {std::nullopt, "The start value cannot be 0."};
    if (isZero(endText))
        return {std::nullopt, "The end value cannot be 0."};
    if (startText.size() > kMaxDigits)
        return {std::nullopt, "The start value is too large."};
    if (endText.size() > kMaxDigits)
        return {std::nullopt, "The end value is too large."};
    // At most four digits each from here on.
    const int first = std::stoi(startText);
    const int last = std::stoi(endText);
    if (last < first)
        return {std::nullopt, "The start value cannot be larger than the end value."};
    if (last > kOutputsPerCard * std::max<int>(outputCount, 0))
        return {std::nullopt, "The end value is not a valid output."};
    return {OutputRange{first, last}, {}};
}

RangeRun runOverRange(const OutputRange& range, const std::function<void(int output)>& send,
                      const std::function<RangeStep(int done, int total)>& between) {
    RangeRun run;
    const int total = range.last - range.first + 1;
    for (int n = range.first; n <= range.last; ++n) {
        if (n > range.first && between) {
            const RangeStep step = between(run.done, total);
            if (step == RangeStep::Abandon) {
                run.abandoned = true;
                return run;
            }
            if (step == RangeStep::Stop)
                return run;
        }
        send(n);
        ++run.done;
    }
    return run;
}

std::string rangeReport(const OutputRange& range, const RangeRun& run, const std::string& single,
                        const std::string& plural) {
    if (run.abandoned || run.done <= 0)
        return {};
    const int last = range.first + run.done - 1;
    if (last == range.first)
        return single + std::to_string(range.first);
    return plural + std::to_string(range.first) + " to " + std::to_string(last);
}

std::optional<RangeRun> executeOverRange(std::string& startText, std::string& endText,
                                         std::int16_t outputCount, IOperatorPrompt& prompt,
                                         const RangeReportTexts& texts,
                                         const std::function<void(int output)>& send,
                                         const RangeRunHooks& hooks) {
    const RangeCheck check = checkOutputRange(startText, endText, outputCount);
    if (!check.range) {
        prompt.tell(check.message);
        return std::nullopt;
    }
    const OutputRange range = *check.range;
    startText = std::to_string(range.first);
    endText = std::to_string(range.last);
    const RangeRun run = runOverRange(range, send, hooks.between);
    if (hooks.finished)
        hooks.finished();
    const std::string report = rangeReport(range, run, texts.single, texts.plural);
    if (!report.empty())
        prompt.tell(report);
    return run;
}

std::optional<RangeRun> RangeForm::run(const RangeReportTexts& texts,
                                       const std::function<void(int output)>& send,
                                       const RangeRunHooks& hooks) {
    return executeOverRange(txtStart, txtEnd, inventory_.outputCount(), prompt_, texts, send,
                            hooks);
}

} // namespace tessivar
