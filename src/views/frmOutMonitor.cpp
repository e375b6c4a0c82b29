/*
 * Runs the output monitor window. Load reads the frame size from settings, labels and fills the
 * health panel of power card 17, and lists the outputs of each valid output card for both
 * monitors. Choosing an item, a refresh tick or activation hands work to the frame through
 * callFrame; that work may route an output to a monitor and then reads the input feeding it. The
 * completion applies each answer only while that output is still selected, and asked_ stays set
 * while work is out, so refresh asks nothing new until it clears.
 */
#include "views/frmOutMonitor.h"

#include "commands/CardCategories.h"
#include "commands/clsControllerCommands.h"
#include "common/SettingsStore.h"
#include "link/CommandChannel.h"
#include "link/modUtilities.h"
#include "model/clsQuorvelBoard.h"
#include "model/clsVoltages.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"

#include <limits>

namespace tessivar {

namespace {

// Sixteen frame inputs or outputs per card slot; list items, card numbers and places on a card are
// all derived from it.
constexpr int kPerCardSlot = 16;
// Rail labels of the output monitor card.
constexpr std::int16_t kMonitorVoltageProfile = 13;

// A whole, non-negative decimal number that fits the 16-bit fields it goes into.
std::optional<std::int16_t> wholeNumber(const std::string& text) {
    // At most five digits keeps std::stol in range, and the bound below then refuses 32768 to
    // 99999, so 40000 passes the digit check but gives nothing.
    const std::string digits = trimSpaces(text);
    if (!isAllDigits(digits) || digits.size() > 5)
        return std::nullopt;
    const long value = std::stol(digits);
    if (value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

std::int16_t readLasts(ISettingsStore& store, const char* key) {
    const std::optional<std::string> text = store.read("Matrix", key);
    // A key absent from the settings counts as 256, the same as an unreadable value.
    if (!text)
        return kDefaultFrameLasts;
    return wholeNumber(*text).value_or(kDefaultFrameLasts);
}

} // namespace

FrameLasts readFrameLasts(ISettingsStore& store) {
    return {readLasts(store, "inLasts"), readLasts(store, "outLasts")};
}

std::int16_t cardOfFrameNumber(std::int16_t number) {
    // No card holds a number below 1; rounding up would give a negative number card 1.
    if (number <= 0)
        return 0;
    // Rounds up: 16 gives card 1, 17 gives card 2, 32 gives card 2.
    return static_cast<std::int16_t>(number / kPerCardSlot + (number % kPerCardSlot != 0 ? 1 : 0));
}

std::int16_t positionOnCard(std::int16_t number) {
    const int remainder = number % kPerCardSlot;
    // A multiple of 16 is the card's last place: 32 gives 16, 33 gives 1.
    return static_cast<std::int16_t>(remainder == 0 ? kPerCardSlot : remainder);
}

frmOutMonitor::frmOutMonitor(clsCardInventory& inventory, IFrameCalls& calls, ISettingsStore& store,
                             const clsVoltages* voltages)
    : inventory_(inventory), calls_(calls), store_(store), voltages_(voltages),
      card_(inventory, std::string(kCategoryPower), kOutputMonitorSlot) {}

frmOutMonitor::Monitor& frmOutMonitor::monitor(int m) {
    // Any number other than 2 reads as monitor 1, so no index leaves the array.
    return monitors_[m == 2 ? 1 : 0];
}

const frmOutMonitor::Monitor& frmOutMonitor::monitor(int m) const {
    return monitors_[m == 2 ? 1 : 0];
}

const std::vector<std::string>& frmOutMonitor::items(int m) const {
    return monitor(m).items;
}

std::optional<int> frmOutMonitor::selection(int m) const {
    return monitor(m).selected;
}

const MonitorDetails& frmOutMonitor::details(int m) const {
    return monitor(m).details;
}

void frmOutMonitor::load() {
    const FrameLasts lasts = readFrameLasts(store_);
    frameMap_.setFrameSize(lasts.inputs, lasts.outputs);
    // Built once and shared by every window that is given no voltage table.
    static const clsVoltages ownTable;
    const clsVoltages& table = voltages_ ? *voltages_ : ownTable;
    // The labels are set only here; fillHealth at each refresh leaves them as they are.
    health_.v1Label = table.getV1(kMonitorVoltageProfile);
    health_.v3Label = table.getV3(std::to_string(kMonitorVoltageProfile));
    fillHealth();
    fillLists();
}

void frmOutMonitor::fillLists() {
    // Selections are dropped with the items, since an old index would point into the new list.
    for (Monitor& m : monitors_) {
        m.items.clear();
        m.selected.reset();
    }
    for (std::int16_t c = 1; c <= inventory_.outputCount(); ++c) {
        const clsQuorvelBoard* record = inventory_.outputCard(c);
        if (!record || !record->isBoardValid())
            continue;
        for (int j = 1; j <= kPerCardSlot; ++j) {
            // Numbers follow the card's board index, so index 2 lists 17 to 32, the same items in
            // both monitors.
            const std::string item = std::to_string((record->boardIndex() - 1) * kPerCardSlot + j);
            for (Monitor& m : monitors_)
                m.items.push_back(item);
        }
    }
}

void frmOutMonitor::fillHealth() {
    const clsQuorvelBoard* record = card_.record();
    const CardValues values = cardValues(record);
    // A refresh without a temperature keeps the one shown before; the errors background below is
    // kept the same way.
    if (values.temperature)
        health_.temperature = *values.temperature;
    health_.answering = values.valid;
    health_.controlPort = values.controlPort;
    // The two rails follow their flags whether or not the card is valid; no "NA" rule here.
    health_.v1 = railColour(record && record->Volt3_3OK());
    health_.v3 = railColour(record && record->Volt28OK());
    health_.comErrors = values.errors;
    if (values.errorsBackground)
        health_.comErrorsBackground = *values.errorsBackground;
    health_.fpgaRevision = values.fpgaRevision;
}

void frmOutMonitor::refresh() {
    fillHealth();
    // The inputs feeding the two watched outputs, asked of the frame; the details follow
    // when the answers are back.
    if (asked_)
        return;
    std::vector<MonitorAsk> asks;
    for (int m = 1; m <= kMonitors; ++m)
        if (const std::int16_t out = selectedOutput(m); monitor(m).selected)
            asks.push_back({m, 0, out, false});
    run(std::move(asks));
}

void frmOutMonitor::activated() {
    // One piece of work reads both monitors' routes and takes each one found in its list
    // again, in the order the frame has always heard them.
    std::array<std::vector<std::string>, kMonitors> lists{monitors_[0].items, monitors_[1].items};
    // Set without looking at asked_, so this work can go out while another is still pending.
    asked_ = true;
    callFrame(
        calls_,
        [lists](FrameAccess& f) {
            std::vector<MonitorAnswer> found;
            for (int m = 1; m <= kMonitors; ++m) {
                const std::int16_t routed =
                    f.commands.getStatus(static_cast<std::int16_t>(m), true);
                // A monitor whose route reads 0 or below, or whose query went unanswered, is left
                // alone.
                if (routed <= 0 || !f.channel.lastAnswered())
                    continue;
                const auto& items = lists[static_cast<std::size_t>(m - 1)];
                for (std::size_t i = 0; i < items.size(); ++i) {
                    // An item that is not a whole number never matches; the first match is taken.
                    if (wholeNumber(items[i]) != routed)
                        continue;
                    const std::int16_t out = routed;
                    const bool switched =
                        switchMonitor(f, m, out, "output " + std::to_string(out),
                                      "taken again as the window came to the front");
                    found.push_back(readInput(f, m, static_cast<int>(i), out));
                    found.back().switched = switched;
                    break;
                }
            }
            return found;
        },
        [this](std::vector<MonitorAnswer> found) {
            asked_ = false;
            for (const MonitorAnswer& a : found) {
                // The route was read from the frame, so onMonitor_ takes it whether or not the
                // switch was answered.
                monitor(a.monitor).selected = a.index;
                onMonitor_[static_cast<std::size_t>(a.monitor - 1)] = a.output;
                showAnswer(a);
            }
            tellChanged();
        });
}

std::string frmOutMonitor::knownOnMonitor(int m) const {
    const auto& known = onMonitor_[static_cast<std::size_t>(m - 1)];
    // With 12 known this gives "output 12"; with nothing known it gives kUnknownRoute.
    return known ? "output " + std::to_string(*known) : std::string(kUnknownRoute);
}

bool frmOutMonitor::switchMonitor(FrameAccess& f, int m, std::int16_t out,
                                  const std::string& before, const char* how) {
    const bool answered = f.commands.doSwitch(static_cast<std::int16_t>(m), out, true, 0);
    SwitchRecord record;
    record.kind = SwitchKind::Monitor;
    record.target = "Monitor " + std::to_string(m);
    record.before = before;
    record.after = "output " + std::to_string(out);
    record.window = kOutMonitorTitle;
    record.how = how;
    // The switch is noted whether the controller answered or not.
    noteSwitch(f, std::move(record));
    return answered;
}

void frmOutMonitor::select(int m, int index) {
    Monitor& mon = monitor(m);
    // An index outside the list changes nothing, not even the selection.
    if (index < 0 || static_cast<std::size_t>(index) >= mon.items.size())
        return;
    mon.selected = index;
    const std::int16_t out = selectedOutput(m);
    // An item that is not a number still becomes the selection, but with output 0 nothing is
    // routed; before names what this window last knew on the monitor.
    run({{m, index, out, out > 0, knownOnMonitor(m)}});
}

std::int16_t frmOutMonitor::selectedOutput(int m) const {
    const Monitor& mon = monitor(m);
    if (!mon.selected)
        return 0;
    return wholeNumber(mon.items[static_cast<std::size_t>(*mon.selected)]).value_or(0);
}

frmOutMonitor::MonitorAnswer frmOutMonitor::readInput(FrameAccess& f, int m, int index,
                                                      std::int16_t out) {
    MonitorAnswer a{m, index, out, f.commands.getStatus(out, false), false};
    // Read straight after getStatus, so answered speaks for the input query, not the switch before
    // it.
    a.answered = f.channel.lastAnswered();
    return a;
}

void frmOutMonitor::run(std::vector<MonitorAsk> asks) {
    // With nothing to ask, asked_ stays as it was and the frame is not called.
    if (asks.empty())
        return;
    asked_ = true;
    callFrame(
        calls_,
        [asks](FrameAccess& f) {
            std::vector<MonitorAnswer> answers;
            for (const MonitorAsk& a : asks) {
                const bool switched =
                    a.take && switchMonitor(f, a.monitor, a.output, a.before, "chosen");
                answers.push_back(readInput(f, a.monitor, a.index, a.output));
                answers.back().switched = switched;
            }
            return answers;
        },
        [this](std::vector<MonitorAnswer> answers) {
            asked_ = false;
            for (const MonitorAnswer& a : answers) {
                // Only an answered switch moves onMonitor_, so the next record's before text names
                // a route the controller took.
                if (a.switched)
                    onMonitor_[static_cast<std::size_t>(a.monitor - 1)] = a.output;
                showAnswer(a);
            }
            tellChanged();
        });
}

void frmOutMonitor::showAnswer(const MonitorAnswer& a) {
    // The operator chose another output meanwhile: these answers are of the old one.
    if (selectedOutput(a.monitor) != a.output)
        return;
    // An unanswered query passes nothing, which keeps the input rows as they were.
    fillDetails(a.monitor, a.answered ? std::optional(a.input) : std::nullopt);
}

void frmOutMonitor::fillDetails(int m, std::optional<std::int16_t> routed) {
    Monitor& mon = monitor(m);
    if (!mon.selected)
        return;
    const std::int16_t out = selectedOutput(m);
    // The output rows are filled even when the input is unknown; a missing output card record
    // leaves the signal empty.
    const std::int16_t outCard = cardOfFrameNumber(out);
    MonitorDetails& d = mon.details;
    d.outputCard = std::to_string(outCard);
    const clsQuorvelBoard* outputRecord = inventory_.outputCard(outCard);
    d.reclockRate = outputRecord ? outputRecord->getOutputSigDesc(positionOnCard(out)) : "";
    // An input the frame did not tell keeps what the rows said.
    if (!routed)
        return;
    const std::int16_t in = *routed;
    d.input = std::to_string(in);
    const std::int16_t inCard = cardOfFrameNumber(in);
    d.inputCard = std::to_string(inCard);
    // Presence stays NO unless the input card is within the inventory's input count, has a record
    // and reports presence at the input's place; input 35 looks at card 3, place 3.
    d.signalPresence = "NO";
    if (inCard >= 1 && inCard <= inventory_.inputCount()) {
        std::vector<bool> presence;
        const clsQuorvelBoard* inputRecord = inventory_.inputCard(inCard);
        const auto at = static_cast<std::size_t>(positionOnCard(in));
        // A negative input number has no place on its card.
        if (inputRecord && inputRecord->getInputPresence(presence) && at < presence.size() &&
            presence[at])
            d.signalPresence = "YES";
    }
    // The crosspoint's matrix card comes from the frame map sized at load.
    d.matrixCard = std::to_string(frameMap_.getMatrixCardSlot(in, out));
}

void frmOutMonitor::clearErrors() {
    if (card_.exists())
        sendToFrame(calls_, [](FrameAccess& f) {
            f.commands.doClearErrors(std::string(kCategoryPower), kOutputMonitorSlot);
        });
}

bool frmOutMonitor::power(IOperatorPrompt& prompt, std::function<void(bool)> sent) {
    // Without card 17 no prompt is shown and sent is never told.
    if (!card_.exists())
        return false;
    runPowerDialog(calls_, prompt, std::string(kMonitorPowerLetter), kOutputMonitorSlot,
                   PowerQuestions{"", "The output monitor card", "CARD"}, std::move(sent));
    return true;
}

} // namespace tessivar
