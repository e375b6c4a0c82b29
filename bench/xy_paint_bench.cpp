// What one repaint of the "XY Crosspoints" view costs on the full frame (sim/frames/full.json:
// 1024 inputs × 1024 outputs), with the routes read from the simulator, every input and
// output named, 64 outputs protected and 64 routes pending: the view, its two headers and
// the grid, rendered off screen at the size of a maximised window (1400 × 900).
//
//   BM_XYPaint/CELL      a full repaint at CELL pixels per crosspoint (4 = the smallest zoom,
//                        the most crosspoints on screen; 40 = the largest)
//   BM_XYPaintCells/CELL the grid of crosspoints alone, without the headers
//   BM_XYScrollPage/CELL one page of scrolling down (wrapping at the end) and its repaint
//   BM_XYZoomStep        one zoom step in or out around the centre and its repaint
//
// A repaint well under a frame (16 ms) keeps scrolling and zooming smooth.

#include "FullFrame.h"
#include "WidgetApp.h"
#include "common/SettingsStore.h"
#include "switching/RoutingState.h"
#include "switching/SwitchGrid.h"
#include "switching/frmXYCrosspoints.h"
#include "ui/switching/CrosspointView.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace tessivar {
namespace {

class NoWaitHost : public ISwitchPanelHost {
public:
    void statusProgress(int, int) override {}
    void runLater(int, std::function<void()> then) override { then(); }
};

struct FullFrameView {
    FullFrameView() {
        bench::ensureWidgetApplication();
        routing.setFrame("bench");
        NameTable inputs;
        NameTable outputs;
        for (std::int16_t n = 1; n <= 1024; ++n) {
            inputs[n] = "SOURCE " + std::to_string(n) + " STUDIO B";
            outputs[n] = "DEST " + std::to_string(n) + " MON WALL";
        }
        routing.names().replaceAll(PortKind::Input, inputs);
        routing.names().replaceAll(PortKind::Output, outputs);
        std::vector<std::int16_t> guarded;
        for (std::int16_t n = 8; n <= 1024; n += 16)
            guarded.push_back(n);
        routing.protection().setProtected(guarded, true);

        core.open(matrixRangeOf(frame.inventory));
        core.getStatus();
        for (int row = 3; row <= 1024; row += 16)
            core.routing().grid().setText(kColScratch, row, std::to_string(1025 - row));
        view = std::make_unique<ui::CrosspointView>(core);
        view->resize(1400, 900);
        view->relayout();
    }

    bench::FullFrame frame;
    MemorySettingsStore store;
    FrameRouting routing{store};
    NoWaitHost host;
    frmXYCrosspoints core{{frame.calls, frame.prompt, host, routing}};
    std::unique_ptr<ui::CrosspointView> view;
    QImage image{1400, 900, QImage::Format_ARGB32_Premultiplied};
};

FullFrameView& fullFrame() {
    static FullFrameView frame;
    return frame;
}

void render(FullFrameView& f) {
    f.view->render(&f.image);
}

void BM_XYPaint(benchmark::State& state) {
    FullFrameView& f = fullFrame();
    f.view->setCellSize(static_cast<int>(state.range(0)));
    f.view->verticalScrollBar()->setValue(0);
    for (auto _ : state)
        render(f);
    state.SetLabel(std::to_string(f.view->cellSize()) + " px per crosspoint");
}
BENCHMARK(BM_XYPaint)->Arg(4)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// The crosspoints alone, without the headers' labels.
void BM_XYPaintCells(benchmark::State& state) {
    FullFrameView& f = fullFrame();
    f.view->setCellSize(static_cast<int>(state.range(0)));
    f.view->verticalScrollBar()->setValue(0);
    for (auto _ : state)
        f.view->viewport()->render(&f.image);
}
BENCHMARK(BM_XYPaintCells)->Arg(4)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_XYScrollPage(benchmark::State& state) {
    FullFrameView& f = fullFrame();
    f.view->setCellSize(static_cast<int>(state.range(0)));
    QScrollBar* bar = f.view->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        render(f);
    }
}
BENCHMARK(BM_XYScrollPage)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_XYZoomStep(benchmark::State& state) {
    FullFrameView& f = fullFrame();
    f.view->setCellSize(10);
    bool in = true;
    for (auto _ : state) {
        if (in)
            f.view->zoomIn();
        else
            f.view->zoomOut();
        in = !in;
        render(f);
    }
}
BENCHMARK(BM_XYZoomStep)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessivar

BENCHMARK_MAIN();
