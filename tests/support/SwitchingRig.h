#pragma once
// The switching windows without widgets over one console's routing (names, protected
// outputs, the shared routing state) and a scripted controller: a switch panel and a
// crosspoint view can be opened side by side, as the console opens them.

#include "commands/clsControllerCommands.h"
#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "support/Fakes.h"
#include "switching/RoutingState.h"
#include "switching/frmSwitch.h"
#include "switching/frmXYCrosspoints.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivar::testing {

// The window system as a switching window sees it: each yield runs whatever the test put
// "into" it, each pause advances the clock and ticks the panel's wait timer (unless it is
// stopped, or no panel is given).
class ScriptedHost : public ISwitchPanelHost {
public:
    bool yieldEvents() override {
        ++yields;
        if (onYield)
            onYield(yields);
        return !closing;
    }
    bool pauseFor(int milliseconds) override {
        ++pauses;
        clock->advance(IClock::Millis(milliseconds));
        if (panel && waitTimerRuns)
            panel->waitTimerTick();
        if (onPause)
            onPause(pauses);
        return !closing;
    }
    void statusProgress(int n, int total) override { progress.emplace_back(n, total); }

    FakeClock* clock = nullptr;
    frmSwitch* panel = nullptr;
    bool closing = false;
    bool waitTimerRuns = true;
    int yields = 0;
    int pauses = 0;
    std::function<void(int)> onYield;
    std::function<void(int)> onPause;
    std::vector<std::pair<int, int>> progress;
};

struct SwitchingRig {
    SwitchingRig() {
        routing.setFrame("10.20.30.40");
        panelHost.clock = &clock;
        viewHost.clock = &clock;
    }

    std::unique_ptr<frmSwitch> openPanel(const MatrixRange& range) {
        auto p = std::make_unique<frmSwitch>(
            frmSwitch::Services{commands, prompt, files, clock, formatter, panelHost, &routing});
        panelHost.panel = p.get();
        p->open(range);
        return p;
    }
    std::unique_ptr<frmXYCrosspoints> openView(const MatrixRange& range) {
        auto v = std::make_unique<frmXYCrosspoints>(
            frmXYCrosspoints::Services{commands, prompt, viewHost, routing});
        v->open(range);
        return v;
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
    ScriptedHost panelHost;
    ScriptedHost viewHost;
};

} // namespace tessivar::testing
