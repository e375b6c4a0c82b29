/*
 * Reads and sets which matrix each watchdog block of the frame record is on, plus the automatic
 * switchover, for the watchdog window. load reads the blocks in one frame call, and show lays them
 * out as grid rows. The buttons and the checkbox pick one of two modes, all blocks or chosen
 * slots, and ok turns the active mode into a WatchdogChoice. sendWatchdogChoice applies that
 * choice in one frame call, noting each command in the switching record with what the record knew
 * before. Block captions double as keys: watchdogBlockOfText maps a row's caption back to its
 * block number.
 */
#include "config/frmRedundant.h"

#include "common/OperatorPrompt.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"

#include <map>

namespace tessivar {

namespace {

constexpr int kBlocks = clsQuorvelBoard::kWatchdogBlocks;
constexpr const char* kSmallBlockOne = "Input 1-64 and Output 1-64";

std::string blockRange(int first) {
    // The span covers 128 numbers, so a first of 129 gives "129-256".
    return std::to_string(first) + "-" + std::to_string(first + 127);
}

} // namespace

std::string watchdogBlockText(int block, const std::string& frameType) {
    // A block outside 1..kBlocks gets an empty caption, which watchdogBlockOfText matches to no
    // block.
    if (block < 1 || block > kBlocks)
        return {};
    // Frame types "7" and "8" caption block one with the small fixed text instead of the 128-wide
    // ranges.
    if (block == 1 && (frameType == "7" || frameType == "8"))
        return kSmallBlockOne;
    return "Input " + blockRange(clsQuorvelBoard::blockFirstInput(block)) + " and Output " +
           blockRange(clsQuorvelBoard::blockFirstOutput(block));
}

int watchdogBlockOfText(const std::string& text) {
    // The small caption is checked first because the loop below builds captions with an empty
    // frame type, which never produces it.
    if (text == kSmallBlockOne)
        return 1;
    for (int block = 1; block <= kBlocks; ++block)
        if (text == watchdogBlockText(block, {}))
            return block;
    // 0 means the text names no block; ok skips rows whose caption maps to 0.
    return 0;
}

bool confirmWatchdogMove(IOperatorPrompt& prompt, const char* text) {
    // Every output leaves the matrix card it is on: Cancel, which stays, is the default.
    return prompt.ask(text, PromptButtons::OkCancel, PromptIcon::Exclamation, kProgramTitle,
                      PromptAnswer::Cancel) == PromptAnswer::Ok;
}

std::string watchdogBlockTarget(int block, const std::string& frameType) {
    return "Matrix block " + std::to_string(block) + " (" + watchdogBlockText(block, frameType) +
           ")";
}

std::string watchdogMatrixText(std::int16_t matrix) {
    // Any value other than 2 reads as the primary matrix.
    return matrix == 2 ? "watchdog matrix" : "primary matrix";
}

namespace {

// What the frame record last read of a block, as a before of the switching record.
std::string blockBefore(const clsQuorvelBoard& frame, int block) {
    const std::optional<bool> on = frame.redundantCardRead(static_cast<std::int16_t>(block));
    // true means the block is on matrix 2, the watchdog matrix. A block with no reading gets the
    // unknown text.
    return on ? watchdogMatrixText(*on ? 2 : 1) : std::string(kUnknownRoute);
}

// Sends one block, or every capable one, to the matrix, telling sent of each command with
// what the record knew of its block before.
void moveBlocks(clsQuorvelBoard& frame, std::int16_t card, std::int16_t output, std::int16_t input,
                std::int16_t matrix, const WatchdogSent& sent) {
    // Without a listener, no befores are gathered and no records are built.
    if (!sent) {
        frame.setRedundantCard(card, output, input, matrix);
        return;
    }
    // Befores for every block are collected ahead of the call, so each reported block carries what
    // the record held before any command went out.
    std::map<int, std::string> before;
    for (int block = 1; block <= kBlocks; ++block)
        before[block] = blockBefore(frame, block);
    frame.setRedundantCard(card, output, input, matrix, [&](int block) {
        SwitchRecord record;
        record.kind = SwitchKind::Watchdog;
        record.target = watchdogBlockTarget(block, frame.getFrameType());
        const auto known = before.find(block);
        // Only a block the callback names outside 1..kBlocks misses the map and gets the unknown
        // text.
        record.before = known != before.end() ? known->second : std::string(kUnknownRoute);
        record.after = watchdogMatrixText(matrix);
        sent(std::move(record));
    });
}

} // namespace

WatchdogMove moveAllWatchdogBlocks(clsQuorvelBoard& frame, std::int16_t matrix,
                                   const WatchdogSent& sent) {
    auto capableBlocks = [&frame] {
        int n = 0;
        for (int block = 1; block <= kBlocks; ++block)
            n += frame.getRedundantCapableCard(static_cast<std::int16_t>(block)) ? 1 : 0;
        return n;
    };
    // The redundant outputs are re-read only when capability is unknown or no block looks capable,
    // so a record already read is not asked again.
    if (!frame.redundantCapabilityKnown() || capableBlocks() == 0)
        frame.getRedundantOutputs();
    WatchdogMove move;
    // The returned counts reflect the record after any re-read, taken before the move command goes
    // out.
    move.capabilityKnown = frame.redundantCapabilityKnown();
    move.blocks = capableBlocks();
    // kAllWatchdogBlocks addresses every block at once, and output and input 1 are passed with it.
    moveBlocks(frame, clsQuorvelBoard::kAllWatchdogBlocks, 1, 1, matrix, sent);
    return move;
}

WatchdogState readWatchdogState(clsQuorvelBoard& frame) {
    // The state is always built from a fresh read, never from what the record held before.
    frame.getRedundantOutputs();
    WatchdogState state;
    state.frameType = frame.getFrameType();
    for (int block = 1; block <= kBlocks; ++block) {
        const auto b = static_cast<std::int16_t>(block);
        // A block that is not capable gets no row at all.
        if (!frame.getRedundantCapableCard(b))
            continue;
        WatchdogState::Block row{block, frame.redundantCardRead(b), {}};
        // The reason separates a read that came back but holds no valid reading for this card from
        // an answer that could not be read at all.
        if (!row.onWatchdog)
            row.whyUnknown = frame.redundantCardsRead()
                                 ? "matrix card " + std::to_string(block) + " is not valid"
                                 : "the answer to \"GR\" could not be read";
        state.blocks.push_back(std::move(row));
    }
    // autoSwitch stays empty when unknown, and a choice built from it then sends no switchover.
    if (frame.redundantAutoSwitchKnown())
        state.autoSwitch = frame.getRedundantAutoSwitch();
    return state;
}

void applyWatchdogChoice(clsQuorvelBoard& frame, const WatchdogChoice& choice,
                         const WatchdogSent& sent) {
    // The modes in ok exclude each other, so a choice from ok holds either moveAllTo or blocks,
    // never both. If both were set, the whole-matrix move would go first, then the single blocks,
    // then the switchover.
    if (choice.moveAllTo)
        moveAllWatchdogBlocks(frame, *choice.moveAllTo, sent);
    for (const WatchdogChoice::Block& b : choice.blocks)
        moveBlocks(frame, static_cast<std::int16_t>(b.block),
                   clsQuorvelBoard::blockFirstOutput(b.block),
                   clsQuorvelBoard::blockFirstInput(b.block), b.matrix, sent);
    if (choice.autoSwitch) {
        const auto text = [](bool automatic) { return automatic ? "automatic" : "manual"; };
        // The before is read from the record ahead of the set, so it holds the earlier state.
        const std::string before =
            frame.redundantAutoSwitchKnown() ? text(frame.getRedundantAutoSwitch()) : kUnknownRoute;
        frame.setRedundantAutoSwitch(*choice.autoSwitch ? 1 : 0);
        if (sent) {
            SwitchRecord record;
            record.kind = SwitchKind::Watchdog;
            record.target = "Watchdog switchover";
            record.before = before;
            record.after = text(*choice.autoSwitch);
            sent(std::move(record));
        }
    }
}

void sendWatchdogChoice(IFrameCalls& calls, const WatchdogChoice& choice) {
    sendToFrame(calls, [choice](FrameAccess& f) {
        // Without a frame record, nothing is sent and nothing is noted.
        clsQuorvelBoard* frame = f.inventory.frameRecord();
        if (!frame)
            return;
        // The window and the button are added to each record here, since applyWatchdogChoice knows
        // only the commands.
        applyWatchdogChoice(*frame, choice, [&f, &choice](SwitchRecord record) {
            record.window = kWatchdogTitle;
            record.how = choice.how;
            noteSwitch(f, std::move(record));
        });
        // recordChanged runs once, after all of the choice's commands.
        f.recordChanged(*frame);
    });
}

RedundantForm::RedundantForm(IFrameCalls& calls, IOperatorPrompt& prompt)
    : calls_(calls), prompt_(prompt), grdCards(3, 0) {
    grdCards.setColumnHeaders({"Watchdog", "Matrix Block", "Note"});
    // Ticking any box in the grid switches the form to slot mode.
    grdCards.events().checkChanged = [this](int, int) { btnGroup(); };
}

void RedundantForm::load() {
    // Both modes and the switchover are reset so a reload starts with nothing chosen. filling_
    // keeps ok from acting until show has run.
    setAllMode_ = false;
    setSlotMode_ = false;
    autoSwitch_.reset();
    filling_ = true;
    callFrame(
        calls_,
        [](FrameAccess& f) -> std::optional<WatchdogState> {
            clsQuorvelBoard* frame = f.inventory.frameRecord();
            // With no frame record, show receives nothing and lays out zero rows.
            if (!frame)
                return std::nullopt;
            WatchdogState state = readWatchdogState(*frame);
            f.recordChanged(*frame);
            return state;
        },
        [this](const std::optional<WatchdogState>& state) { show(state); });
}

void RedundantForm::show(const std::optional<WatchdogState>& state) {
    // read_ keeps the rows in grid order; ok matches each grid row back to it by index and block
    // number.
    read_ = state ? state->blocks : std::vector<WatchdogState::Block>{};
    const int rows = static_cast<int>(read_.size());
    grdCards.setShape(3, rows);
    for (int row = 1; row <= rows; ++row) {
        const WatchdogState::Block& b = read_[static_cast<std::size_t>(row - 1)];
        grdCards.setText(kColBlock, row, watchdogBlockText(b.block, state->frameType));
        grdCards.setCentred(kColCheck, row, true);
        if (!b.onWatchdog) {
            // No box: a choice made against a state nobody knows would be a guess.
            grdCards.setKind(kColCheck, row, CellKind::Text);
            grdCards.setText(kColCheck, row, kWatchdogStateUnknown);
            grdCards.setText(kColNote, row, b.whyUnknown);
            continue;
        }
        grdCards.setKind(kColCheck, row, CellKind::CheckBox);
        grdCards.setText(kColNote, row, {});
        // Every capable block's box from its own reading, whatever the number of matrix cards.
        grdCards.setChecked(kColCheck, row, *b.onWatchdog);
    }
    // When nothing was read, autoSwitch_ stays as load reset it, so ok sends no switchover.
    if (state)
        autoSwitch_ = state->autoSwitch;
    filling_ = false;
    notify();
}

void RedundantForm::btnEntireMatrix() {
    setAllMode_ = true;
    setSlotMode_ = false;
    // Entire Matrix selects the watchdog side; the checkbox can still change it afterwards.
    chkWatchdog = true;
    notify();
}

void RedundantForm::chkWatchdogClick(bool checked) {
    chkWatchdog = checked;
    // Clicking the checkbox also puts the form in all-blocks mode.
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
    // OK pressed during the read does nothing, and the window stays open.
    if (filling_)
        return false;
    WatchdogChoice choice;
    if (setAllMode_) {
        // Cancelling sends nothing, not even the switchover, and the window stays open.
        if (!confirmWatchdogMove(prompt_, chkWatchdog ? kMoveAllToWatchdog : kMoveAllToPrimary))
            return false;
        // 2 is the watchdog matrix and 1 the primary, as watchdogMatrixText reads them.
        choice.moveAllTo = static_cast<std::int16_t>(chkWatchdog ? 2 : 1);
    }
    if (setSlotMode_) {
        std::string notSent;
        for (int row = 1; row <= grdCards.maxRows(); ++row) {
            // A row counts only when its caption maps to the same block that read_ holds at that
            // index. A grid that no longer lines up with the reading sends nothing for that row.
            const int block = watchdogBlockOfText(grdCards.text(kColBlock, row));
            const auto at = static_cast<std::size_t>(row - 1);
            if (block == 0 || at >= read_.size() || read_[at].block != block)
                continue;
            const WatchdogState::Block& was = read_[at];
            // Blocks whose state is unknown are not sent; they are gathered into a single message
            // instead.
            if (!was.onWatchdog) {
                notSent += "\n" + grdCards.text(kColBlock, row) + ": " + was.whyUnknown + ".";
                continue;
            }
            // A block left as it was read is not sent: re-sending it would move it back if
            // the frame switched it since.
            const bool onWatchdog = grdCards.checked(kColCheck, row);
            if (onWatchdog != *was.onWatchdog)
                choice.blocks.push_back({block, static_cast<std::int16_t>(onWatchdog ? 2 : 1)});
        }
        if (!notSent.empty())
            prompt_.tell(kWatchdogNotSent + notSent);
    }
    choice.autoSwitch = autoSwitch_;
    // With neither mode active, only the switchover can be sent, and it is noted as "OK".
    choice.how = setAllMode_ ? "Set All Matrix" : setSlotMode_ ? "Set Matrix Slot" : "OK";
    // The frame call goes out even when the choice holds no blocks and no switchover.
    sendWatchdogChoice(calls_, choice);
    return true;
}

void RedundantForm::notify() {
    if (changed)
        changed();
}

} // namespace tessivar
