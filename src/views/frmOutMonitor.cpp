#include "views/frmOutMonitor.h"

#include "commands/CardCategories.h"
#include "commands/clsControllerCommands.h"
#include "common/SettingsStore.h"
#include "link/modUtilities.h"
#include "model/clsQuorvelBoard.h"
#include "model/clsVoltages.h"
#include "monitor/clsCardInventory.h"

#include <limits>

namespace tessivar {

namespace {

constexpr int kPerCardSlot = 16;
// Rail labels of the output monitor card.
constexpr std::int16_t kMonitorVoltageProfile = 13;

// A whole, non-negative decimal number that fits the 16-bit fields it goes into.
std::optional<std::int16_t> wholeNumber(const std::string& text) {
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
    if (!text)
        return kDefaultFrameLasts;
    return wholeNumber(*text).value_or(kDefaultFrameLasts);
}

} // namespace

FrameLasts readFrameLasts(ISettingsStore& store) {
    return {readLasts(store, "inLasts"), readLasts(store, "outLasts")};
}

std::int16_t cardOfFrameNumber(std::int16_t number) {
    return static_cast<std::int16_t>(number / kPerCardSlot + (number % kPerCardSlot != 0 ? 1 : 0));
}

std::int16_t positionOnCard(std::int16_t number) {
    const int remainder = number % kPerCardSlot;
    return static_cast<std::int16_t>(remainder == 0 ? kPerCardSlot : remainder);
}

frmOutMonitor::frmOutMonitor(clsCardInventory& inventory, clsControllerCommands& commands,
                             ISettingsStore& store, const clsVoltages* voltages,
                             IOperatorPrompt& prompt)
    : inventory_(inventory), commands_(commands), store_(store), voltages_(voltages),
      prompt_(prompt), card_(inventory, std::string(kCategoryPower), kOutputMonitorSlot) {}

frmOutMonitor::Monitor& frmOutMonitor::monitor(int m) {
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
    static const clsVoltages ownTable;
    const clsVoltages& table = voltages_ ? *voltages_ : ownTable;
    health_.v1Label = table.getV1(kMonitorVoltageProfile);
    health_.v3Label = table.getV3(std::to_string(kMonitorVoltageProfile));
    fillHealth();
    fillLists();
}

void frmOutMonitor::fillLists() {
    for (Monitor& m : monitors_) {
        m.items.clear();
        m.selected.reset();
    }
    for (std::int16_t c = 1; c <= inventory_.outputCount(); ++c) {
        const clsQuorvelBoard* record = inventory_.outputCard(c);
        if (!record || !record->isBoardValid())
            continue;
        for (int j = 1; j <= kPerCardSlot; ++j) {
            const std::string item = std::to_string((record->boardIndex() - 1) * kPerCardSlot + j);
            for (Monitor& m : monitors_)
                m.items.push_back(item);
        }
    }
}

void frmOutMonitor::fillHealth() {
    const clsQuorvelBoard* record = card_.record();
    const CardValues values = cardValues(record);
    if (values.temperature)
        health_.temperature = *values.temperature;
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
    fillDetails(1);
    fillDetails(2);
}

void frmOutMonitor::activated() {
    for (int m = 1; m <= kMonitors; ++m) {
        const std::int16_t routed = commands_.getStatus(static_cast<std::int16_t>(m), true);
        if (routed <= 0)
            continue;
        Monitor& mon = monitor(m);
        for (std::size_t i = 0; i < mon.items.size(); ++i) {
            if (wholeNumber(mon.items[i]) == routed) {
                mon.selected = static_cast<int>(i);
                take(m);
                break;
            }
        }
    }
}

void frmOutMonitor::select(int m, int index) {
    Monitor& mon = monitor(m);
    if (index < 0 || static_cast<std::size_t>(index) >= mon.items.size())
        return;
    mon.selected = index;
    take(m);
}

void frmOutMonitor::take(int m) {
    const Monitor& mon = monitor(m);
    if (!mon.selected)
        return;
    const std::int16_t out =
        wholeNumber(mon.items[static_cast<std::size_t>(*mon.selected)]).value_or(0);
    if (out > 0)
        commands_.doSwitch(static_cast<std::int16_t>(m), out, true, 0);
    fillDetails(m);
}

void frmOutMonitor::fillDetails(int m) {
    Monitor& mon = monitor(m);
    if (!mon.selected)
        return;
    const std::int16_t out =
        wholeNumber(mon.items[static_cast<std::size_t>(*mon.selected)]).value_or(0);
    const std::int16_t outCard = cardOfFrameNumber(out);
    MonitorDetails& d = mon.details;
    d.outputCard = std::to_string(outCard);
    const clsQuorvelBoard* outputRecord = inventory_.outputCard(outCard);
    d.reclockRate = outputRecord ? outputRecord->getOutputSigDesc(positionOnCard(out)) : "";

    const std::int16_t in = commands_.getStatus(out, false);
    d.input = std::to_string(in);
    const std::int16_t inCard = cardOfFrameNumber(in);
    d.inputCard = std::to_string(inCard);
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
    d.matrixCard = std::to_string(frameMap_.getMatrixCardSlot(in, out));
}

void frmOutMonitor::clearErrors() {
    if (card_.exists())
        commands_.doClearErrors(std::string(kCategoryPower), kOutputMonitorSlot);
}

bool frmOutMonitor::power() {
    if (!card_.exists())
        return false;
    return runPowerDialog(commands_, prompt_, std::string(kMonitorPowerLetter), kOutputMonitorSlot,
                          PowerQuestions{"", "The output monitor card", "CARD"});
}

} // namespace tessivar
