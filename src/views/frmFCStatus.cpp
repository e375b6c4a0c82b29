#include "views/frmFCStatus.h"

#include "commands/clsControllerCommands.h"
#include "link/CommandChannel.h"
#include "link/modUtilities.h"
#include "monitor/FrameCalls.h"

#include <algorithm>
#include <cctype>

namespace tessivar {

namespace {

bool has(const std::string& text, const char* keyword) {
    return text.find(keyword) != std::string::npos;
}

// Query results keep the line ends around their field; a box shows the value without them.
std::string shown(const std::string& text) {
    return trimSpaces(trimNonPrintable(text));
}

} // namespace

Colour syncColour(const std::string& syncText) {
    std::string upper = syncText;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (has(upper, "BAD"))
        return kRed;
    if (has(upper, "NO SYNC"))
        return kBlack;
    return kGreen;
}

namespace {

// A refresh that writes a list replaces it whole: a row left over from a longer, earlier
// list would show an alarm that has cleared beneath "No ... Alarms", or under a red lamp
// whose heading came with no line.
void apply(AlarmList& list, const AlarmGroupWrite& write) {
    if (!write.led)
        return;
    list.led = write.led;
    list.rows = write.rows;
}

} // namespace

void frmFCStatus::load() {
    run({1, 2, 3, 4, 5, 6});
}

int frmFCStatus::tick() {
    if (asked_)
        return 0;
    if (step_ <= 0 || step_ > kSteps)
        step_ = 1;
    const int step = step_;
    runStep(step);
    ++step_;
    return step;
}

void frmFCStatus::runStep(int step) {
    run({step});
}

// The work runs where the frame is, on a copy of what the window shows; the copy comes back
// whole, so the window never shows half a step.
void frmFCStatus::run(std::vector<int> steps) {
    asked_ = true;
    callFrame(
        calls_,
        [steps, d = display_](FrameAccess& f) mutable {
            for (int step : steps)
                readStep(f.commands, f.channel, step, d);
            return d;
        },
        [this](FCStatusDisplay d) {
            asked_ = false;
            display_ = std::move(d);
            if (changed)
                changed();
        });
}

void frmFCStatus::readStep(clsControllerCommands& commands, const ICommandChannel& channel,
                           int step, FCStatusDisplay& d) {
    // Each answer is taken only when the controller gave one.
    auto take = [&channel](std::string& box, std::string text) {
        if (channel.lastAnswered())
            box = shown(text);
    };
    switch (step) {
    case 1:
        take(d.mode, commands.getActiveStatus());
        break;
    case 2:
        take(d.ipAddress, commands.getEthernetConfig("IPAddress"));
        take(d.subnetMask, commands.getEthernetConfig("SubnetMask"));
        take(d.dhcp, commands.getEthernetConfig("DHCP"));
        take(d.macAddress, commands.getEthernetConfig("MACAddress"));
        break;
    case 3: {
        const std::optional<std::string> alarm = commands.readAlarm();
        // No alarm list came back: that is not a frame without alarms. The lists keep what
        // they showed, marked as not current.
        if (!channel.lastAnswered() || !alarm) {
            d.alarmsStale = true;
            break;
        }
        d.alarmsStale = false;
        const AlarmWrites writes = parseAlarms(*alarm);
        apply(d.overtemp, writes.overtemp);
        apply(d.power, writes.power);
        apply(d.fan, writes.fan);
        break;
    }
    case 4: {
        const int temperature = commands.getFCTemp();
        if (channel.lastAnswered())
            d.temperature = temperature;
        break;
    }
    case 5:
        take(d.fpgaRevision, commands.getFCVersion());
        break;
    case 6:
        for (std::int16_t s = 1; s <= 2; ++s) {
            const std::string text = commands.getSyncStatus(s);
            if (!channel.lastAnswered())
                continue;
            d.sync[static_cast<std::size_t>(s - 1)] = shown(text);
            d.syncColour[static_cast<std::size_t>(s - 1)] = syncColour(text);
        }
        break;
    default:
        break;
    }
}

} // namespace tessivar
