#pragma once
// The frame controller's own state: activity, network settings, FPGA revision, temperature,
// the two sync references and the frame's alarm lists. Every value comes from a query of the
// window's own, one group per refresh tick in a six-step rotation, so no tick sends more than
// four commands.

#include "common/Colours.h"
#include "model/AlarmText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class ICommandChannel;
class IFrameCalls;
class clsControllerCommands;

inline constexpr const char* kFCStatusTitle = "Frame Controller Status";

// A sync text's colour, judged in upper case: red with "BAD", else black with "NO SYNC",
// else green (the empty text included).
Colour syncColour(const std::string& syncText);

// An alarm list as shown: the rows of the last refresh that wrote any.
struct AlarmList {
    std::optional<Colour> led; // nothing until the first alarm refresh
    std::vector<std::string> rows;
};

struct FCStatusDisplay {
    std::string mode; // "Controller is"
    std::string dhcp;
    std::string ipAddress;
    std::string subnetMask;
    std::string macAddress;
    std::string fpgaRevision;
    std::array<std::string, 2> sync;
    std::array<Colour, 2> syncColour{kGreen, kGreen};
    int temperature = 0;
    AlarmList overtemp;
    AlarmList power;
    AlarmList fan;
    // The last alarm query got no answer holding an alarm list: the lists still show the
    // answer before, which may no longer be the frame's.
    bool alarmsStale = false;
};

class frmFCStatus {
public:
    static constexpr int kSteps = 6;

    explicit frmFCStatus(IFrameCalls& calls) : calls_(calls) {}

    // The window's load: every step once, 1 to 6.
    void load();
    // One timer tick: the step the counter names (1 when it is out of 1..6); returns it. A
    // tick while the frame has not answered the last one yet asks nothing and returns 0.
    int tick();
    // 1 mode, 2 network, 3 alarms, 4 temperature, 5 version, 6 sync.
    void runStep(int step);

    const FCStatusDisplay& display() const { return display_; }
    std::int16_t stepCounter() const { return step_; }

    // Told when the answers of a step have come back.
    std::function<void()> changed;

    // The step's queries and what their answers change in d. An answer that never came
    // changes nothing: the window keeps what it showed.
    static void readStep(clsControllerCommands& commands, const ICommandChannel& channel, int step,
                         FCStatusDisplay& d);

private:
    void run(std::vector<int> steps);

    IFrameCalls& calls_;
    FCStatusDisplay display_;
    std::int16_t step_ = 0;
    bool asked_ = false;
};

} // namespace tessivar
