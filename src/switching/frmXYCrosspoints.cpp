/*
 * Draws the crosspoint view over the routing state it shares with the switch panel and turns the
 * operator's clicks into scratchpad routes. rowMarks maps an output to its grid row and gathers
 * the routed, pending, protected and sent facts that mark, tooltip and the widget read. take and
 * getStatus each claim the busy flag with the runner's begin, and every path out of them ends it:
 * directly, or through read, whose completion ends it and reports refused outputs. A take reads
 * back only the outputs it sent, and only when no route was left unsent.
 */
#include "switching/frmXYCrosspoints.h"

#include "common/OperatorPrompt.h"
#include "switching/SwitchGrid.h"

#include <numeric>

namespace tessivar {

// routing_ is taken from the shared frame routing before runner_ is built over it, which the
// declaration order of the two members guarantees.
frmXYCrosspoints::frmXYCrosspoints(Services services)
    : s_(services), routing_(s_.shared.routing()), runner_(routing_, s_.calls, s_.host) {}

void frmXYCrosspoints::open(const MatrixRange& range) {
    // The panel's grid, when it is open, stays as it is: the panel built it for its range.
    if (!routing_->built())
        routing_->build(range);
}

frmXYCrosspoints::RowMarks frmXYCrosspoints::rowMarks(int output) const {
    RowMarks marks;
    const int row = routing_->rowOf(output);
    // An output outside the frame has row 0 and gets a RowMarks with every field empty or false.
    if (row == 0)
        return marks;
    marks.routed = routing_->routedInput(row);
    if (routing_->isPending(row))
        marks.pending = routing_->scratchInput(row);
    marks.isProtected = routing_->isProtectedRow(row);
    // sent is set only together with a routed input, so the tooltip's "sent, not read back"
    // appears only on a routed crosspoint.
    marks.sent = marks.routed && routing_->isSent(row);
    return marks;
}

CrosspointMark frmXYCrosspoints::mark(int input, int output) const {
    // Pending is tested first: output 12 read as routed from input 5, with 5 placed on it again,
    // shows Pending at (5, 12), not Routed.
    const RowMarks marks = rowMarks(output);
    // A route placed over a status that reads the same is still to be sent.
    if (marks.pending == input)
        return CrosspointMark::Pending;
    if (marks.routed == input)
        return CrosspointMark::Routed;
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
        tip += marks.sent ? "\nrouted (sent, not read back)" : "\nrouted";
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

// Inputs are checked against the range directly; outputs through rowOf, which is 0 outside the
// frame.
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
    // A second click on the pending crosspoint takes it out of the scratchpad again.
    if (routing_->scratchInput(row) == input && routing_->isPending(row))
        routing_->grid().setText(kColScratch, row, {});
    else
        routing_->place(row, static_cast<std::int16_t>(input));
    return {};
}

void frmXYCrosspoints::read(std::vector<int> rows) {
    // The completion's flag is ignored; the runner is ended first, then any outputs the frame
    // refused are named in one box.
    runner_.read(std::move(rows), [this](bool) {
        runner_.end();
        if (!runner_.refused().empty())
            s_.prompt.tell(sentence(runner_.refused()), PromptIcon::Exclamation);
    });
}

void frmXYCrosspoints::take() {
    // A second operation while either window holds the busy flag returns here without a word.
    if (!runner_.begin())
        return;
    const ChosenRoutes chosen = chosenRoutes(*routing_, 1, routing_->rows(), true);
    // skipped is copied into the completion because it runs after take has returned and chosen is
    // gone.
    const auto afterwards = [this, skipped = chosen.skipped](const SwitchRun& run) {
        if (run.failed) {
            runner_.end();
            s_.prompt.tell(failedRunMessage(run, skipped, routing_->names()),
                           PromptIcon::Exclamation, kRunFailedTitle);
            return;
        }
        if (!skipped.empty())
            s_.prompt.tell(skippedOutputsMessage(skipped, routing_->names(), "were not switched"),
                           PromptIcon::Information, kProtectedTitle);
        // The outputs switched are read back, unless the operator stopped the take.
        std::vector<int> rows;
        // A stopped take leaves routes in notSent, and then nothing is read back; rows outside the
        // frame (rowOf 0) are dropped.
        if (run.notSent.empty())
            for (const Route& route : run.sent)
                if (const int row = routing_->rowOf(route.output))
                    rows.push_back(row);
        if (rows.empty())
            runner_.end();
        else
            read(std::move(rows));
    };
    // With no routes chosen the completion runs at once with an empty run: not failed, no rows, so
    // only the protected box may show and the flag is let go.
    if (chosen.routes.empty())
        afterwards(SwitchRun{});
    else
        runner_.send(chosen.routes, {SwitchKind::Crosspoint, kXYTitle, "Take"}, afterwards);
}

void frmXYCrosspoints::getStatus() {
    if (!runner_.begin())
        return;
    // Rows are 1-based: a frame of 128 outputs reads rows 1 to 128.
    std::vector<int> rows(static_cast<std::size_t>(routing_->rows()));
    std::iota(rows.begin(), rows.end(), 1);
    read(std::move(rows));
}

void frmXYCrosspoints::clearScratch() {
    routing_->clearScratch();
}

void frmXYCrosspoints::toggleProtected(int output) {
    if (routing_->rowOf(output) == 0)
        return;
    // Protection goes through the shared frame routing, so the switch panel sees the same
    // protected outputs.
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
