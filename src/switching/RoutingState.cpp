#include "switching/RoutingState.h"

#include "commands/clsControllerCommands.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"
#include "switching/FieldNumber.h"
#include "switching/SwitchGrid.h"

#include <algorithm>

namespace tessivar {

namespace {

std::int16_t sumPerBoard(const clsCardInventory::CardList& cards, std::int16_t count,
                         std::int16_t (clsQuorvelBoard::*perBoard)() const) {
    std::int32_t sum = 0;
    for (std::int16_t n = 1; n <= count; ++n)
        if (const clsQuorvelBoard* card = cardAt(cards, n))
            sum += (card->*perBoard)();
    // Row numbers are 16-bit: a frame beyond that is shown up to the last one that fits.
    sum = std::min<std::int32_t>(sum, 32767);
    return static_cast<std::int16_t>(sum <= 0 ? 1 : sum);
}

std::optional<std::int16_t> positiveInput(const std::string& text) {
    const auto value = fieldInt16(text);
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

MatrixRange matrixRangeOf(const clsCardInventory& inventory) {
    MatrixRange range;
    range.lastInput = sumPerBoard(inventory.inputCards(), inventory.inputCount(),
                                  &clsQuorvelBoard::InputsPerBoard);
    range.lastOutput = sumPerBoard(inventory.outputCards(), inventory.outputCount(),
                                   &clsQuorvelBoard::OutputsPerBoard);
    return range;
}

RoutingState::RoutingState(PortNames* names, ProtectedOutputs* protection)
    : names_(names), protection_(protection) {
    if (names_) {
        namesChanged_ = names_->changed.subscribe([this] { grid_.refreshAll(); });
        grid_.setAnnotator([this](int col, int row) { return annotation(col, row); });
    }
    if (protection_)
        protectionChanged_ = protection_->changed.subscribe([this] { colourProtectedRows(); });
}

void RoutingState::build(const MatrixRange& range) {
    range_ = range;
    ++generation_;
    grid_.beginUpdate();
    buildSwitchGrid(grid_, range_.firstOutput, range_.outputs());
    colourProtectedRows();
    grid_.endUpdate();
}

int RoutingState::rowOf(int output) const {
    const int row = output - range_.firstOutput + 1;
    return row >= 1 && row <= rows() ? row : 0;
}

std::optional<std::int16_t> RoutingState::routedInput(int row) const {
    return positiveInput(grid_.text(kColStatus, row));
}

std::optional<std::int16_t> RoutingState::scratchInput(int row) const {
    return positiveInput(grid_.text(kColScratch, row));
}

bool RoutingState::isPending(int row) const {
    const auto scratch = scratchInput(row);
    return scratch && scratch != routedInput(row);
}

bool RoutingState::isProtectedRow(int row) const {
    return protection_ && row >= 1 && row <= rows() && protection_->isProtected(outputOfRow(row));
}

Subscription RoutingState::watchRows(std::function<void(int firstRow, int lastRow)> watcher) {
    return grid_.watchCells(
        [watcher = std::move(watcher)](int, int row1, int, int row2) { watcher(row1, row2); });
}

std::string RoutingState::annotation(int col, int row) const {
    if (col == kColOutput)
        return names_->name(PortKind::Output, outputOfRow(row));
    if (col == kColStatus || col == kColScratch) {
        if (const auto input = positiveInput(grid_.text(col, row)))
            return names_->name(PortKind::Input, *input);
    }
    return {};
}

void RoutingState::colourProtectedRows() {
    if (!protection_)
        return;
    grid_.beginUpdate();
    for (int row = 1; row <= rows(); ++row) {
        if (isProtectedRow(row))
            grid_.setRowColour(row, kProtectedColour);
        else
            grid_.clearRowColour(row);
    }
    grid_.endUpdate();
}

bool readRoutes(RoutingState& state, clsControllerCommands& commands, ISwitchPanelHost& host,
                const std::vector<int>& rows, const bool& stop) {
    const int generation = state.generation();
    const int total = static_cast<int>(rows.size());
    bool completed = true;
    for (int n = 1; n <= total; ++n) {
        const int row = rows[static_cast<std::size_t>(n - 1)];
        const std::int16_t output = state.outputOfRow(row);
        std::int16_t input = commands.getStatus(output, false);
        if (input <= 0)
            input = commands.getStatus(output, false);
        state.grid().setText(kColStatus, row, input > 0 ? std::to_string(input) : kNoRoute);
        host.statusProgress(n, total);
        // The operator may close the window, press Stop or open the panel on another range
        // while events run: nothing more is read or written then.
        if (!host.yieldEvents() || stop || state.generation() != generation) {
            completed = false;
            break;
        }
    }
    host.statusProgress(0, 0);
    return completed;
}

TakeResult takeRoutes(RoutingState& state, clsControllerCommands& commands, int firstRow,
                      int lastRow, bool pendingOnly) {
    TakeResult result;
    SpreadGrid& grid = state.grid();
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, grid.maxRows());
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::int16_t sync = grid.text(kColSync2, row) == "1" ? 1 : 0;
        // A value no 16-bit field can hold is not sent at all.
        const auto input = fieldInt16(grid.text(kColScratch, row));
        const auto output = fieldInt16(grid.text(kColOutput, row));
        if (!input || !output || *input <= 0 || *output <= 0)
            continue;
        if (pendingOnly && !state.isPending(row))
            continue;
        if (state.protection() && state.protection()->isProtected(*output)) {
            result.skipped.push_back(*output);
            continue;
        }
        commands.doSwitch(*output, *input, false, sync);
        result.sentRows.push_back(row);
    }
    return result;
}

void FrameRouting::setFrame(const std::string& frameKey) {
    names_.setFrame(frameKey);
    protection_.setFrame(frameKey);
}

std::shared_ptr<RoutingState> FrameRouting::routing() {
    if (auto held = routing_.lock())
        return held;
    auto fresh = std::make_shared<RoutingState>(&names_, &protection_);
    routing_ = fresh;
    return fresh;
}

} // namespace tessivar
