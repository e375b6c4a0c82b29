#pragma once
// Trends: each card's temperature and each supply's voltage, current and power, sampled as
// the poll cycle polls them, kept in memory for 24 hours. Samples are averaged into buckets
// of three sizes, one per time range a plot offers (600 buckets each: 1 s for 10 minutes, 6 s
// for an hour, 144 s for 24 hours), so a series never holds more than 1800 buckets whatever
// the poll rate, and a plot of any range has at most 600 points. Each bucket keeps the
// lowest and highest sample too, so a short peak survives the averaging.

#include "monitor/MonitorPorts.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tessivar {

class IClock;
class clsCardInventory;

enum class TrendQuantity : std::uint8_t { Temperature, Voltage, Current, Power };
enum class TrendRange : std::uint8_t { TenMinutes, OneHour, Day };

inline constexpr TrendRange kTrendRanges[] = {TrendRange::TenMinutes, TrendRange::OneHour,
                                              TrendRange::Day};

struct TrendTier {
    std::int64_t bucketMs;
    std::size_t buckets;
};
// Indexed by TrendRange.
inline constexpr TrendTier kTrendTiers[] = {{1000, 600}, {6000, 600}, {144000, 600}};

std::int64_t trendRangeMs(TrendRange range);

// The frame-wide series (the overall power) has category 0 and card 0.
struct TrendKey {
    std::int16_t treeCategory = 0; // the tree's codes: 1 output, 2 input, 3 matrix, 4 supply,
                                   // 5 fan controller
    std::int16_t card = 0;
    TrendQuantity quantity = TrendQuantity::Temperature;
    auto operator<=>(const TrendKey&) const = default;
};

struct TrendPoint {
    std::int64_t ms = 0; // start of the bucket, on the monotonic clock
    float mean = 0;
    float min = 0;
    float max = 0;
    bool operator==(const TrendPoint&) const = default;
};

class TrendSeries {
public:
    // Samples arrive in time order; one that goes back in time joins the newest bucket.
    void add(std::int64_t ms, float value);
    // The buckets of the range's size that lie within the range before nowMs, oldest first.
    std::vector<TrendPoint> points(TrendRange range, std::int64_t nowMs) const;
    // Heap bytes of the buckets.
    std::size_t heapBytes() const;

private:
    struct Bucket {
        std::int32_t slot; // bucket number since the series' first sample
        float min;
        float max;
        float sum;
        std::uint32_t count;
    };
    // Oldest first; grows by doubling up to its tier's bucket count, then wraps.
    class Ring {
    public:
        std::size_t size() const { return count_; }
        const Bucket& at(std::size_t i) const { return buf_[(head_ + i) % buf_.size()]; }
        Bucket& back() { return buf_[(head_ + count_ - 1) % buf_.size()]; }
        void push(const Bucket& bucket, std::size_t capacity);
        void dropBefore(std::int32_t slot);
        std::size_t heapBytes() const { return buf_.capacity() * sizeof(Bucket); }

    private:
        std::vector<Bucket> buf_;
        std::size_t head_ = 0;
        std::size_t count_ = 0;
    };

    std::array<Ring, 3> tiers_;
    std::int64_t origin_ = 0;
    bool started_ = false;
};

class clsTrendHistory : public IPollObserver {
public:
    // With an inventory, every supply poll also samples the frame's overall power.
    explicit clsTrendHistory(IClock& clock, const clsCardInventory* inventory = nullptr);

    void pollEvent(const PollEvent&) override {}
    // Samples a card that answered; a silent card leaves a gap.
    void cardPolled(const clsQuorvelBoard& card, std::int16_t treeCategory,
                    std::int16_t number) override;

    // Every card the poll cycle polls, as the card inventory has just read them, so a plot
    // has its first point before the cycle's first round reaches the card.
    void sampleInventory(const clsCardInventory& inventory);

    void sample(const TrendKey& key, std::int64_t ms, float value);
    // The series' points over the range ending now; empty for a series never sampled.
    std::vector<TrendPoint> points(const TrendKey& key, TrendRange range) const;
    std::vector<TrendPoint> points(const TrendKey& key, TrendRange range, std::int64_t nowMs) const;
    // The monotonic clock's now, in milliseconds.
    std::int64_t nowMs() const;

    std::size_t seriesCount() const { return series_.size(); }
    // Heap bytes of the whole history: the buckets and the map's nodes.
    std::size_t memoryBytes() const;

private:
    IClock& clock_;
    const clsCardInventory* inventory_;
    std::map<TrendKey, TrendSeries> series_;
};

} // namespace tessivar
