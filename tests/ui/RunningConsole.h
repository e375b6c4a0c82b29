#pragma once
// The console started as the operator starts it, against a simulated frame over Telnet (or
// its pseudo-terminal) on loopback, with the poll timer stopped so tests drive the ticks.
// Window tests open windows through it and check the simulator's command log.

#include "common/Clock.h"
#include "common/SecretStore.h"
#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "engine/FrameWorker.h"
#include "sim/FrameSimulator.h"
#include "support/Fakes.h"
#include "ui/base/QtOperatorPrompt.h"
#include "ui/base/mdiMain.h"
#include "ui/shell/Console.h"
#include "ui/shell/DemoFrame.h"
#include "ui/shell/frmTree.h"

#include <QColor>
#include <QFile>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tessivar::testing {

inline std::string demoFrame() {
    QFile file(QStringLiteral(":/frames/demo.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

// The engine's boxes left open until the test answers them, as an operator busy elsewhere.
class HeldBoxes : public IPromptPresenter {
public:
    struct Box {
        engine::PromptBox box;
        std::function<void(int)> answer;
    };
    void present(const engine::PromptBox& box, std::function<void(int)> answered) override {
        boxes.push_back({box, std::move(answered)});
    }
    // Answers the oldest box still open.
    void answerOldest(int answer) {
        ASSERT_FALSE(boxes.empty());
        Box box = std::move(boxes.front());
        boxes.erase(boxes.begin());
        box.answer(answer);
    }
    std::vector<Box> boxes;
};

class RunningConsole {
public:
    // presenter: how the engine's boxes are shown; by default answered at once through prompt.
    // keyring: where the console keeps the access code; none: the settings store.
    explicit RunningConsole(const std::string& frameJson, IPromptPresenter* presenter = nullptr,
                            ISecretStore* keyring = nullptr)
        : sim_(sim::FrameSimulator::fromJson(frameJson)) {
        ui::Console::Services services{
            store,
            prompt,
            files,
            clock,
            formatter,
            [](int) { return std::string(); },
            [this] { ++ended; },
            presenter,
        };
        services.keyring = keyring;
        if (keyring)
            services.settingsPlace = "~/.config/Tessivar/Tessivar.conf";
        console = std::make_unique<ui::Console>(services);
    }

    bool start() {
        const auto endpoints = ui::startDemoFrame(sim_);
        return startWith(loopbackTarget(endpoints.telnetPort));
    }

    // Over Telnet to a frame whose login asks for this access code.
    bool startAskingFor(const std::string& accessCode) {
        sim::SimulatorOptions options;
        options.telnetPort = 0;
        options.accessCode = accessCode;
        const auto endpoints = sim_.start(options);
        return startWith(loopbackTarget(endpoints.telnetPort));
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

    // Connects as --connect does without the dialog; true once the main window is up. The
    // poll cycle then ticks only when the test says so.
    bool startWith(const ConnectTarget& target) {
        ui::StartOptions options;
        options.connect = target;
        options.silentConnect = true;
        options.showSplash = false;
        console->engine().start();
        console->engine().setAutomaticPolling(false);
        console->context().refreshByTimer = false;
        console->Main(options);
        (void)QTest::qWaitFor(
            [&] {
                return console->isStarted() ||
                       (console->dialog() && console->dialog()->isVisible() &&
                        !console->dialog()->connecting());
            },
            30000);
        sync();
        return console->isStarted();
    }

    // Waits until the engine has done everything asked of it so far and what it told has
    // reached the windows.
    void sync() {
        bool idle = false;
        console->engine().whenIdle([&idle] { idle = true; });
        const bool reached = QTest::qWaitFor([&idle] { return idle; }, 60000);
        EXPECT_TRUE(reached) << "the frame engine did not come back";
    }
    // Runs f on the engine's thread with its objects and hands its result back here.
    template <typename F> auto onEngine(F f) {
        using R = std::invoke_result_t<F&, engine::FrameWorker&>;
        engine::FrameEngine* e = &console->engine();
        if constexpr (std::is_void_v<R>) {
            e->toEngine([f](engine::FrameWorker& w) mutable { f(w); });
            sync();
        } else {
            std::optional<R> result;
            e->toEngine([e, f, &result](engine::FrameWorker& w) mutable {
                R value = f(w);
                e->toView([&result, value] { result = value; });
            });
            sync();
            return *result;
        }
    }
    std::int16_t pollStep() {
        return onEngine([](engine::FrameWorker& w) { return w.pollCycle().pollStep(); });
    }
    // Ticks, giving the link's attempts their time, until the engine says it is connected.
    bool waitForLink(std::chrono::seconds within = std::chrono::seconds(40)) {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            tick();
            if (console->link().state == LinkState::Connected)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // One step of the poll cycle, and what it told.
    void tick() {
        console->engine().pollOnce();
        sync();
    }

    // Ticks until the condition holds; false when a few rounds of the cycle did not bring it.
    template <typename Condition> bool tickUntil(Condition condition) {
        for (int round = 0; round < 200; ++round) {
            if (condition())
                return true;
            tick();
        }
        return condition();
    }
    void tickRounds(int ticks) {
        for (int round = 0; round < ticks; ++round)
            tick();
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
