// What one refresh of each summary window costs on a full frame (64 cards in each of the
// input, output and matrix categories, 19 power records), with the card records decoded from
// the simulator's own replies to sim/frames/full.json. A summary refreshes on every tick of
// its timer (75 ms on a serial link), so a refresh must take a small part of that.
//
// Each window is measured twice: "open" builds the window and fills every cell (the heaviest
// refresh, when every cell changes), "tick" is a timer tick on a frame that did not change.
// The *_view variants also attach the grid widget, shown off screen, and render it.

#include "FullFrame.h"
#include "WidgetApp.h"
#include "ui/controls/SpreadGrid.h"
#include "views/frmCommSummary.h"
#include "views/frmPowerSummary.h"
#include "views/frmSummary.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tessivar {
namespace {

using bench::FullFrame;

FullFrame& fullFrame() {
    static FullFrame frame;
    return frame;
}

const char* const kTreeKeys[] = {"Input", "Output", "Matrix"};

void BM_Summary_open(benchmark::State& state) {
    FullFrame& f = fullFrame();
    for (auto _ : state) {
        frmSummary summary(f.inventory, kTreeKeys[state.range(0)], nullptr);
        summary.refresh();
        benchmark::DoNotOptimize(summary.fpSpreadSum().text(6, 64));
    }
    state.SetLabel(kTreeKeys[state.range(0)]);
}
BENCHMARK(BM_Summary_open)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_Summary_tick(benchmark::State& state) {
    FullFrame& f = fullFrame();
    frmSummary summary(f.inventory, kTreeKeys[state.range(0)], nullptr);
    summary.refresh();
    for (auto _ : state)
        summary.refresh();
    state.SetLabel(kTreeKeys[state.range(0)]);
}
BENCHMARK(BM_Summary_tick)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_PowerSummary_open(benchmark::State& state) {
    FullFrame& f = fullFrame();
    for (auto _ : state) {
        frmPowerSummary summary(f.inventory, nullptr);
        summary.refresh();
        benchmark::DoNotOptimize(summary.lblOverallPower());
    }
}
BENCHMARK(BM_PowerSummary_open)->Unit(benchmark::kMicrosecond);

void BM_PowerSummary_tick(benchmark::State& state) {
    FullFrame& f = fullFrame();
    frmPowerSummary summary(f.inventory, nullptr);
    summary.refresh();
    for (auto _ : state)
        summary.refresh();
}
BENCHMARK(BM_PowerSummary_tick)->Unit(benchmark::kMicrosecond);

// Opening fills all four bands.
void BM_CommSummary_open(benchmark::State& state) {
    FullFrame& f = fullFrame();
    for (auto _ : state) {
        frmCommSummary summary(f.inventory, f.calls);
        summary.load();
        benchmark::DoNotOptimize(summary.led(3));
    }
}
BENCHMARK(BM_CommSummary_open)->Unit(benchmark::kMicrosecond);

// A tick refreshes one band; four ticks make a round.
void BM_CommSummary_tick(benchmark::State& state) {
    FullFrame& f = fullFrame();
    frmCommSummary summary(f.inventory, f.calls);
    summary.load();
    for (auto _ : state)
        summary.tick();
}
BENCHMARK(BM_CommSummary_tick)->Unit(benchmark::kMicrosecond);

// The inputs summary as the operator sees it: the grid widget attached and rendered after the
// refresh.
void BM_Summary_open_view(benchmark::State& state) {
    bench::ensureWidgetApplication();
    FullFrame& f = fullFrame();
    for (auto _ : state) {
        frmSummary summary(f.inventory, "Input", nullptr);
        ui::SpreadGridView view(summary.fpSpreadSum());
        view.resize(640, 520);
        view.show();
        summary.refresh();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_Summary_open_view)->Unit(benchmark::kMillisecond);

void BM_Summary_tick_view(benchmark::State& state) {
    bench::ensureWidgetApplication();
    FullFrame& f = fullFrame();
    frmSummary summary(f.inventory, "Input", nullptr);
    ui::SpreadGridView view(summary.fpSpreadSum());
    view.resize(640, 520);
    view.show();
    summary.refresh();
    for (auto _ : state) {
        summary.refresh();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_Summary_tick_view)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessivar

BENCHMARK_MAIN();
