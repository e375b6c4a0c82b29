#pragma once
// The console started as the operator starts it, against a simulated frame over Telnet (or
// its pseudo-terminal) on loopback, with the poll timer stopped so tests drive the ticks.
// Window tests open windows through it and check the simulator's command log.

#include "common/Clock.h"
#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "link/frmDebug.h"
#include "platform/QtSerialPort.h"
#include "platform/QtTelnetClient.h"
#include "sim/FrameSimulator.h"
#include "support/Fakes.h"
#include "ui/Console.h"
#include "ui/DemoFrame.h"
#include "ui/frmTree.h"
#include "ui/mdiMain.h"

#include <QColor>
#include <QFile>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessivar::testing {

inline std::string demoFrame() {
    QFile file(QStringLiteral(":/frames/demo.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

class RunningConsole {
public:
    explicit RunningConsole(const std::string& frameJson)
        : sim_(sim::FrameSimulator::fromJson(frameJson)) {
        ui::Console::Services services{
            store,
            prompt,
            files,
            clock,
            formatter,
            [this] {
                return std::make_unique<frmDebug>(std::make_unique<QtSerialPort>(store),
                                                  std::make_unique<QtTelnetClient>(), prompt, clock,
                                                  files);
            },
            [](int) { return std::string(); },
            [this] { ++ended; },
        };
        console = std::make_unique<ui::Console>(services);
    }

    bool start() {
        const auto endpoints = ui::startDemoFrame(sim_);
        ConnectTarget target;
        target.kind = LinkKind::Remote;
        target.address = {"127", "0", "0", "1"};
        target.telnetPort = std::to_string(endpoints.telnetPort);
        return startWith(target);
    }

    // The serial link over the simulator's pseudo-terminal, named as COM7 in the store.
    bool startSerial() {
        sim::SimulatorOptions simOptions;
        simOptions.serial = true;
        const auto endpoints = sim_.start(simOptions);
        store.write("Ports", "COM7", endpoints.serialDevice);
        ConnectTarget target;
        target.kind = LinkKind::Local;
        target.comPort = "7";
        return startWith(target);
    }

    bool startWith(const ConnectTarget& target) {
        ui::StartOptions options;
        options.connect = target;
        options.silentConnect = true;
        options.showSplash = false;
        const bool started = console->Main(options);
        // Ticks are driven by the test, one at a time.
        console->main().timUpdate.stop();
        return started;
    }

    // Ticks until the condition holds; false when a few rounds of the cycle did not bring it.
    template <typename Condition> bool tickUntil(Condition condition) {
        for (int tick = 0; tick < 200; ++tick) {
            if (condition())
                return true;
            console->main().timUpdate_Timer();
        }
        return condition();
    }
    void tickRounds(int ticks) {
        for (int tick = 0; tick < ticks; ++tick)
            console->main().timUpdate_Timer();
    }

    QColor colour(const std::string& key) {
        QTreeWidgetItem* item = console->tree()->item(key);
        EXPECT_NE(item, nullptr) << key;
        return item ? item->foreground(0).color() : QColor();
    }

    std::string drill(const std::string& line) { return sim_.control(line); }
    // The simulator's own answer to a command, as a test looks at the frame's state.
    std::string ask(const std::string& command) { return sim_.handleCommand(command); }
    // The simulator's log of every command it received, oldest first.
    std::vector<sim::LoggedCommand> commandLog() const { return sim_.commandLog(); }
    // The controller's own reply to a command, as a link without faults carries it.
    std::string answer(const std::string& command) { return sim_.handleCommand(command); }
    void stopSimulator() { sim_.stop(); }

    MemorySettingsStore store;
    FakePrompt prompt;
    MemoryFileSystem files;
    SystemClock clock;
    FixedTimeFormatter formatter;
    int ended = 0;
    std::unique_ptr<ui::Console> console;

private:
    sim::FrameSimulator sim_;
};

} // namespace tessivar::testing
