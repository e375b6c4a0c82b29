// What the event history and the trend history cost the poll cycle: one tick on a full frame
// (64 input, output, matrix and output option cards, 19 power records, two fan controllers)
// over a scripted link, with and without the two observers, on a quiet frame and in a storm
// where every output card drops out and comes back each round (an event and, in the default
// box mode, a box per output poll).
//
// Wall time per tick is noisy next to a link round trip; the exact figure is the number of
// instructions inside the tick, which callgrind counts (one command line):
//   valgrind --tool=callgrind --toggle-collect='tessivar::clsPollCycle::tick()'
//       build/release/bench/tessivar_poll_observers_bench --benchmark_filter='observed:0/storm:0'
// and again with observed:1; every variant runs the same 21 700 ticks (100 rounds).

#include "monitor/MonitorRig.h"
#include "monitor/clsEventRecorder.h"
#include "monitor/clsTrendHistory.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace tessivar {
namespace {

constexpr int kOutputs = 64;
constexpr int kTicksPerRound = 217;
constexpr int kRounds = 100;

struct PollRig {
    explicit PollRig(bool observed) {
        rig.channel.replies["NF"] = "NF\r\nFan Controllers: 2\r\n>";
        rig.start({64, kOutputs, 64, 19, 64});
        if (observed) {
            rig.cycle.addObserver(&events);
            rig.cycle.addObserver(&trends);
        }
        rig.runToRoundEnd();
    }
    void flipOutputs() {
        silent = !silent;
        for (int n = 1; n <= kOutputs; ++n) {
            if (silent)
                rig.silence("OUTPUT", n);
            else
                rig.answer("OUTPUT", n);
        }
    }

    testing::MonitorRig rig;
    clsEventRecorder events{rig.clock};
    clsTrendHistory trends{rig.clock, &rig.inventory};
    bool silent = false;
};

void BM_PollTick(benchmark::State& state) {
    PollRig r(state.range(0) != 0);
    const bool storm = state.range(1) != 0;
    for (auto _ : state) {
        r.rig.cycle.tick();
        r.rig.clock.advance(std::chrono::milliseconds(75));
        if (storm && r.rig.cycle.pollStep() == 8)
            r.flipOutputs();
    }
    state.counters["events"] = static_cast<double>(r.events.size());
    state.counters["series"] = static_cast<double>(r.trends.seriesCount());
}
BENCHMARK(BM_PollTick)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"observed", "storm"})
    ->Iterations(kTicksPerRound* kRounds)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessivar

BENCHMARK_MAIN();
