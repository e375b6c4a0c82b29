// What a scrape of a facility's monitor costs to write: the exposition of 1 and 64 full frames
// (sim/frames/full.json, every card answering), written family by family in pieces as the
// endpoint streams it. The frames' states are snapshots, as a scrape reads them; each frame has
// a name of its own and its cards' last-seen times have fractions, as a live frame's have.
//
// bench/run's facility row times the whole request against live frames (a scrape of 64 frames
// within 50 ms); this shows how much of it is writing the text, with nothing else running.

#include "FullFrame.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/FrameMetrics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace tessivar {
namespace {

using bench::FullFrame;

// The frames as a monitor holds them after a while: each frame's engine takes a snapshot
// after every card it polls, among the other frames' engines doing the same.
std::vector<std::shared_ptr<const FrameMetrics>> facility(int frames) {
    static FullFrame full;
    const clsCardInventory::Image image = full.inventory.image();
    std::vector<const clsQuorvelBoard*> cards;
    for (const auto* list :
         {&image.inputs, &image.outputs, &image.matrices, &image.power, &image.outputOptions})
        for (const auto& record : *list)
            if (record)
                cards.push_back(record.get());
    std::vector<double> clocks(static_cast<std::size_t>(frames));
    std::vector<FrameMetrics> live;
    std::vector<std::shared_ptr<const FrameMetrics>> out;
    for (int f = 0; f < frames; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d", f + 1);
        double& now = clocks[static_cast<std::size_t>(f)];
        now = 1.8e9 + f;
        live.emplace_back(name, [&now] { return now += 0.0137; });
        FrameMetrics& metrics = live.back();
        metrics.link({LinkState::Connected, {}, {}, 0});
        LinkStats stats;
        stats.commands = 123456;
        stats.buckets = {100000, 20000, 3000, 400, 50, 6, 0, 0, 0};
        stats.seconds = 95.25;
        metrics.linkStats(stats);
        PollEvent state;
        state.kind = PollEvent::Kind::ControllerState;
        state.raw = "Controller: ACTIVE";
        metrics.event(state);
        metrics.inventory(image);
        out.push_back(metrics.snapshot());
    }
    for (int round = 0; round < 2; ++round)
        for (const clsQuorvelBoard* card : cards)
            for (std::size_t f = 0; f < live.size(); ++f) {
                live[f].card(*card, 0, card->boardIndex());
                out[f] = live[f].snapshot();
            }
    for (std::size_t f = 0; f < live.size(); ++f) {
        live[f].roundCompleted(9.5);
        out[f] = live[f].snapshot();
    }
    return out;
}

void BM_Exposition(benchmark::State& state) {
    const auto frames = facility(static_cast<int>(state.range(0)));
    ExpositionWriter piece;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (std::size_t family = 0; family < FrameMetrics::familyCount(); ++family)
            for (std::size_t f = 0; f < frames.size(); ++f) {
                piece.clear();
                if (f == 0)
                    FrameMetrics::writeFamilyHead(family, piece);
                frames[f]->writeFamily(family, piece);
                bytes += piece.text().size();
                benchmark::DoNotOptimize(piece.text().data());
            }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Exposition)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessivar

BENCHMARK_MAIN();
