/*
 * Fills and reads the step counts declared in the header. add clamps a sample at zero, maps it to
 * a step index through stepOf, and bumps that step, the total and the longest. percentile walks
 * the steps in order, summing counts until the wanted share is reached, and answers with that
 * step's upper bound from upperBoundOf, capped at the longest sample. summary formats the count,
 * the 99th percentile and the longest sample in milliseconds.
 */
#include "common/LatencyHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessivar {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr auto kFine = microseconds(10);
constexpr auto kFineUpTo = milliseconds(100);
constexpr auto kCoarse = milliseconds(1);
constexpr auto kCoarseUpTo = milliseconds(10000);
constexpr std::size_t kFineSteps = kFineUpTo / kFine;
// With these constants there are 10000 fine steps (100 ms / 10 µs) and 9900 coarse ones ((10000 −
// 100) ms / 1 ms), so the overflow step is index 19900.
constexpr std::size_t kCoarseSteps = (kCoarseUpTo - kFineUpTo) / kCoarse;
// The fine steps, the coarse ones, and one for everything longer.
constexpr std::size_t kSteps = kFineSteps + kCoarseSteps + 1;

double asMs(LatencyHistogram::Nanos n) {
    return static_cast<double>(n.count()) / 1e6;
}

} // namespace

LatencyHistogram::LatencyHistogram() : counts_(kSteps, 0) {}

// A sample of 250 µs lands in step 25, and one of 150 ms in step 10000 + 50 = 10050.
std::size_t LatencyHistogram::stepOf(Nanos late) {
    if (late < kFineUpTo)
        return static_cast<std::size_t>(late / kFine);
    if (late < kCoarseUpTo)
        return kFineSteps + static_cast<std::size_t>((late - kFineUpTo) / kCoarse);
    return kSteps - 1;
}

// Gives the top edge of a step: step 25 ends at 260 µs and step 10050 at 151 ms. The overflow step
// has no bound, so percentile relies on longest_ to cap it.
LatencyHistogram::Nanos LatencyHistogram::upperBoundOf(std::size_t step) {
    if (step < kFineSteps)
        return kFine * static_cast<std::int64_t>(step + 1);
    if (step < kFineSteps + kCoarseSteps)
        return kFineUpTo + kCoarse * static_cast<std::int64_t>(step - kFineSteps + 1);
    return Nanos::max();
}

void LatencyHistogram::add(Nanos late) {
    late = std::max(late, Nanos(0));
    ++counts_[stepOf(late)];
    ++count_;
    longest_ = std::max(longest_, late);
}

void LatencyHistogram::clear() {
    std::fill(counts_.begin(), counts_.end(), 0);
    count_ = 0;
    longest_ = Nanos(0);
}

LatencyHistogram::Nanos LatencyHistogram::percentile(double share) const {
    if (count_ == 0)
        return Nanos(0);
    // With 200 samples and share 0.99 the wanted rank is ceil(198.0) = 198. The floor of 1 below
    // keeps a share of 0 from answering at step 0 before any sample is counted.
    const auto wanted = static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(count_)));
    std::uint64_t seen = 0;
    for (std::size_t step = 0; step < counts_.size(); ++step) {
        seen += counts_[step];
        if (seen >= std::max<std::uint64_t>(wanted, 1))
            return std::min(upperBoundOf(step), longest_);
    }
    return longest_;
}

std::string LatencyHistogram::summary() const {
    char text[96];
    std::snprintf(text, sizeof text, "count=%llu p99_ms=%.2f longest_ms=%.2f",
                  static_cast<unsigned long long>(count_), asMs(percentile(0.99)), asMs(longest_));
    return text;
}

} // namespace tessivar
