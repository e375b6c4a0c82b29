#pragma once
// The card inventory of the full frame (sim/frames/full.json: 64 cards in each of the input,
// output and matrix categories, 19 power records), read from the simulator answering in this
// thread without a link in between, for benchmarks of what windows do with it. A window's
// calls to the frame run at once on the caller's thread, as in the core's tests.

#include "commands/clsControllerCommands.h"
#include "link/CommandChannel.h"
#include "monitor/FrameCalls.h"
#include "monitor/MonitorPorts.h"
#include "monitor/clsCardInventory.h"
#include "sim/FrameSimulator.h"
#include "support/Fakes.h"
#include "support/FramePaths.h"

#include <string>

namespace tessivar::bench {

class SimulatorChannel : public ICommandChannel {
public:
    explicit SimulatorChannel(sim::FrameSimulator& sim) : sim_(sim) {}
    void turnOffVerbose() override {}
    void turnOnVerbose() override {}

protected:
    std::string sendCommand(const std::string& command, float& timeout) override {
        if (timeout <= 0)
            timeout = 5.0F;
        return sim_.handleCommand(command);
    }

private:
    sim::FrameSimulator& sim_;
};

class IdleTimer : public IPollTimer {
public:
    void setInterval(int) override {}
    void start(int) override {}
    void stop() override {}
    bool isActive() const override { return false; }
};

struct FullFrame {
    FullFrame() { inventory.InitCardArrays(); }
    sim::FrameSimulator sim = sim::FrameSimulator::fromFile(testing::framePath("full.json"));
    SimulatorChannel channel{sim};
    clsControllerCommands commands{channel};
    IdleTimer timer;
    clsCardInventory inventory{channel, commands, timer};
    testing::FakePrompt prompt;
    DirectFrameCalls calls{commands, inventory, channel};
};

} // namespace tessivar::bench
