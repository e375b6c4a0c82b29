#include "config/frmRedundant.h"

#include "common/OperatorPrompt.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"

#include <array>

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
    return prompt.ask(text, PromptButtons::OkCancel, PromptIcon::Exclamation, kProgramTitle) ==
           PromptAnswer::Ok;
}

void moveAllWatchdogBlocks(clsQuorvelBoard& frame, std::int16_t matrix) {
    if (!frame.redundantOutputsRead())
        frame.getRedundantOutputs();
    frame.setRedundantCard(clsQuorvelBoard::kAllWatchdogBlocks, 1, 1, matrix);
}

RedundantForm::RedundantForm(clsCardInventory& inventory, IOperatorPrompt& prompt)
    : inventory_(inventory), prompt_(prompt), grdCards(2, 0) {
    grdCards.setColumnHeaders({"Watchdog", "Matrix Block"});
    grdCards.events().checkChanged = [this](int, int) { btnGroup(); };
}

bool RedundantForm::load(const std::function<bool()>& yield) {
    setAllMode_ = false;
    setSlotMode_ = false;
    autoSwitch_.reset();
    // Held for the whole fill: a rebuild during a yield must not free it under us.
    const std::shared_ptr<clsQuorvelBoard> frame = inventory_.sharedFrameRecord();
    if (!frame) {
        grdCards.setShape(2, 0);
        notify();
        return true;
    }
    frame->getRedundantOutputs();

    std::array<int, kBlocks> rowBlocks{};
    int rows = 0;
    for (int block = 1; block <= kBlocks; ++block)
        if (frame->getRedundantCapableCard(static_cast<std::int16_t>(block)))
            rowBlocks[static_cast<std::size_t>(rows++)] = block;

    filling_ = true;
    grdCards.setShape(2, rows);
    for (int row = 1; row <= rows; ++row) {
        const int block = rowBlocks[static_cast<std::size_t>(row - 1)];
        grdCards.setText(kColBlock, row, watchdogBlockText(block, frame->getFrameType()));
        grdCards.setKind(kColCheck, row, CellKind::CheckBox);
        grdCards.setCentred(kColCheck, row, true);
        grdCards.setText(kColCheck, row, {});
    }
    // Every capable block's box from its own flag, whatever the number of matrix cards.
    for (int row = 1; row <= rows; ++row) {
        const int block = rowBlocks[static_cast<std::size_t>(row - 1)];
        grdCards.setChecked(kColCheck, row,
                            frame->getRedundantCard(static_cast<std::int16_t>(block)));
        if (yield && !yield()) {
            filling_ = false;
            return false;
        }
    }
    filling_ = false;

    if (frame->redundantAutoSwitchKnown())
        autoSwitch_ = frame->getRedundantAutoSwitch();
    notify();
    return true;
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
    if (setAllMode_) {
        const std::int16_t matrix = chkWatchdog ? 2 : 1;
        if (!confirmWatchdogMove(prompt_, chkWatchdog ? kMoveAllToWatchdog : kMoveAllToPrimary))
            return false;
        // Looked up after the box: the frame may have been read again meanwhile.
        if (clsQuorvelBoard* frame = inventory_.frameRecord())
            moveAllWatchdogBlocks(*frame, matrix);
    }
    clsQuorvelBoard* frame = inventory_.frameRecord();
    if (!frame)
        return true;
    if (setSlotMode_) {
        for (int row = 1; row <= grdCards.maxRows(); ++row) {
            const int block = watchdogBlockOfText(grdCards.text(kColBlock, row));
            if (block == 0)
                continue;
            frame->setRedundantCard(
                static_cast<std::int16_t>(block), clsQuorvelBoard::blockFirstOutput(block),
                clsQuorvelBoard::blockFirstInput(block), grdCards.checked(kColCheck, row) ? 2 : 1);
        }
    }
    if (autoSwitch_)
        frame->setRedundantAutoSwitch(*autoSwitch_ ? 1 : 0);
    return true;
}

void RedundantForm::notify() {
    if (changed)
        changed();
}

} // namespace tessivar
