#pragma once

#include "sim/FrameSimulator.h"

namespace tessivar::ui {

// Starts the simulated frame's Telnet listener on a free loopback port (the system's choice,
// often above 32767: the console reaches every TCP port) and a control port for fault
// drills. Throws std::runtime_error when no port can be had.
sim::SimulatorEndpoints startDemoFrame(sim::FrameSimulator& simulator);

} // namespace tessivar::ui
