#include "views/frmOutputCard.h"

#include "commands/clsControllerCommands.h"
#include "link/CommandChannel.h"
#include "model/clsQuorvelBoard.h"
#include "model/clsVoltages.h"
#include "monitor/FrameCalls.h"
#include "monitor/clsCardInventory.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tessivar {

namespace {

constexpr const char* kNoValue = "--";
constexpr const char* kOutputOptionCard = "Output Option Card";
constexpr const char* kConverterCard = "HD to SD Converter";

// Outputs of the card as its record counts them; a card that no longer exists keeps the
// list's full length so that all of it reads as not valid.
int outputsOf(const clsQuorvelBoard* r) {
    return r ? r->OutputsPerBoard() : frmOutputCard::kOutputs;
}

} // namespace

const CardKind& frmOutputCard::cardKind() {
    static const CardKind kind{
        "frmOutputCard", "Output ", "OUTPUT",
        "OUTPUT",        "O",       PowerQuestions{"Output card ", {}, "CARD"}};
    return kind;
}

frmOutputCard::frmOutputCard(clsCardInventory& inventory, IFrameCalls& calls,
                             const clsVoltages& voltages, std::int16_t cardNumber)
    : CardWindowCore(cardKind(), inventory, calls, cardNumber), inventory_(inventory),
      voltages_(voltages), option_(inventory, "OUTPUT_OPTION", cardNumber) {}

void frmOutputCard::load() {
    optionCard_ = "NONE";
    refresh();
    showConverterOptions_ = optionCard_ == kConverterCard;
    showOutputOption_ = optionCard_ == kOutputOptionCard;
}

void frmOutputCard::refresh() {
    const clsQuorvelBoard* r = record();
    const CardValues v = cardValues(r);
    showRailLabels(voltages_, clsVoltages::profileFor("OUTPUT", subTypeOf(r)));
    showCardType(v);
    showFpgaRevision(v);
    showListColumns(r, v.valid);
    showErrors(v);
    showControlPort(v);
    showRailLamps(r, true);
    showTemperature(v);
    showRoutedInputs(r, v.valid);
    showOptionCard(r, v.valid);
}

void frmOutputCard::showListColumns(const clsQuorvelBoard* r, bool valid) {
    const int slot = r ? r->boardIndex() : cardNumber();
    const int outputs = std::min(outputsOf(r), kOutputs);
    for (int o = 1; o <= outputs; ++o) {
        auto& row = rows_[static_cast<std::size_t>(o - 1)];
        row[ColOutput] = std::to_string(o);
        // Physical numbers count 16 outputs per card slot whatever the card holds.
        row[ColPhyOutput] = std::to_string((slot - 1) * kOutputs + o);
        row[ColLock] = valid ? r->getOutputSigDesc(static_cast<std::int16_t>(o)) : kNoValue;
    }
}

void frmOutputCard::showRoutedInputs(const clsQuorvelBoard* r, bool valid) {
    const int outputs = outputsOf(r);
    if (!valid) {
        for (auto& row : rows_)
            row[ColPhyInput] = kNoValue;
        sent_.fill(false);
        // The next valid refresh starts again at the first row.
        position_ = static_cast<std::int16_t>(outputs + 1);
        return;
    }
    if (outputs <= 0)
        return;
    // The five asked last time have not come back yet (the frame is busy with a long run):
    // asking again would only pile up requests behind it.
    if (routesAsked_)
        return;
    const int base = outputs * (r->boardIndex() - 1);
    std::vector<std::int16_t> rows;
    std::vector<std::int16_t> asked;
    for (int k = 0; k < kRoutesPerRefresh; ++k) {
        if (position_ > outputs || position_ <= 0)
            position_ = 1;
        rows.push_back(position_);
        asked.push_back(static_cast<std::int16_t>(base + position_));
        ++position_;
    }
    routesAsked_ = true;
    callFrame(
        calls_,
        [asked](FrameAccess& f) {
            // A route that was not answered is not known: the row keeps what it showed.
            std::vector<std::optional<std::int16_t>> inputs;
            for (std::int16_t output : asked) {
                const std::int16_t input = f.commands.getStatus(output, false);
                inputs.push_back(f.channel.lastAnswered() ? std::optional(input) : std::nullopt);
            }
            return inputs;
        },
        [this, rows, asked](std::vector<std::optional<std::int16_t>> inputs) {
            routesAsked_ = false;
            for (std::size_t i = 0; i < rows.size() && i < inputs.size(); ++i) {
                if (!inputs[i] || rows[i] > kOutputs)
                    continue;
                const auto at = static_cast<std::size_t>(rows[i] - 1);
                rows_[at][ColPhyInput] = std::to_string(*inputs[i]);
                sent_[at] = false;
                if (routeRead)
                    routeRead(asked[i], *inputs[i]);
            }
            tellChanged();
        });
}

void frmOutputCard::routeLearnt(std::int16_t output, const std::string& status, bool sent) {
    const clsQuorvelBoard* r = record();
    // A card that is not valid shows no routes: its next read starts afresh.
    if (!r || !r->isBoardValid())
        return;
    // The rows stand for the outputs its reads ask for.
    const int outputs = outputsOf(r);
    const int row = output - outputs * (r->boardIndex() - 1);
    if (row < 1 || row > std::min(outputs, kOutputs))
        return;
    const auto at = static_cast<std::size_t>(row - 1);
    rows_[at][ColPhyInput] = status;
    sent_[at] = sent;
    tellChanged();
}

void frmOutputCard::showOptionCard(const clsQuorvelBoard* r, bool valid) {
    if (valid)
        optionCard_ = r->OptionBoardType();
    if (inventory_.outputOptionCount() >= 1 && option_.valid())
        optionCard_ = kOutputOptionCard;
}

} // namespace tessivar
