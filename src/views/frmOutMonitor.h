#pragma once
// The output monitor card's window: the card's health (power category card 17, reduced to
// two rails) and the two monitor outputs. Each monitor has a list of the frame's outputs;
// choosing one routes it to that monitor, and six detail rows tell where the watched signal
// comes from: its output card, its signal, the input feeding it, that input's card and
// presence, and the matrix card that carries the crosspoint.

#include "model/clsFrameMap.h"
#include "monitor/SwitchRecord.h"
#include "views/CardWindow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class IOperatorPrompt;

class clsCardInventory;
class clsVoltages;
class IFrameCalls;
class ISettingsStore;
struct FrameAccess;

inline constexpr const char* kOutMonitorTitle = "Output Monitor";
// The frame size the frame map is given unless the settings name another.
inline constexpr std::int16_t kDefaultFrameLasts = 256;

// The frame size of settings section "Matrix" ("inLasts", "outLasts"). A value that is
// missing, not a whole number or too large for the map counts as the default; nothing is
// ever written back.
struct FrameLasts {
    std::int16_t inputs = kDefaultFrameLasts;
    std::int16_t outputs = kDefaultFrameLasts;
};
FrameLasts readFrameLasts(ISettingsStore& store);

// The card slot of a frame input or output (16 per slot; 0 for 0 and any number below) and
// its place on the card (1..16).
std::int16_t cardOfFrameNumber(std::int16_t number);
std::int16_t positionOnCard(std::int16_t number);

// The detail rows of one monitor.
struct MonitorDetails {
    std::string outputCard;     // "Output Card"
    std::string reclockRate;    // "Signal Reclock Rate": the output's signal description
    std::string input;          // "Input"
    std::string inputCard;      // "Input Card"
    std::string signalPresence; // "Signal Presence": "YES" or "NO"
    std::string matrixCard;     // "Matrix Card"
    bool operator==(const MonitorDetails&) const = default;
};

// The health panel as shown.
struct MonitorHealth {
    std::string v1Label; // profile 13's labels
    std::string v3Label;
    std::optional<Colour> v1; // nothing until the first fill
    std::optional<Colour> v3;
    std::string controlPort;
    std::string fpgaRevision;
    std::string comErrors;
    Colour comErrorsBackground = kWhite;
    int temperature = 0;
    // Whether card 17 answered at the last refresh: its lamps are drawn grey while not.
    bool answering = true;
};

class frmOutMonitor {
public:
    static constexpr int kMonitors = 2;

    // voltages may be null (the labels then come from a table of the window's own).
    frmOutMonitor(clsCardInventory& inventory, IFrameCalls& calls, ISettingsStore& store,
                  const clsVoltages* voltages);

    // The window's load: frame size, health panel once, both monitor lists.
    void load();
    // A timer tick: health values (not the labels) and both monitors' details.
    void refresh();
    // The window became the active child: each monitor's route is read and, when it is in
    // the list, selected and taken again.
    void activated();
    // The operator clicked item index (from 0) of monitor 1 or 2's list.
    void select(int monitor, int index);

    // "Clear Errors" and "Power": nothing is sent for a card 17 the inventory no longer has
    // (power then says false); sent is told whether the switch command went out.
    void clearErrors();
    bool power(IOperatorPrompt& prompt, std::function<void(bool sent)> sent = {});

    // Told when answers the window asked the frame for have come back.
    std::function<void()> changed;

    // The items of monitor 1 or 2's list (frame output numbers in decimal).
    const std::vector<std::string>& items(int monitor) const;
    // The selected item's index, nothing when none is selected.
    std::optional<int> selection(int monitor) const;
    const MonitorDetails& details(int monitor) const;
    const MonitorHealth& health() const { return health_; }
    const clsFrameMap& frameMap() const { return frameMap_; }
    const CardRef& card() const { return card_; }

private:
    struct Monitor {
        std::vector<std::string> items;
        std::optional<int> selected;
        MonitorDetails details;
    };

    // What is asked of the frame for a monitor: the input feeding its output, after routing
    // the output to it when take is set.
    struct MonitorAsk {
        int monitor = 1;
        int index = 0;
        std::int16_t output = 0;
        bool take = false;
        // The output the window last knew on the monitor, for the switching record.
        std::string before = kUnknownRoute;
    };
    struct MonitorAnswer {
        int monitor = 1;
        int index = 0;
        std::int16_t output = 0;
        std::int16_t input = 0;
        bool answered = false;
        // The monitor was switched to the output and the controller answered.
        bool switched = false;
    };

    Monitor& monitor(int m);
    const Monitor& monitor(int m) const;
    std::int16_t selectedOutput(int m) const;
    void fillLists();
    void fillHealth();
    void run(std::vector<MonitorAsk> asks);
    static MonitorAnswer readInput(FrameAccess& f, int m, int index, std::int16_t out);
    // Routes the output to the monitor and notes it in the switching record; true when the
    // controller answered.
    static bool switchMonitor(FrameAccess& f, int m, std::int16_t out, const std::string& before,
                              const char* how);
    // The output the window last knew on the monitor: "output 12", or "unknown".
    std::string knownOnMonitor(int m) const;
    void showAnswer(const MonitorAnswer& a);
    void fillDetails(int m, std::optional<std::int16_t> routed);
    void tellChanged() {
        if (changed)
            changed();
    }

    clsCardInventory& inventory_;
    IFrameCalls& calls_;
    ISettingsStore& store_;
    const clsVoltages* voltages_;
    bool asked_ = false;
    CardRef card_;
    clsFrameMap frameMap_;
    std::array<Monitor, kMonitors> monitors_;
    // The output each monitor was last read or switched to, as this window knows it.
    std::array<std::optional<std::int16_t>, kMonitors> onMonitor_{};
    MonitorHealth health_;
};

} // namespace tessivar
