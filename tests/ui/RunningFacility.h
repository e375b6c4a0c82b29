#pragma once
// The console watching several simulated frames at once, each on its own Telnet port of one
// simulator thread (SimulatedFrames), started as the operator starts it with --connect given
// once per frame. Frames are labelled "a", "b", "c", ... in the order given. Polling is
// driven by the test unless it asks for the frames' own timers.

#include "common/Clock.h"
#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "support/Fakes.h"
#include "support/SimulatedFrames.h"
#include "ui/RunningConsole.h"
#include "ui/base/mdiMain.h"
#include "ui/shell/Console.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessivar::testing {

class RunningFacility {
public:
    // frames copies of the frame description; handDriven: every poll cycle moves only by
    // tick(), as RunningConsole's does.
    explicit RunningFacility(std::size_t frames, bool handDriven = true,
                             const std::string& json = demoFrame())
        : sims(SimulatedFrames::copies(json, frames)) {
        makeConsole(handDriven);
    }

    // A console anew on the same store and frames (the operator starting it again).
    void makeConsole(bool handDriven = true) {
        console.reset();
        ui::Console::Services services{
            store,
            prompt,
            files,
            clock,
            formatter,
            [](int) { return std::string(); },
            [this] { ++ended; },
        };
        services.handDriven = handDriven;
        console = std::make_unique<ui::Console>(services);
    }

    static std::string label(std::size_t index) { return std::string(1, char('a' + index)); }
    FrameLink link(std::size_t index) const {
        return {label(index), loopbackTarget(sims.telnetPort(index))};
    }

    // --connect a=... --connect b=... for the first count frames; true once the main window
    // is up with all of them read.
    bool start(std::size_t count) {
        ui::StartOptions options;
        options.connect = link(0).target;
        options.label = label(0);
        for (std::size_t i = 1; i < count; ++i)
            options.moreFrames.push_back(link(i));
        options.silentConnect = true;
        options.showSplash = false;
        return startWith(options);
    }

    bool startWith(const ui::StartOptions& options) {
        console->Main(options);
        const bool up = QTest::qWaitFor([&] { return console->isStarted(); }, 60000);
        sync();
        return up;
    }

    ui::ConsoleFrame& frame(std::size_t index) {
        ui::ConsoleFrame* f = console->frameNamed(label(index));
        EXPECT_NE(f, nullptr) << label(index);
        return *f;
    }

    // Waits until every frame's engine has done what was asked and what it told arrived.
    void sync() {
        for (std::size_t i = 0; i < console->frameCount(); ++i) {
            bool idle = false;
            console->frame(i).engine().whenIdle([&idle] { idle = true; });
            EXPECT_TRUE(QTest::qWaitFor([&idle] { return idle; }, 60000))
                << "frame engine " << i << " did not come back";
        }
    }
    void tick(std::size_t index) {
        frame(index).engine().pollOnce();
        sync();
    }
    void tickAll(int ticks) {
        for (int t = 0; t < ticks; ++t)
            for (std::size_t i = 0; i < console->frameCount(); ++i)
                console->frame(i).engine().pollOnce();
        sync();
    }

    std::string drill(std::size_t index, const std::string& line) {
        return sims.control(index, line);
    }
    std::vector<sim::LoggedCommand> commandLog(std::size_t index) {
        return sims.frame(index).commandLog();
    }

    SimulatedFrames sims;
    MemorySettingsStore store;
    FakePrompt prompt;
    MemoryFileSystem files;
    SystemClock clock;
    FixedTimeFormatter formatter;
    int ended = 0;
    std::unique_ptr<ui::Console> console;
};

} // namespace tessivar::testing
