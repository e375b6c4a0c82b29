#include "switching/frmXYCrosspoints.h"

#include "common/OperatorPrompt.h"
#include "switching/SwitchGrid.h"

#include <numeric>

namespace tessivar {

frmXYCrosspoints::frmXYCrosspoints(Services services)
    : s_(services), routing_(s_.shared.routing()) {}

void frmXYCrosspoints::open(const MatrixRange& range) {
    // The panel's grid, when it is open, stays as it is: the panel built it for its range.
    if (!routing_->built())
        routing_->build(range);
}

frmXYCrosspoints::RowMarks frmXYCrosspoints::rowMarks(int output) const {
    RowMarks marks;
    const int row = routing_->rowOf(output);
    if (row == 0)
        return marks;
    marks.routed = routing_->routedInput(row);
    if (routing_->isPending(row))
        marks.pending = routing_->scratchInput(row);
    marks.isProtected = routing_->isProtectedRow(row);
    return marks;
}

CrosspointMark frmXYCrosspoints::mark(int input, int output) const {
    const RowMarks marks = rowMarks(output);
    if (marks.routed == input)
        return CrosspointMark::Routed;
    if (marks.pending == input)
        return CrosspointMark::Pending;
    return CrosspointMark::None;
}

std::string frmXYCrosspoints::inputLabel(int input) const {
    return routing_->names()->labelled(PortKind::Input, input);
}

std::string frmXYCrosspoints::outputLabel(int output) const {
    return routing_->names()->labelled(PortKind::Output, output);
}

std::string frmXYCrosspoints::tooltip(int input, int output) const {
    std::string tip = inputLabel(input) + " \u2192 " + outputLabel(output);
    const RowMarks marks = rowMarks(output);
    switch (mark(input, output)) {
    case CrosspointMark::Routed:
        tip += "\nrouted";
        break;
    case CrosspointMark::Pending:
        tip += "\nin the scratchpad, not taken";
        break;
    case CrosspointMark::None:
        break;
    }
    if (marks.isProtected)
        tip += "\noutput protected";
    return tip;
}

bool frmXYCrosspoints::contains(int input, int output) const {
    return input >= range().firstInput && input <= range().lastInput &&
           routing_->rowOf(output) != 0;
}

std::string frmXYCrosspoints::place(int input, int output) {
    if (!contains(input, output))
        return "No crosspoint there";
    const int row = routing_->rowOf(output);
    if (routing_->isProtectedRow(row))
        return "Output " + outputLabel(output) + " is protected";
    SpreadGrid& grid = routing_->grid();
    // A second click on the pending crosspoint takes it out of the scratchpad again.
    if (routing_->scratchInput(row) == input && routing_->isPending(row))
        grid.setText(kColScratch, row, {});
    else
        grid.setText(kColScratch, row, std::to_string(input));
    return {};
}

bool frmXYCrosspoints::read(const std::vector<int>& rows) {
    reading_ = true;
    stopRequested_ = false;
    const bool completed = readRoutes(*routing_, s_.commands, s_.host, rows, stopRequested_);
    reading_ = false;
    stopRequested_ = false;
    return completed;
}

void frmXYCrosspoints::take() {
    BusyGuard busy(routing_->busyFlag());
    if (!busy.taken())
        return;
    const TakeResult result = takeRoutes(*routing_, s_.commands, 1, routing_->rows(), true);
    if (!result.skipped.empty())
        s_.prompt.tell(
            skippedOutputsMessage(result.skipped, routing_->names(), "were not switched"),
            PromptIcon::Information, kProtectedTitle);
    if (!result.sentRows.empty())
        read(result.sentRows);
}

void frmXYCrosspoints::getStatus() {
    BusyGuard busy(routing_->busyFlag());
    if (!busy.taken())
        return;
    std::vector<int> rows(static_cast<std::size_t>(routing_->rows()));
    std::iota(rows.begin(), rows.end(), 1);
    read(rows);
}

void frmXYCrosspoints::clearScratch() {
    tessivar::clearScratch(routing_->grid());
}

void frmXYCrosspoints::toggleProtected(int output) {
    if (routing_->rowOf(output) == 0)
        return;
    ProtectedOutputs& protection = s_.shared.protection();
    protection.setProtected({static_cast<std::int16_t>(output)}, !protection.isProtected(output));
}

int frmXYCrosspoints::pendingCount() const {
    int count = 0;
    for (int row = 1; row <= routing_->rows(); ++row)
        count += routing_->isPending(row) ? 1 : 0;
    return count;
}

} // namespace tessivar
