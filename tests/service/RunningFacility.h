#pragma once
// The headless monitor watching several simulated frames at once, as its program runs them:
// one Facility, one published state, the frames served by one simulator thread over Telnet on
// loopback. Frames are named "a", "b", "c" ... after their simulators' order. The poll timers
// run by themselves unless a test steps them.

#include "common/Clock.h"
#include "common/FileSystem.h"
#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "platform/QtTestApp.h"
#include "service/Facility.h"
#include "service/FrameSources.h"
#include "service/PublishedState.h"
#include "support/Fakes.h"
#include "support/FramePaths.h"
#include "support/SimulatedFrames.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tessivar::testing {

class RunningFacility {
    // First made, last gone: the monitor ends against live frames.
    SimulatedFrames sims_;

public:
    struct Options {
        bool automaticPolling = true;
        // Where the engines remember the slots that have held a card; empty: in memory.
        std::string memoryFolder;
        std::function<std::chrono::milliseconds(int, bool)> retryDelay;
    };

    // Poll steps as the test takes them; the engines remember cards in memoryFolder.
    static Options stepped(std::string memoryFolder = {}) {
        Options o;
        o.automaticPolling = false;
        o.memoryFolder = std::move(memoryFolder);
        return o;
    }
    static Options retrying(bool automaticPolling,
                            std::function<std::chrono::milliseconds(int, bool)> delay) {
        Options o;
        o.automaticPolling = automaticPolling;
        o.retryDelay = std::move(delay);
        return o;
    }

    RunningFacility(const std::vector<std::string>& descriptions, Options options)
        : sims_(load(descriptions)), options_(std::move(options)) {
        ensureQtApplication();
        facility = std::make_unique<service::Facility>(
            service::Facility::Services{
                clock,
                formatter,
                options_.memoryFolder,
                // The memory of cards is kept on the disk when a folder is named for it.
                [folder = options_.memoryFolder](
                    const service::FrameDefinition&) -> std::unique_ptr<IFileSystem> {
                    if (folder.empty())
                        return std::make_unique<MemoryFileSystem>();
                    return std::make_unique<StdFileSystem>(folder);
                },
                [this](service::LogLevel, const std::string& text) {
                    std::lock_guard lock(mutex_);
                    logs.push_back(text);
                },
                options_.retryDelay,
                [this](const std::string& text) {
                    std::lock_guard lock(mutex_);
                    notes.push_back(text);
                },
                options_.automaticPolling,
                {}},
            published);
    }

    // The monitor ends first, telling its end to the notes and logs kept here.
    ~RunningFacility() { facility.reset(); }
    RunningFacility(const RunningFacility&) = delete;
    RunningFacility& operator=(const RunningFacility&) = delete;

    static std::string nameOf(std::size_t index) { return std::string(1, char('a' + index)); }

    // The frame of simulator index, named after it, reached over Telnet on loopback.
    service::FrameDefinition frame(std::size_t index) const {
        return telnetFrame(nameOf(index), sims_.telnetPort(index));
    }
    static service::FrameDefinition telnetFrame(const std::string& name, std::uint16_t port) {
        service::FrameDefinition f;
        f.name = name;
        f.source = "--connect " + name;
        f.settings = std::make_shared<MemorySettingsStore>();
        f.link = loopbackTarget(port);
        return f;
    }
    std::vector<service::FrameDefinition> frames(const std::vector<std::size_t>& indexes) const {
        std::vector<service::FrameDefinition> out;
        for (std::size_t i : indexes)
            out.push_back(frame(i));
        return out;
    }

    // Starts watching the frames; true once every one of them has been read.
    bool start(const std::vector<service::FrameDefinition>& watched) {
        facility->start(watched);
        for (const auto& f : watched)
            if (!waitRead(f.name))
                return false;
        return true;
    }
    bool waitRead(const std::string& name) {
        const bool read = QTest::qWaitFor(
            [&] {
                const auto* m = facility->frame(name);
                return m && m->isConnected();
            },
            30000);
        if (read)
            sync(name);
        return read;
    }

    service::FrameMonitor& monitor(const std::string& name) {
        service::FrameMonitor* m = facility->frame(name);
        if (!m)
            throw std::runtime_error("no frame " + name);
        return *m;
    }
    // Waits until the frame's engine has done everything asked so far and what it told has
    // been published.
    void sync(const std::string& name) {
        bool idle = false;
        monitor(name).engine().whenIdle([&idle] { idle = true; });
        EXPECT_TRUE(QTest::qWaitFor([&idle] { return idle; }, 60000))
            << "the engine of " << name << " did not come back";
        monitor(name).view().publishNow();
    }
    void tick(const std::string& name) {
        monitor(name).engine().pollOnce();
        sync(name);
    }
    // A round of every frame named, a step each, until the condition holds.
    template <typename Condition>
    bool tickUntil(const std::vector<std::string>& names, Condition condition) {
        for (int round = 0; round < 300; ++round) {
            if (condition())
                return true;
            for (const auto& n : names)
                tick(n);
        }
        return condition();
    }

    // The value of one series as a scrape reads it, "absent" when it is not there.
    std::string series(const std::string& name) const {
        std::istringstream lines(published.metrics());
        for (std::string line; std::getline(lines, line);)
            if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
                line[name.size()] == ' ')
                return line.substr(name.size() + 1);
        return "absent";
    }
    std::string cardSeries(const std::string& family, const std::string& frameName,
                           const std::string& kind, int card) const {
        return series(family + "{frame=\"" + frameName + "\",kind=\"" + kind + "\",card=\"" +
                      std::to_string(card) + "\"}");
    }
    // Every sample of a frame, for comparing what a frame exported before and after.
    std::vector<std::string> samplesOf(const std::string& frameName,
                                       const std::string& family) const {
        std::vector<std::string> out;
        const std::string label = "{frame=\"" + frameName + "\"";
        std::istringstream lines(published.metrics());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(family, 0) == 0 && line.find(label) != std::string::npos)
                out.push_back(line);
        return out;
    }
    std::vector<service::MonitorEvent> events(const std::string& frameName) const {
        return published.eventsAfter(0, 100000, frameName).events;
    }

    SimulatedFrames& sims() { return sims_; }
    std::vector<sim::LoggedCommand> commandLog(std::size_t index) {
        return sims_.frame(index).commandLog();
    }
    std::vector<std::string> notesSoFar() const {
        std::lock_guard lock(mutex_);
        return notes;
    }
    std::vector<std::string> logsSoFar() const {
        std::lock_guard lock(mutex_);
        return logs;
    }

    SystemClock clock;
    FixedTimeFormatter formatter;
    service::PublishedState published;
    std::unique_ptr<service::Facility> facility;

private:
    static std::vector<std::string> load(const std::vector<std::string>& files) {
        std::vector<std::string> texts;
        for (const auto& f : files)
            texts.push_back(frameDescription(f));
        return texts;
    }

    Options options_;
    mutable std::mutex mutex_;
    std::vector<std::string> notes;
    std::vector<std::string> logs;
};

} // namespace tessivar::testing
