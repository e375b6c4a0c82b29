#pragma once
// Several simulated frames in this process, served by one I/O thread, each with its own
// Telnet and control port: the rig of the tests and benchmarks that watch more than one frame.

#include "sim/FrameSimulator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessivar::testing {

class SimulatedFrames {
public:
    // One frame per description (JSON text), numbered from 1 in that order; each gets a free
    // Telnet port and a free control port unless `shared` says otherwise. The frames run
    // until the rig goes or stop() is called.
    explicit SimulatedFrames(const std::vector<std::string>& descriptions,
                             sim::SimulatorOptions shared = {}) {
        if (!shared.telnetPort && !shared.serial) {
            shared.telnetPort = 0;
        }
        if (!shared.controlPort) {
            shared.controlPort = 0;
        }
        frames_.reserve(descriptions.size());
        for (const std::string& json : descriptions) {
            frames_.push_back(sim::FrameSimulator::fromJson(json));
        }
        for (std::size_t k = 0; k < frames_.size(); ++k) {
            sim::SimulatorOptions options = shared;
            options.name = std::to_string(k + 1);
            ends_.push_back(frames_[k].start(options, *thread_));
        }
    }

    // `count` frames of one description.
    static SimulatedFrames copies(const std::string& json, std::size_t count,
                                  sim::SimulatorOptions shared = {}) {
        return SimulatedFrames(std::vector<std::string>(count, json), std::move(shared));
    }

    SimulatedFrames(SimulatedFrames&&) noexcept = default;
    ~SimulatedFrames() { stop(); }

    std::size_t size() const { return frames_.size(); }
    // By index from 0 (frame number - 1).
    sim::FrameSimulator& frame(std::size_t index) { return frames_.at(index); }
    const sim::SimulatorEndpoints& ports(std::size_t index) const { return ends_.at(index); }
    std::uint16_t telnetPort(std::size_t index) const { return ports(index).telnetPort; }
    std::uint16_t controlPort(std::size_t index) const { return ports(index).controlPort; }
    // A drill line for one frame, as its control port takes it.
    std::string control(std::size_t index, const std::string& line) {
        return frame(index).control(line);
    }
    // How many frames the I/O thread serves now.
    std::size_t serving() const { return thread_->serving(); }

    void stop() {
        for (auto& frame : frames_) {
            frame.stop();
        }
    }

private:
    // Held by pointer so that the rig can move while its frames run.
    std::unique_ptr<sim::SimulatorThread> thread_ = std::make_unique<sim::SimulatorThread>();
    std::vector<sim::FrameSimulator> frames_;
    std::vector<sim::SimulatorEndpoints> ends_;
};

} // namespace tessivar::testing
