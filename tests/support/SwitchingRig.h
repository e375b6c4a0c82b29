#pragma once
// The switching windows without widgets over one console's routing (names, protected
// outputs, the shared routing state) and a scripted controller: a switch panel and a
// crosspoint view can be opened side by side, as the console opens them, and closed in the
// middle of a call to the frame.

#include "commands/clsControllerCommands.h"
#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"
#include "support/Fakes.h"
#include "switching/RoutingState.h"
#include "switching/frmSwitch.h"
#include "switching/frmXYCrosspoints.h"

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessivar::testing {

// The window system as a switching window sees it: progress is recorded, and a later step
// waits until the test runs it, as the window's timer would.
class ScriptedHost : public ISwitchPanelHost {
public:
    void statusProgress(int n, int total) override { progress.emplace_back(n, total); }
    void runLater(int milliseconds, std::function<void()> then) override {
        delays.push_back(milliseconds);
        later.push_back(std::move(then));
    }
    // The steps asked for so far, as their time comes.
    void runLaterSteps() {
        auto due = std::move(later);
        later.clear();
        for (auto& step : due)
            step();
    }

    std::vector<std::pair<int, int>> progress;
    std::vector<int> delays;
    std::vector<std::function<void()>> later;
};

// One window's calls, run at once against the rig's controller; once the window has closed,
// what comes back reaches nothing, as with the frame engine.
class WindowCalls : public IFrameCalls {
public:
    explicit WindowCalls(IFrameCalls& direct) : direct_(direct) {}
    void post(Work work, Done done, Options options) override {
        if (options.progress)
            options.progress = [open = open_,
                                progress = std::move(options.progress)](std::any value) {
                if (*open)
                    progress(std::move(value));
            };
        direct_.post(
            std::move(work),
            [open = open_, done = std::move(done)](std::any result) {
                if (*open)
                    done(std::move(result));
            },
            std::move(options));
    }
    int pending() const override { return 0; }
    void close() { *open_ = false; }

private:
    IFrameCalls& direct_;
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
};

struct SwitchingRig {
    SwitchingRig() { routing.setFrame("10.20.30.40"); }

    std::unique_ptr<frmSwitch> openPanel(const MatrixRange& range) {
        panelCalls = &callsFor();
        auto p = std::make_unique<frmSwitch>(
            frmSwitch::Services{*panelCalls, prompt, files, clock, formatter, panelHost, &routing});
        p->open(range);
        return p;
    }
    std::unique_ptr<frmXYCrosspoints> openView(const MatrixRange& range) {
        viewCalls = &callsFor();
        auto v = std::make_unique<frmXYCrosspoints>(
            frmXYCrosspoints::Services{*viewCalls, prompt, viewHost, routing});
        v->open(range);
        return v;
    }
    // The operator closes the window, also in the middle of a call of its own.
    void closePanel(std::unique_ptr<frmSwitch>& panel) {
        panelCalls->close();
        panel.reset();
    }
    void closeView(std::unique_ptr<frmXYCrosspoints>& view) {
        viewCalls->close();
        view.reset();
    }
    // Runs at the nth time a call asks whether to go on (n counts from 1).
    void atBetweenCommands(int n, std::function<void()> action) {
        frame.betweenCommands = [this, n, action = std::move(action), seen = 0]() mutable {
            ++betweenCommands;
            if (++seen == n)
                action();
        };
    }

    // The "SW" commands sent, in order, and forgotten.
    std::vector<std::string> takeSwitches() {
        std::vector<std::string> sent;
        for (const std::string& c : channel.commands)
            if (c.rfind("SW ", 0) == 0)
                sent.push_back(c);
        channel.commands.clear();
        return sent;
    }
    // Output n answers "SS n" with input.
    void route(int output, int input) {
        const std::string n = std::to_string(output);
        channel.replies["SS " + n] =
            "SS " + n + "\r\nOutput " + n + " Input: " + std::to_string(input) + "\r\n>";
    }

    FakeCommandChannel channel;
    clsControllerCommands commands{channel};
    FakePrompt prompt;
    MemoryFileSystem files;
    FakeClock clock;
    FixedTimeFormatter formatter;
    MemorySettingsStore store;
    FrameRouting routing{store};
    clsCardInventory inventory;
    DirectFrameCalls frame{commands, inventory, channel};
    int betweenCommands = 0;
    ScriptedHost panelHost;
    ScriptedHost viewHost;
    // The calls of the window opened last of each kind.
    WindowCalls* panelCalls = nullptr;
    WindowCalls* viewCalls = nullptr;

private:
    WindowCalls& callsFor() {
        return *windowCalls_.emplace_back(std::make_unique<WindowCalls>(frame));
    }
    std::deque<std::unique_ptr<WindowCalls>> windowCalls_;
};

} // namespace tessivar::testing
