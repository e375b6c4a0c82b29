#include "switching/RoutingState.h"

#include "commands/clsControllerCommands.h"
#include "common/OperatorPrompt.h"
#include "link/CommandChannel.h"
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

RoutingState::RoutingState(PortNames* names, ProtectedOutputs* protection, RouteBoard* board)
    : names_(names), protection_(protection), board_(board) {
    if (names_)
        namesChanged_ = names_->changed.subscribe([this] { grid_.refreshAll(); });
    grid_.setAnnotator([this](int col, int row) { return annotation(col, row); });
    if (protection_)
        protectionChanged_ = protection_->changed.subscribe([this] { colourProtectedRows(); });
    if (board_)
        boardHeard_ = board_->subscribe([this](const RouteNews& news) { apply(news); });
    scratchChanged_ = grid_.watchCells([this](int col1, int row1, int col2, int row2) {
        if (col1 <= kColScratch && col2 >= kColScratch)
            dropChangedPlacements(row1, row2);
    });
}

void RoutingState::build(const MatrixRange& range) {
    if (busy_)
        operation_.request_stop();
    range_ = range;
    ++generation_;
    placed_.clear();
    sent_.clear();
    grid_.beginUpdate();
    buildSwitchGrid(grid_, range_.firstOutput, range_.outputs());
    colourProtectedRows();
    grid_.endUpdate();
}

bool RoutingState::beginOperation(std::stop_source stop) {
    if (busy_)
        return false;
    busy_ = true;
    operation_ = std::move(stop);
    return true;
}

void RoutingState::endOperation() {
    busy_ = false;
    operation_ = std::stop_source(std::nostopstate);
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
    return scratch && (scratch != routedInput(row) || isPlaced(row));
}

void RoutingState::place(int row, std::int16_t input) {
    if (row < 1 || row > rows())
        return;
    grid_.setText(kColScratch, row, std::to_string(input));
    placed_[row] = input;
    // The cell may have held the input already: the row is pending now all the same.
    grid_.refreshRow(row);
}

bool RoutingState::isPlaced(int row) const {
    const auto it = placed_.find(row);
    return it != placed_.end() && scratchInput(row) == it->second;
}

void RoutingState::dropChangedPlacements(int firstRow, int lastRow) {
    for (auto it = placed_.lower_bound(firstRow); it != placed_.end() && it->first <= lastRow;) {
        if (scratchInput(it->first) != it->second)
            it = placed_.erase(it);
        else
            ++it;
    }
}

void RoutingState::learn(const RouteNews& news) {
    if (board_)
        board_->notify(news); // this state hears it too
    else
        apply(news);
}

void RoutingState::apply(const RouteNews& news) {
    const int row = rowOf(news.output);
    if (row == 0)
        return;
    if (news.sent) {
        sent_.insert(row);
        // The operator's placement has gone out: from now on the status says what it is.
        if (const auto it = placed_.find(row);
            it != placed_.end() && std::to_string(it->second) == news.status)
            placed_.erase(it);
    } else {
        sent_.erase(row);
    }
    notCurrent_.erase(row);
    grid_.beginUpdate();
    grid_.setText(kColStatus, row, news.status);
    grid_.refreshRow(row);
    grid_.endUpdate();
}

bool RoutingState::isProtectedRow(int row) const {
    return protection_ && row >= 1 && row <= rows() && protection_->isProtected(outputOfRow(row));
}

Subscription RoutingState::watchRows(std::function<void(int firstRow, int lastRow)> watcher) {
    return grid_.watchCells(
        [watcher = std::move(watcher)](int, int row1, int, int row2) { watcher(row1, row2); });
}

void RoutingState::clearScratch() {
    clearCells(kColScratch, 1, kColSync2, rows());
}

void RoutingState::clearSelected() {
    CellRange r = panelSelection(grid_);
    r.col1 = std::max(r.col1, kColScratch);
    if (!r.empty())
        clearCells(r.col1, r.row1, r.col2, r.row2);
}

