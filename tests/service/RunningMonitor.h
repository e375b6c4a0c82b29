#pragma once
// The headless monitor as its program runs it, against a simulated frame over Telnet on
// loopback, with the poll timer stopped so tests drive the ticks. What it published is read
// back as the HTTP threads read it.

#include "common/Clock.h"
#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "platform/QtTestApp.h"
#include "service/FrameMonitor.h"
#include "service/MonitorOptions.h"
#include "service/PublishedState.h"
#include "sim/FrameSimulator.h"
#include "support/Fakes.h"
#include "support/FramePaths.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tessivar::testing {

class RunningMonitor {
    // First made, last gone: the monitor ends against a live frame.
    sim::FrameSimulator sim_;

public:
    using Retry = std::function<std::chrono::milliseconds(int attempt, bool refused)>;

    // memoryFolder: where the engine remembers the slots that have held a card (in files);
    // empty for this run only.
    explicit RunningMonitor(const std::string& frameFile = "small.json", Retry retry = {},
                            std::string memoryFolder = {})
        : sim_(sim::FrameSimulator::fromFile(framePath(frameFile))), retry_(std::move(retry)),
          memoryFolder_(std::move(memoryFolder)) {
        ensureQtApplication();
        makeMonitor();
    }

    // Starts the simulator and connects to it; true once the frame is read.
    bool start() {
        connectTo(startFrame());
        return waitConnected();
    }
    // The monitor program stops and starts again on the same frame, files and settings.
    bool restartMonitor() {
        monitor->shutdown(std::chrono::milliseconds(1000));
        monitor.reset();
        makeMonitor();
        connectTo(telnetPort_);
        return waitConnected();
    }
    // Starts connecting to a Telnet port on loopback; returns at once.
    void connectTo(std::uint16_t telnetPort) {
        telnetPort_ = telnetPort;
        const ConnectTarget target = loopbackTarget(telnetPort);
        monitor->engine().start();
        monitor->engine().setAutomaticPolling(false);
        // As the program does: the log files its settings name.
        if (const auto logging = service::loggingChoice(store))
            monitor->engine().setLogging(*logging);
        monitor->start(service::connectFields(store, target));
    }
    std::uint16_t startFrame(std::uint16_t telnetPort = 0, const std::string& accessCode = {}) {
        sim::SimulatorOptions options;
        options.telnetPort = telnetPort;
        options.accessCode = accessCode;
        return sim_.start(options).telnetPort;
    }
    bool waitConnected() {
        const bool connected = QTest::qWaitFor([this] { return monitor->isConnected(); }, 30000);
        sync();
        return connected;
    }

    // Waits until the engine has done everything asked of it so far and what it told has
    // been taken in and published.
    void sync() {
        bool idle = false;
        monitor->engine().whenIdle([&idle] { idle = true; });
        EXPECT_TRUE(QTest::qWaitFor([&idle] { return idle; }, 60000))
            << "the frame engine did not come back";
        monitor->view().publishNow();
    }
    void tick() {
        monitor->engine().pollOnce();
        sync();
    }
    template <typename Condition> bool tickUntil(Condition condition) {
        for (int round = 0; round < 200; ++round) {
            if (condition())
                return true;
            tick();
        }
        return condition();
    }

    // The value of one series of the published exposition, "absent" when it is not there.
    std::string series(const std::string& name) const {
        std::istringstream lines(published.metrics());
        for (std::string line; std::getline(lines, line);)
            if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
                line[name.size()] == ' ')
                return line.substr(name.size() + 1);
        return "absent";
    }
    std::string cardSeries(const std::string& family, const std::string& kind, int card) const {
        return series(family + "{frame=\"studio A\",kind=\"" + kind + "\",card=\"" +
                      std::to_string(card) + "\"}");
    }
    // The frame's link as the endpoint tells it.
    LinkStatus link() const { return published.link("studio A").value_or(LinkStatus{}); }
    std::vector<service::MonitorEvent> events() const {
        return published.eventsAfter(0, 100000).events;
    }
    bool hasLog(service::LogLevel level, const std::string& part) const {
        for (const auto& [l, text] : logs)
            if (l == level && text.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::string drill(const std::string& line) { return sim_.control(line); }
    std::vector<sim::LoggedCommand> commandLog() const { return sim_.commandLog(); }
    void stopSimulator() { sim_.stop(); }

    MemorySettingsStore store;
    MemoryFileSystem files;
    SystemClock clock;
    FixedTimeFormatter formatter;
    service::PublishedState published;
    std::vector<std::pair<service::LogLevel, std::string>> logs;
    // What the service manager was told, in order.
    std::mutex notesMutex;
    std::vector<std::string> notes;
    std::vector<std::string> notesSoFar() {
        std::lock_guard lock(notesMutex);
        return notes;
    }
    std::unique_ptr<service::FrameMonitor> monitor;

private:
    void makeMonitor() {
        monitor = std::make_unique<service::FrameMonitor>(
            service::FrameMonitor::Services{
                engine::FrameEngine::Services{
                    store, files, clock, formatter, {}, {}, memoryFolder_},
                [this](service::LogLevel level, const std::string& text) {
                    logs.push_back({level, text});
                },
                retry_,
                [this](const std::string& text) {
                    std::lock_guard lock(notesMutex);
                    notes.push_back(text);
                }},
            "studio A", published);
    }

    Retry retry_;
    std::string memoryFolder_;
    std::uint16_t telnetPort_ = 0;
};

} // namespace tessivar::testing
