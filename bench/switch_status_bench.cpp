// Get Status of the switch panel over every output of the full frame (sim/frames/full.json,
// 1024 outputs) on loopback Telnet, run as the panel runs it: one call whose work sends one
// "SS" command per output (a second one when no route comes back), asks whether to go on
// between outputs and reports each route, which the panel writes into its grid.
// Reported:
//   total_s        the whole refresh
//   wire_s         time spent inside the command channel (command written until the reply's
//                  prompt was read), wire_percent its share of total_s
//   sim_span_s     first to last "SS" as the simulator logged their arrival
//   sim_gap_ms     mean spacing of those arrivals: one output's cycle seen from the frame
// BM_StatusCommandsOnlyTelnet sends the same commands back to back, without the panel and
// its reports: its sim_gap_ms is the link's own round trip, the floor of the panel's.

#include "commands/clsControllerCommands.h"
#include "common/Clock.h"
#include "common/TimeFormatter.h"
#include "link/clsConnectionData.h"
#include "link/frmDebug.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"
#include "platform/QtSerialPort.h"
#include "platform/QtTelnetClient.h"
#include "platform/QtTestApp.h"
#include "sim/FrameSimulator.h"
#include "support/Fakes.h"
#include "support/FramePaths.h"
#include "switching/frmSwitch.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace tessivar {
namespace {

using Seconds = std::chrono::duration<double>;

// The channel with a stopwatch around every command.
class TimedChannel : public ICommandChannel {
public:
    explicit TimedChannel(ICommandChannel& inner) : inner_(inner) {}
    void turnOffVerbose() override { inner_.turnOffVerbose(); }
    void turnOnVerbose() override { inner_.turnOnVerbose(); }
    double seconds = 0;

protected:
    std::string sendCommand(const std::string& command, float& timeout) override {
        const auto began = std::chrono::steady_clock::now();
        std::string reply = inner_.SendDEBUGCmd(command, timeout);
        seconds += Seconds(std::chrono::steady_clock::now() - began).count();
        return reply;
    }

private:
    ICommandChannel& inner_;
};

// The panel's progress box, as cheap as it can be: what is measured is the read.
class CountingHost : public ISwitchPanelHost {
public:
    void statusProgress(int, int) override { ++reports; }
    void runLater(int, std::function<void()> then) override { then(); }
    int reports = 0;
};

// The full frame's simulator and a console link to it over loopback Telnet.
struct FullFrameLink {
    FullFrameLink()
        : simulator(sim::FrameSimulator::fromFile(testing::framePath("full.json"))),
          link(std::make_unique<QtSerialPort>(store), std::make_unique<QtTelnetClient>(), prompt,
               clock, files) {
        testing::ensureQtApplication();
        sim::SimulatorOptions options;
        options.telnetPort = 0;
        options.freePortBelow = 32000; // the console's port field is 16-bit signed
        const auto endpoints = simulator.start(options);
        store.write("Parms", "ConnectType", "Telnet");
        store.write("Parms", "TelnetAddress", "127.0.0.1");
        store.write("Parms", "TelnetPort", std::to_string(endpoints.telnetPort));
        open = link.openConnection(std::make_shared<clsConnectionData>(store));
        if (open)
            link.turnOffVerbose();
    }
    // Reports how the simulator saw the "SS" commands arrive.
    void countArrivals(benchmark::State& state) const {
        std::vector<double> arrivals;
        for (const auto& logged : simulator.commandLog())
            if (logged.command.rfind("SS ", 0) == 0)
                arrivals.push_back(logged.seconds);
        const double span = arrivals.size() > 1 ? arrivals.back() - arrivals.front() : 0;
        state.counters["commands"] = static_cast<double>(arrivals.size());
        state.counters["sim_span_s"] = span;
        state.counters["sim_gap_ms"] =
            arrivals.size() > 1 ? 1000.0 * span / static_cast<double>(arrivals.size() - 1) : 0;
    }

    sim::FrameSimulator simulator;
    MemorySettingsStore store;
    testing::FakePrompt prompt;
    testing::MemoryFileSystem files;
    SystemClock clock;
    FixedTimeFormatter formatter;
    frmDebug link;
    bool open = false;
};

void BM_GetStatusFullFrameTelnet(benchmark::State& state) {
    FullFrameLink frame;
    if (!frame.open) {
        state.SkipWithError("Telnet login failed");
        return;
    }
    TimedChannel channel(frame.link);
    clsControllerCommands commands(channel);
    clsCardInventory inventory; // Get Status reads no card record
    // The work and its reports on this thread, one after the other, as the engine's thread
    // and the window's would run them on a machine with nothing else to do.
    DirectFrameCalls calls(commands, inventory, channel);
    CountingHost host;
    frmSwitch panel({calls, frame.prompt, frame.files, frame.clock, frame.formatter, host});
    // 64 input and 64 output cards of 16.
    panel.open({1, 1024, 1, 1024});

    double total = 0;
    for (auto _ : state) {
        frame.simulator.clearCommandLog();
        channel.seconds = 0;
        const auto began = std::chrono::steady_clock::now();
        panel.cmdGetStatus();
        total += Seconds(std::chrono::steady_clock::now() - began).count();
    }
    const double each = total / static_cast<double>(state.iterations());
    state.counters["total_s"] = each;
    state.counters["wire_s"] = channel.seconds;
    state.counters["wire_percent"] = each > 0 ? 100.0 * channel.seconds / each : 0;
    frame.countArrivals(state);
    if (panel.grdStatus().text(kColStatus, 1024) == kNoRoute)
        state.SkipWithError("the last output was not read");
}

void BM_StatusCommandsOnlyTelnet(benchmark::State& state) {
    FullFrameLink frame;
    if (!frame.open) {
        state.SkipWithError("Telnet login failed");
        return;
    }
    clsControllerCommands commands(frame.link);
    for (auto _ : state) {
        frame.simulator.clearCommandLog();
        for (std::int16_t output = 1; output <= 1024; ++output)
            benchmark::DoNotOptimize(commands.getStatus(output, false));
    }
    frame.countArrivals(state);
}

BENCHMARK(BM_GetStatusFullFrameTelnet)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_StatusCommandsOnlyTelnet)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace tessivar

BENCHMARK_MAIN();