void RoutingState::clearCells(int firstCol, int firstRow, int lastCol, int lastRow) {
    ClearedCells cleared{generation_, firstRow, firstCol, {}};
    bool work = false;
    for (int row = firstRow; row <= lastRow; ++row) {
        auto& texts = cleared.texts.emplace_back();
        for (int col = firstCol; col <= lastCol; ++col) {
            texts.push_back(grid_.text(col, row));
            // An unchecked Sync2 box is no work of the operator's; a scratch route or a mark is.
            work = work || (col == kColSync2 ? texts.back() == "1" : !texts.back().empty());
        }
    }
    // Emptying empty cells loses nothing: an earlier clear stays the one to undo. Kept before
    // the cells are emptied, so the windows told of the change can offer the undo.
    if (work)
        undo_ = std::move(cleared);
    grid_.clearRange(firstCol, firstRow, lastCol, lastRow);
}

void RoutingState::undoClear() {
    if (!canUndoClear())
        return;
    const ClearedCells cleared = std::move(*undo_);
    undo_.reset();
    grid_.beginUpdate();
    for (std::size_t r = 0; r < cleared.texts.size(); ++r)
        for (std::size_t c = 0; c < cleared.texts[r].size(); ++c)
            grid_.setText(cleared.firstCol + static_cast<int>(c),
                          cleared.firstRow + static_cast<int>(r), cleared.texts[r][c]);
    grid_.endUpdate();
}

std::string RoutingState::annotation(int col, int row) const {
    if (col == kColOutput)
        return names_ ? names_->name(PortKind::Output, outputOfRow(row)) : std::string();
    std::string note;
    if (col == kColStatus || col == kColScratch) {
        if (const auto input = positiveInput(grid_.text(col, row)); input && names_)
            note = names_->name(PortKind::Input, *input);
    }
    if (col == kColStatus && isSent(row))
        note += note.empty() ? "(sent)" : " (sent)";
    if (col == kColStatus && isNotCurrent(row))
        note += note.empty() ? "(not current)" : " (not current)";
    return note;
}

void RoutingState::markNotCurrent(const std::vector<int>& rows) {
    if (rows.empty())
        return;
    grid_.beginUpdate();
    for (int row : rows) {
        if (row < 1 || row > this->rows())
            continue;
        notCurrent_.insert(row);
        grid_.refreshRow(row);
    }
    grid_.endUpdate();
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

ChosenRoutes chosenRoutes(const RoutingState& state, int firstRow, int lastRow, bool pendingOnly) {
    ChosenRoutes chosen;
    const SpreadGrid& grid = state.grid();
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
            chosen.skipped.push_back(*output);
            continue;
        }
        chosen.routes.push_back({*output, *input, sync});
    }
    return chosen;
}

std::string failedRunMessage(const SwitchRun& run, const std::vector<std::int16_t>& skipped,
                             const PortNames* names) {
    std::vector<std::int16_t> taken;
    for (const Route& r : run.sent)
        taken.push_back(r.output);
    std::vector<std::int16_t> notTaken;
    for (const Route& r : run.notSent)
        notTaken.push_back(r.output);
    std::string message;
    if (!run.refused.empty()) {
        message = sentence(run.refused);
    } else if (!notTaken.empty()) {
        const std::string first = std::to_string(notTaken.front());
        if (run.unanswered) {
            // The switch went out: the frame may have made it. Only a read can tell.
            message = "The frame did not answer the switch of output " + first +
                      ", so its route is not known; nothing after it was sent.";
            notTaken.erase(notTaken.begin());
        } else {
            message = "The switch of output " + first +
                      " could not be sent: the link to the frame is down.";
        }
    }
    message += "\rTaken: " + (taken.empty() ? std::string("none") : outputListText(taken, names));
    if (!notTaken.empty())
        message += "\rNot taken: " + outputListText(notTaken, names);
    if (!skipped.empty())
        message += "\r" + skippedOutputsMessage(skipped, names, "were not switched");
    return message;
}

namespace {

// One output read or switched, as the work reports it: output n of total, and its input
// (0 when a read brought none).
struct RouteReport {
    int n = 0;
    int total = 0;
    std::int16_t output = 0;
    std::int16_t input = 0;
    bool sent = false; // a switch answered, not a read
};

// Get Status's read of one output: a second try when the first brings no input.
std::int16_t readRoute(clsControllerCommands& commands, std::int16_t output) {
    const std::int16_t input = commands.getStatus(output, false);
    return input > 0 ? input : commands.getStatus(output, false);
}

} // namespace

RouteRunner::RouteRunner(std::shared_ptr<RoutingState> state, IFrameCalls& calls,
                         ISwitchPanelHost& host)
    : state_(std::move(state)), calls_(calls), host_(host) {}

