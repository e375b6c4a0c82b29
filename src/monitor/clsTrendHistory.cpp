/*
 * Keeps a trend series per card, quantity and frame-wide total in a map keyed by TrendKey, filled
 * by cardPolled as the poll cycle reports each card and by sampleInventory at start. Each
 * TrendSeries feeds every sample into three rings, one per tier of kTrendTiers, merging samples
 * that share a bucket. points reads only the ring of the asked range and keeps buckets inside the
 * window ending now. memoryBytes adds each ring's buffer capacity to an estimate of the map's node
 * cost.
 */
#include "monitor/clsTrendHistory.h"

#include "commands/CardCategories.h"
#include "common/Clock.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/FramePower.h"
#include "monitor/clsCardInventory.h"

#include <algorithm>

namespace tessivar {

namespace {

// Only cards under this tree code get voltage, current and power series; every other card gets a
// temperature series only.
constexpr std::int16_t kSupplyCategory = 4;

// What one node of the series map costs besides its value: the tree's links and colour.
constexpr std::size_t kMapNodeOverhead = 4 * sizeof(void*);

} // namespace

// For Day this is 144000 ms × 600 = 86,400,000 ms, or 24 hours.
std::int64_t trendRangeMs(TrendRange range) {
    const TrendTier& tier = kTrendTiers[static_cast<std::size_t>(range)];
    return tier.bucketMs * static_cast<std::int64_t>(tier.buckets);
}

// The ring is full when count_ equals the buffer's size; it then grows by doubling from 16 (16,
// 32, … 512, then min(600, 1024) = 600 for a 600-bucket tier) or, at capacity, overwrites the
// oldest bucket.
void TrendSeries::Ring::push(const Bucket& bucket, std::size_t capacity) {
    if (count_ == buf_.size()) {
        if (buf_.size() < capacity) {
            std::vector<Bucket> grown;
            grown.reserve(std::min(capacity, std::max<std::size_t>(16, buf_.size() * 2)));
            for (std::size_t i = 0; i < count_; ++i)
                grown.push_back(at(i));
            // Copying oldest first lets head_ restart at 0, and sizing the buffer to its capacity
            // makes every reserved element a usable slot for the modulo indexing.
            grown.resize(grown.capacity());
            buf_ = std::move(grown);
            head_ = 0;
        } else {
            // Full: the oldest bucket makes room.
            head_ = (head_ + 1) % buf_.size();
            --count_;
        }
    }
    buf_[(head_ + count_) % buf_.size()] = bucket;
    ++count_;
}

// Buckets sit in rising slot order, so removal stops at the first one at or after slot.
void TrendSeries::Ring::dropBefore(std::int32_t slot) {
    while (count_ > 0 && at(0).slot < slot) {
        head_ = (head_ + 1) % buf_.size();
        --count_;
    }
}

// origin_ is the first sample's time, and slots count from it; a sample earlier than origin_ is
// clamped into slot 0.
void TrendSeries::add(std::int64_t ms, float value) {
    if (!started_) {
        origin_ = ms;
        started_ = true;
    }
    const std::int64_t since = std::max<std::int64_t>(ms - origin_, 0);
    for (std::size_t t = 0; t < tiers_.size(); ++t) {
        const TrendTier& tier = kTrendTiers[t];
        Ring& ring = tiers_[t];
        const auto slot = static_cast<std::int32_t>(since / tier.bucketMs);
        // A sample in the newest bucket's slot, or one that went back in time, merges into that
        // bucket instead of opening an older one.
        if (ring.size() > 0 && ring.back().slot >= slot) {
            Bucket& b = ring.back();
            b.min = std::min(b.min, value);
            b.max = std::max(b.max, value);
            b.sum += value;
            ++b.count;
            continue;
        }
        // After a gap, keeps only the tier's last 600 slots ending at the new one: a new slot 605
        // on the 1 s tier drops every bucket before slot 6.
        ring.dropBefore(slot - static_cast<std::int32_t>(tier.buckets) + 1);
        ring.push({slot, value, value, value, 1}, tier.buckets);
    }
}

// The window is nowSlot−599 through nowSlot; a bucket after nowSlot is skipped as well.
std::vector<TrendPoint> TrendSeries::points(TrendRange range, std::int64_t nowMs) const {
    std::vector<TrendPoint> out;
    if (!started_)
        return out;
    const auto t = static_cast<std::size_t>(range);
    const TrendTier& tier = kTrendTiers[t];
    const Ring& ring = tiers_[t];
    const std::int64_t nowSlot = (nowMs - origin_) / tier.bucketMs;
    const std::int64_t firstSlot = nowSlot - static_cast<std::int64_t>(tier.buckets) + 1;
    out.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Bucket& b = ring.at(i);
        if (b.slot < firstSlot || b.slot > nowSlot)
            continue;
        // Each point starts at origin_ + slot × bucketMs (origin 10,000, 6 s tier, slot 3 gives
        // 28,000); count is at least 1 because every bucket is pushed with one sample.
        out.push_back(
            {origin_ + b.slot * tier.bucketMs, b.sum / static_cast<float>(b.count), b.min, b.max});
    }
    return out;
}

