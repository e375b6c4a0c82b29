#pragma once
// How late a periodic timer fired, sample by sample, kept as counts: 10 µs steps up to
// 100 ms, 1 ms steps up to 10 s, and everything longer in one last step. The longest sample
// is kept exactly. Adding a sample allocates nothing, so the thread being measured is not
// disturbed by the measuring.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tessivar {

class LatencyHistogram {
public:
    using Nanos = std::chrono::nanoseconds;

    LatencyHistogram();

    // A negative sample (a timer that fired early) counts as on time.
    void add(Nanos late);
    void clear();

    std::uint64_t count() const { return count_; }
    Nanos longest() const { return longest_; }
    // The smallest upper bound of a step below which at least this share of the samples lie
    // (0.99: the 99th percentile), never more than the longest sample; zero without samples.
    Nanos percentile(double share) const;

    // "count=N p99_ms=X longest_ms=Y", the figures a reader of the probe's file takes.
    std::string summary() const;

private:
    static std::size_t stepOf(Nanos late);
    static Nanos upperBoundOf(std::size_t step);

    std::vector<std::uint32_t> counts_;
    std::uint64_t count_ = 0;
    Nanos longest_{0};
};

} // namespace tessivar
