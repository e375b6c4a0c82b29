// Memory of the in-memory histories on a full frame. The trend history is filled as the poll
// cycle fills it: one sample per card per round (a round of the full frame is 217 ticks), a
// supply adding its voltage, current and power and the frame's overall power, the two fan
// controllers their temperatures, for 24 hours at 75 ms (serial) and 200 ms (Telnet) ticks.
// The event history is filled to its cap of 100 000 entries. "bytes" is the history's own
// count, "heap" what the allocator handed out for it.

#include "common/Clock.h"
#include "monitor/clsEventRecorder.h"
#include "monitor/clsTrendHistory.h"
#include "support/Fakes.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace tessivar {
namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

// The card a tick of the full frame's round polls: its tree category and number, or 0.
std::pair<std::int16_t, std::int16_t> polledAt(int tick) {
    // inputs, outputs, matrices: 64 cards and an empty tick each; supplies 16 and one empty.
    const std::pair<std::int16_t, int> steps[] = {{2, 64}, {1, 64}, {3, 64}, {4, 16}};
    for (const auto& [category, cards] : steps) {
        if (tick < cards)
            return {category, static_cast<std::int16_t>(tick + 1)};
        if (tick == cards)
            return {0, 0}; // the tick that moves on to the next step
        tick -= cards + 1;
    }
    return {tick == 3 ? std::int16_t{5} : std::int16_t{0}, 0}; // step 7: the fan controllers
}

void fillDay(clsTrendHistory& history, std::int64_t tickMs) {
    int tick = 0;
    for (std::int64_t t = 0; t <= kDayMs; t += tickMs, tick = (tick + 1) % 217) {
        const auto [category, card] = polledAt(tick);
        const auto wobble = static_cast<float>(std::sin(static_cast<double>(t) / 600000.0));
        if (category == 5) {
            history.sample({5, 18, TrendQuantity::Temperature}, t, 35 + wobble);
            history.sample({5, 19, TrendQuantity::Temperature}, t, 36 + wobble);
            continue;
        }
        if (category == 0)
            continue;
        history.sample({category, card, TrendQuantity::Temperature}, t, 40 + wobble);
        if (category != 4)
            continue;
        history.sample({4, card, TrendQuantity::Voltage}, t, 28 + wobble / 10);
        history.sample({4, card, TrendQuantity::Current}, t, 60 + wobble);
        history.sample({4, card, TrendQuantity::Power}, t, 1680 + 28 * wobble);
        history.sample({0, 0, TrendQuantity::Power}, t, 26880 + 400 * wobble);
    }
}

void BM_TrendHistoryDay(benchmark::State& state) {
    const std::int64_t tickMs = state.range(0);
    std::size_t bytes = 0;
    std::size_t heap = 0;
    std::size_t series = 0;
    for (auto _ : state) {
        testing::FakeClock clock;
        const std::size_t before = heapInUse();
        auto history = std::make_unique<clsTrendHistory>(clock);
        fillDay(*history, tickMs);
        heap = heapInUse() - before;
        bytes = history->memoryBytes();
        series = history->seriesCount();
        benchmark::DoNotOptimize(history);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["heap"] = static_cast<double>(heap);
    state.counters["series"] = static_cast<double>(series);
}
BENCHMARK(BM_TrendHistoryDay)->Arg(75)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_EventHistoryFull(benchmark::State& state) {
    std::size_t heap = 0;
    for (auto _ : state) {
        testing::FakeClock clock;
        const std::size_t before = heapInUse();
        auto events = std::make_unique<clsEventRecorder>(clock);
        for (int i = 0; i < 100000; ++i) {
            const auto card = static_cast<std::int16_t>(i % 64 + 1);
            events->pollEvent({i % 2 ? PollEvent::Kind::CardOnline : PollEvent::Kind::CardOffline,
                               1,
                               card,
                               "OUTPUT " + std::to_string(card) +
                                   (i % 2 ? " has gone ONLINE." : " has gone OFFLINE."),
                               0,
                               {}});
        }
        heap = heapInUse() - before;
        benchmark::DoNotOptimize(events);
    }
    state.counters["heap"] = static_cast<double>(heap);
}
BENCHMARK(BM_EventHistoryFull)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessivar

BENCHMARK_MAIN();