std::size_t TrendSeries::heapBytes() const {
    std::size_t bytes = 0;
    for (const Ring& ring : tiers_)
        bytes += ring.heapBytes();
    return bytes;
}

clsTrendHistory::clsTrendHistory(IClock& clock, const clsCardInventory* inventory)
    : clock_(clock), inventory_(inventory) {}

void clsTrendHistory::cardPolled(const clsQuorvelBoard& card, std::int16_t treeCategory,
                                 std::int16_t number) {
    // A card whose board is not valid adds nothing, so its plot shows a gap.
    if (!card.isBoardValid())
        return;
    const std::int64_t ms = nowMs();
    sample({treeCategory, number, TrendQuantity::Temperature}, ms,
           static_cast<float>(card.temperature()));
    if (treeCategory != kSupplyCategory)
        return;
    const float volts = card.outputPowerVoltage();
    const float amps = card.outputPowerCurrent();
    sample({treeCategory, number, TrendQuantity::Voltage}, ms, volts);
    sample({treeCategory, number, TrendQuantity::Current}, ms, amps);
    // Power is the product of the two readings: 12 V at 2.5 A gives 30 W.
    sample({treeCategory, number, TrendQuantity::Power}, ms, volts * amps);
    if (inventory_)
        sample({0, 0, TrendQuantity::Power}, ms, overallPowerWatts(*inventory_));
}

void clsTrendHistory::sampleInventory(const clsCardInventory& inventory) {
    struct Range {
        std::int16_t treeCategory;
        const char* category;
        std::int16_t first;
        std::int16_t last;
    };
    const Range ranges[] = {
        {2, "INPUT", 1, inventory.inputCount()},
        {1, "OUTPUT", 1, inventory.outputCount()},
        {3, "MATRIX", 1, inventory.matrixCount()},
        // Supplies up to the output monitor's slot, then the two fan controllers.
        {kSupplyCategory, "POWER", 1,
         static_cast<std::int16_t>(inventory.powerCount() - kPowerRecordsAfterSupplies)},
        {5, "POWER", kFirstFanControllerSlot,
         std::min<std::int16_t>(inventory.powerCount(), kLastFanControllerSlot)},
    };
    // A range whose last is below its first adds nothing, and a slot the inventory returns no card
    // for is skipped.
    for (const Range& r : ranges)
        for (std::int16_t n = r.first; n <= r.last; ++n)
            if (const clsQuorvelBoard* card = inventory.card(r.category, n))
                cardPolled(*card, r.treeCategory, n);
}

// The map creates an empty series on a key's first sample.
void clsTrendHistory::sample(const TrendKey& key, std::int64_t ms, float value) {
    series_[key].add(ms, value);
}

std::vector<TrendPoint> clsTrendHistory::points(const TrendKey& key, TrendRange range) const {
    return points(key, range, nowMs());
}

std::vector<TrendPoint> clsTrendHistory::points(const TrendKey& key, TrendRange range,
                                                std::int64_t nowMs) const {
    auto it = series_.find(key);
    return it == series_.end() ? std::vector<TrendPoint>{} : it->second.points(range, nowMs);
}

std::int64_t clsTrendHistory::nowMs() const {
    return clock_.monotonicNow().count();
}

// Per entry: the key-value pair, four pointers of node overhead, and the buffer capacity of all
// three rings.
std::size_t clsTrendHistory::memoryBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, series] : series_)
        bytes +=
            sizeof(std::pair<const TrendKey, TrendSeries>) + kMapNodeOverhead + series.heapBytes();
    return bytes;
}

} // namespace tessivar