RouteRunner::~RouteRunner() {
    // The window closes: a run under way ends after its command, and the other window may
    // talk to the frame at once.
    stop_.request_stop();
    end();
}

bool RouteRunner::begin() {
    std::stop_source fresh;
    if (!state_->beginOperation(fresh))
        return false;
    stop_ = fresh;
    holds_ = true;
    return true;
}

void RouteRunner::end() {
    if (!holds_)
        return;
    holds_ = false;
    state_->endOperation();
}

IFrameCalls::Options RouteRunner::options() {
    running_ = true;
    IFrameCalls::Options options;
    options.stop = stop_.get_token();
    options.progress = [this, generation = state_->generation()](std::any value) {
        const auto& report = std::any_cast<const RouteReport&>(value);
        if (state_->generation() != generation)
            return; // the rows stand for other outputs now; build() has asked the run to stop
        state_->learn({report.output,
                       report.input > 0 ? std::to_string(report.input) : std::string(kNoRoute),
                       report.sent});
        host_.statusProgress(report.n, report.total);
    };
    return options;
}

void RouteRunner::finish() {
    running_ = false;
    host_.statusProgress(0, 0);
}

void RouteRunner::read(std::vector<int> rows, std::function<void(bool completed)> then) {
    std::vector<std::int16_t> outputs;
    outputs.reserve(rows.size());
    for (int row : rows)
        outputs.push_back(state_->outputOfRow(row));
    const int generation = state_->generation();
    struct ReadEnd {
        bool completed = false;
        // How many outputs were read before it ended, and why it ended early.
        std::size_t read = 0;
        std::string why;
    };
    refused_.clear();
    callFrame(
        calls_,
        [outputs = std::move(outputs)](FrameAccess& f) {
            ReadEnd end;
            const int total = static_cast<int>(outputs.size());
            for (int n = 1; n <= total; ++n) {
                // Between outputs: due poll steps go, and a Stop, a closed window or a lost
                // link ends the read here.
                if ((n > 1 && !f.goOn()) || !(end.why = f.refusal()).empty())
                    return end;
                const std::int16_t output = outputs[static_cast<std::size_t>(n - 1)];
                const std::int16_t input = readRoute(f.commands, output);
                // A read the link took down with it says nothing of the route.
                if (!(end.why = f.refusal()).empty())
                    return end;
                f.report(RouteReport{n, total, output, input > 0 ? input : std::int16_t{0}});
                end.read = static_cast<std::size_t>(n);
            }
            end.completed = true;
            return end;
        },
        [this, generation, rows = std::move(rows), then = std::move(then)](const ReadEnd& end) {
            finish();
            const bool current = state_->generation() == generation;
            if (!end.why.empty() && current) {
                refused_ = end.why + (end.read == 0 ? ": nothing was read"
                                                    : ": the outputs not read are not current");
                state_->markNotCurrent(std::vector<int>(
                    rows.begin() + static_cast<std::ptrdiff_t>(end.read), rows.end()));
            }
            if (then)
                then(end.completed && current);
        },
        options());
}

void RouteRunner::send(std::vector<Route> routes, SwitchOrigin origin,
                       std::function<void(const SwitchRun&)> then) {
    // What each output was routed to as this window showed it when the operator took.
    std::vector<std::string> before;
    before.reserve(routes.size());
    for (const Route& r : routes) {
        const int row = state_->rowOf(r.output);
        before.push_back(inputText(row > 0 ? state_->routedInput(row) : std::nullopt));
    }
    callFrame(
        calls_,
        [routes = std::move(routes), before = std::move(before), origin = std::move(origin),
         stop = stop_.get_token()](FrameAccess& f) {
            SwitchRun run;
            // With no link nothing of the take is tried, and the operator is told why.
            if (const std::string why = f.refusal(); !why.empty()) {
                run.notSent = routes;
                run.failed = true;
                run.refused = nothingSent(why);
                return run;
            }
            const int total = static_cast<int>(routes.size());
            for (int n = 1; n <= total; ++n) {
                const auto at = routes.begin() + (n - 1);
                // A take goes out back to back, as one salvo: no poll step between its
                // switches.
                if (n > 1 && !f.carryOn()) {
                    run.notSent.assign(at, routes.end());
                    // Not the operator's Stop: the link went or the program ends.
                    run.failed = !stop.stop_requested();
                    break;
                }
                // A switch that went unanswered or found no link ends the run: the operator
                // decides what happens to the rest, nothing is sent again behind his back.
                const bool answered = f.commands.doSwitch(at->output, at->input, false, at->sync);
                SwitchRecord record;
                record.kind = origin.kind;
                record.target = "Output " + std::to_string(at->output);
                record.output = at->output;
                record.before = before[static_cast<std::size_t>(n - 1)];
                record.after = inputText(at->input, at->sync != 0);
                record.window = origin.window;
                record.how = origin.how;
                noteSwitch(f, std::move(record));
                if (!answered) {
                    run.notSent.assign(at, routes.end());
                    run.failed = true;
                    const auto outcome = f.channel.lastOutcome();
                    // The line may have gone out before the link went under it.
                    run.unanswered = outcome == ICommandChannel::Outcome::Silent ||
                                     outcome == ICommandChannel::Outcome::Cut ||
                                     outcome == ICommandChannel::Outcome::Dropped;
                    break;
                }
                run.sent.push_back(*at);
                f.report(RouteReport{n, total, at->output, at->input, true});
            }
            return run;
        },
        [this, then = std::move(then)](const SwitchRun& run) {
            finish();
            if (then)
                then(run);
        },
        options());
}

