#include "config/frmRedundant.h"

#include "common/OperatorPrompt.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"

namespace tessivar {

namespace {

constexpr int kBlocks = clsQuorvelBoard::kWatchdogBlocks;
constexpr const char* kSmallBlockOne = "Input 1-64 and Output 1-64";

std::string blockRange(int first) {
    return std::to_string(first) + "-" + std::to_string(first + 127);
}

} // namespace

std::string watchdogBlockText(int block, const std::string& frameType) {
    if (block < 1 || block > kBlocks)
        return {};
    if (block == 1 && (frameType == "7" || frameType == "8"))
        return kSmallBlockOne;
    return "Input " + blockRange(clsQuorvelBoard::blockFirstInput(block)) + " and Output " +
           blockRange(clsQuorvelBoard::blockFirstOutput(block));
}

int watchdogBlockOfText(const std::string& text) {
    if (text == kSmallBlockOne)
        return 1;
    for (int block = 1; block <= kBlocks; ++block)
        if (text == watchdogBlockText(block, {}))
            return block;
    return 0;
}

bool confirmWatchdogMove(IOperatorPrompt& prompt, const char* text) {
    // Every output leaves the matrix card it is on: Cancel, which stays, is the default.
    return prompt.ask(text, PromptButtons::OkCancel, PromptIcon::Exclamation, kProgramTitle,
                      PromptAnswer::Cancel) == PromptAnswer::Ok;
}

void moveAllWatchdogBlocks(clsQuorvelBoard& frame, std::int16_t matrix) {
    if (!frame.redundantOutputsRead())
        frame.getRedundantOutputs();
    frame.setRedundantCard(clsQuorvelBoard::kAllWatchdogBlocks, 1, 1, matrix);
}

WatchdogState readWatchdogState(clsQuorvelBoard& frame) {
    frame.getRedundantOutputs();
    WatchdogState state;
    state.frameType = frame.getFrameType();
    for (int block = 1; block <= kBlocks; ++block) {
        const auto b = static_cast<std::int16_t>(block);
        if (frame.getRedundantCapableCard(b))
            state.blocks.push_back({block, frame.getRedundantCard(b)});
    }
    if (frame.redundantAutoSwitchKnown())
        state.autoSwitch = frame.getRedundantAutoSwitch();
    return state;
}

void applyWatchdogChoice(clsQuorvelBoard& frame, const WatchdogChoice& choice) {
    if (choice.moveAllTo)
        moveAllWatchdogBlocks(frame, *choice.moveAllTo);
    for (const WatchdogChoice::Block& b : choice.blocks)
        frame.setRedundantCard(static_cast<std::int16_t>(b.block),
                               clsQuorvelBoard::blockFirstOutput(b.block),
                               clsQuorvelBoard::blockFirstInput(b.block), b.matrix);
    if (choice.autoSwitch)
        frame.setRedundantAutoSwitch(*choice.autoSwitch ? 1 : 0);
}

void sendWatchdogChoice(IFrameCalls& calls, const WatchdogChoice& choice) {
    sendToFrame(calls, [choice](FrameAccess& f) {
        clsQuorvelBoard* frame = f.inventory.frameRecord();
        if (!frame)
            return;
        applyWatchdogChoice(*frame, choice);
        f.recordChanged(*frame);
    });
}

RedundantForm::RedundantForm(IFrameCalls& calls, IOperatorPrompt& prompt)
    : calls_(calls), prompt_(prompt), grdCards(2, 0) {
    grdCards.setColumnHeaders({"Watchdog", "Matrix Block"});
    grdCards.events().checkChanged = [this](int, int) { btnGroup(); };
}

void RedundantForm::load() {
    setAllMode_ = false;
    setSlotMode_ = false;
    autoSwitch_.reset();
    filling_ = true;
    callFrame(
        calls_,
        [](FrameAccess& f) -> std::optional<WatchdogState> {
            clsQuorvelBoard* frame = f.inventory.frameRecord();
            if (!frame)
                return std::nullopt;
            WatchdogState state = readWatchdogState(*frame);
            f.recordChanged(*frame);
            return state;
        },
        [this](const std::optional<WatchdogState>& state) { show(state); });
}

void RedundantForm::show(const std::optional<WatchdogState>& state) {
    const int rows = state ? static_cast<int>(state->blocks.size()) : 0;
    grdCards.setShape(2, rows);
    for (int row = 1; row <= rows; ++row) {
        const WatchdogState::Block& b = state->blocks[static_cast<std::size_t>(row - 1)];
        grdCards.setText(kColBlock, row, watchdogBlockText(b.block, state->frameType));
        grdCards.setKind(kColCheck, row, CellKind::CheckBox);
        grdCards.setCentred(kColCheck, row, true);
        grdCards.setText(kColCheck, row, {});
        // Every capable block's box from its own flag, whatever the number of matrix cards.
        grdCards.setChecked(kColCheck, row, b.onWatchdog);
    }
    if (state)
        autoSwitch_ = state->autoSwitch;
    filling_ = false;
    notify();
}

void RedundantForm::btnEntireMatrix() {
    setAllMode_ = true;
    setSlotMode_ = false;
    chkWatchdog = true;
    notify();
}

void RedundantForm::chkWatchdogClick(bool checked) {
    chkWatchdog = checked;
    setAllMode_ = true;
    setSlotMode_ = false;
    notify();
}

void RedundantForm::btnGroup() {
    setSlotMode_ = true;
    setAllMode_ = false;
    notify();
}

std::optional<Colour> RedundantForm::ledAll() const {
    return setAllMode_ ? std::optional<Colour>(kGreen) : std::nullopt;
}

std::optional<Colour> RedundantForm::ledGroup() const {
    return setSlotMode_ ? std::optional<Colour>(kGreen) : std::nullopt;
}

bool RedundantForm::ok() {
    if (filling_)
        return false;
    WatchdogChoice choice;
    if (setAllMode_) {
        if (!confirmWatchdogMove(prompt_, chkWatchdog ? kMoveAllToWatchdog : kMoveAllToPrimary))
            return false;
        choice.moveAllTo = static_cast<std::int16_t>(chkWatchdog ? 2 : 1);
    }
    if (setSlotMode_) {
        for (int row = 1; row <= grdCards.maxRows(); ++row) {
            const int block = watchdogBlockOfText(grdCards.text(kColBlock, row));
            if (block != 0)
                choice.blocks.push_back(
                    {block, static_cast<std::int16_t>(grdCards.checked(kColCheck, row) ? 2 : 1)});
        }
    }
    choice.autoSwitch = autoSwitch_;
    sendWatchdogChoice(calls_, choice);
    return true;
}

void RedundantForm::notify() {
    if (changed)
        changed();
}

} // namespace tessivar
