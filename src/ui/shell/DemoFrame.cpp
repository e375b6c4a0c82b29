/*
 * Starts the simulator with port 0 for both Telnet and control, so the system picks each, and
 * returns the endpoints it reports.
 */
#include "ui/shell/DemoFrame.h"

namespace tessivar::ui {

sim::SimulatorEndpoints startDemoFrame(sim::FrameSimulator& simulator) {
    sim::SimulatorOptions options;
    options.telnetPort = 0;
    options.controlPort = 0;
    return simulator.start(options);
}

} // namespace tessivar::ui