void RouteRunner::readOne(int row) {
    if (readingOne_)
        return;
    readingOne_ = true;
    const int generation = state_->generation();
    const std::int16_t output = state_->outputOfRow(row);
    callFrame(
        calls_, [output](FrameAccess& f) { return readRoute(f.commands, output); },
        [this, generation, output](std::int16_t input) {
            readingOne_ = false;
            if (state_->generation() == generation)
                state_->learn(
                    {output, input < 0 ? std::string(kNoRoute) : std::to_string(input), false});
        });
}

FrameRouting::FrameRouting(ISettingsStore& store)
    : names_(store), protection_(store), links_(store) {
    heard_ = board_.subscribe([this](const RouteNews& news) { known_[news.output] = news.status; });
}

std::optional<std::int16_t> FrameRouting::knownInput(std::int16_t output) const {
    const auto it = known_.find(output);
    return it == known_.end() ? std::nullopt : positiveInput(it->second);
}

void FrameRouting::setFrame(const std::string& frameKey) {
    known_.clear();
    path_ = frameKey;
    names_.setFrame(frameKey);
    protection_.setFrame(frameKey);
}

void FrameRouting::connectThrough(const std::string& path, IOperatorPrompt& prompt) {
    if (!links_.isLinked(path)) {
        const StoredFrame own = links_.stored(path);
        std::vector<StoredFrame> others;
        if (own.names == 0 && own.protectedOutputs == 0)
            for (StoredFrame& frame : links_.storedFrames())
                if (frame.key != path)
                    others.push_back(std::move(frame));
        // The same frame reached another way would otherwise start with nothing protected,
        // and nobody would notice.
        if (!others.empty()) {
            std::vector<std::string> choices;
            for (const StoredFrame& frame : others)
                choices.push_back(storedFrameText(frame));
            const int picked = prompt.pick(
                kWhichFrameTitle,
                "No names or protected outputs are stored for the frame reached through " + path +
                    ".\rIs it one of these frames, reached another way? Its names and protected "
                    "outputs are then in force here too.",
                choices, "Same Frame", "Another Frame");
            if (picked >= 0 && picked < static_cast<int>(others.size()))
                links_.link(path, others[static_cast<std::size_t>(picked)].key);
        }
    }
    const std::string frame = links_.frameOf(path);
    // Another frame, or the same one after a while: what was known of its routes may not hold.
    known_.clear();
    path_ = path;
    names_.setFrame(frame);
    protection_.setFrame(frame);
}

std::string FrameRouting::protectionInForce() const {
    if (frame().empty())
        return "Protection in force: none (no frame connected)";
    const std::size_t count = protection_.outputs().size();
    std::string text =
        "Protection in force: " + frame() + " (" +
        (count == 0 ? std::string("no outputs")
                    : std::to_string(count) + (count == 1 ? " output" : " outputs")) +
        " protected)";
    if (path_ != frame())
        text += ", reached through " + path_;
    return text;
}

std::shared_ptr<RoutingState> FrameRouting::routing() {
    if (auto held = routing_.lock())
        return held;
    auto fresh = std::make_shared<RoutingState>(&names_, &protection_, &board_);
    routing_ = fresh;
    return fresh;
}

} // namespace tessivar
