/*
 * Drives the switch panel: it builds or adopts the routing state, sends grid takes and generated
 * patterns through a run object, polls status one output at a time, and saves and loads scratchpad
 * files. Each frame operation is bracketed by runner_.begin() and runner_.end(). end is called
 * from a completion callback, or from refreshStatus's callback when a status read follows a run.
 * Protection is checked before routes are sent or scratch lines applied, and the outputs left out
 * are reported in one box.
 */
#include "switching/frmSwitch.h"

#include "common/Clock.h"
#include "common/FileSystem.h"
#include "common/OperatorPrompt.h"
#include "common/TimeFormatter.h"
#include "switching/FieldNumber.h"

#include <algorithm>
#include <numeric>

namespace tessivar {

// Without shared console state the panel makes its own RoutingState from two null pointers;
// adopted_ is true when the state it received was already built, which lets the first open reuse
// it.
frmSwitch::frmSwitch(Services services)
    : s_(services),
      routing_(s_.shared ? s_.shared->routing() : std::make_shared<RoutingState>(nullptr, nullptr)),
      adopted_(routing_->built()), runner_(routing_, s_.calls, s_.host) {}

void frmSwitch::open(const MatrixRange& range) {
    // The state is rebuilt unless it was adopted already built for this same range; because
    // adopted_ is cleared next, every later open rebuilds it.
    if (!adopted_ || routing_->range() != range)
        loadMtxRegistry(range);
    adopted_ = false;
    fields = PatternFields{};
    fields.startInput = std::to_string(range.firstInput);
    fields.startOutput = std::to_string(range.firstOutput);
    fields.blockSize = std::to_string(range.outputs());
    fields.diagonalWrap = true;
    // statusTick moves any pointer outside the output range to the first output.
    pollPointer_ = 0;
    if (fieldsChanged)
        fieldsChanged();
}

void frmSwitch::loadMtxRegistry(const MatrixRange& range) {
    routing_->build(range);
}

std::string frmSwitch::rangeLabel(int index) const {
    switch (index) {
    case 0:
        return "First Input: " + std::to_string(range().firstInput);
    case 1:
        return "Last Input: " + std::to_string(range().lastInput);
    case 2:
        return "First Output: " + std::to_string(range().firstOutput);
    case 3:
        return "Last Output: " + std::to_string(range().lastOutput);
    default:
        return {};
    }
}

// --- Status ---

void frmSwitch::cmdGetStatus() {
    if (runner_.begin())
        refreshStatus();
}

// The read covers rows 1..maxRows and its callback ends the run, so a run must already be begun:
// cmdGetStatus begins one, and after a pattern with a status read it is the run sendRoutes left
// open.
void frmSwitch::refreshStatus() {
    std::vector<int> rows(static_cast<std::size_t>(grdStatus().maxRows()));
    std::iota(rows.begin(), rows.end(), 1);
    runner_.read(std::move(rows), [this](bool) {
        runner_.end();
        // Said, not left for the operator to notice that the column did not move.
        if (!runner_.refused().empty())
            s_.prompt.tell(sentence(runner_.refused()), PromptIcon::Exclamation);
    });
}

void frmSwitch::statusTick() {
    if (!continualStatus)
        return;
    if (pollPointer_ < range().firstOutput || pollPointer_ > range().lastOutput)
        pollPointer_ = range().firstOutput;
    // One pass over the outputs at most: with no row on screen there is nothing to read.
    bool found = false;
    // Example: with outputs 1..4, the pointer at 3 and output 3's row hidden but output 4's
    // visible, the row of output 4 is read and the pointer becomes 5, which the next tick puts
    // back at 1.
    for (int looked = 0; looked < range().outputs(); ++looked) {
        if (grdStatus().isRowVisible(rowOf(static_cast<std::int16_t>(pollPointer_)))) {
            found = true;
            break;
        }
        if (++pollPointer_ > range().lastOutput)
            pollPointer_ = range().firstOutput;
    }
    if (!found)
        return;
    runner_.readOne(rowOf(static_cast<std::int16_t>(pollPointer_)));
    ++pollPointer_;
}

// --- Scratchpad ---

void frmSwitch::takeAll() {
    takeRows(1, grdStatus().maxRows(), "Take All");
}

void frmSwitch::takeSelected() {
    if (busy())
        return;
    const CellRange selected = panelSelection(grdStatus());
    if (selected.empty())
        return;
    // Only the selection's rows count; its columns do not limit what is taken.
    const ChosenRoutes chosen = chosenRoutes(*routing_, selected.row1, selected.row2);
    // A click on a column's header selects every row: taking it is a Take All of a live
    // frame, which the operator may not have meant. The routes asked about are the ones sent.
    if (wholeColumnsSelected(grdStatus()) && !chosen.routes.empty() &&
        !s_.prompt.confirm("Take all " + std::to_string(chosen.routes.size()) + " outputs?"))
        return;
    if (runner_.begin())
        sendRoutes(chosen, false, {SwitchKind::Take, kTitle, "Take Selected"});
}

void frmSwitch::takeRows(int firstRow, int lastRow, const std::string& how) {
    if (runner_.begin())
        sendRoutes(chosenRoutes(*routing_, firstRow, lastRow), false,
                   {SwitchKind::Take, kTitle, how});
}

void frmSwitch::sendRoutes(const ChosenRoutes& chosen, bool statusAfter, SwitchOrigin origin) {
    // The callback holds its own copy of the skipped list, and it runs both after a real run and
    // directly when no route was chosen.
    const auto afterwards = [this, skipped = chosen.skipped, statusAfter](const SwitchRun& run) {
        if (run.failed) {
            runner_.end();
            s_.prompt.tell(failedRunMessage(run, skipped, routing_->names()),
                           PromptIcon::Exclamation, kRunFailedTitle);
            return;
        }
        tellSkipped(skipped, "were not switched");
        // A run the operator stopped is not read back either: nothing more was asked for.
        if (!statusAfter || !run.notSent.empty()) {
            runner_.end();
            return;
        }
        // The frame gets a moment to make the routes before they are read; the flag stays
        // with the panel meanwhile.
        s_.host.runLater(kStatusAfterDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock())
                refreshStatus();
        });
    };
    // With no routes the runner is bypassed but afterwards still runs with a default run, so the
    // run begun by the caller is still closed.
    if (chosen.routes.empty())
        afterwards(SwitchRun{});
    else
        runner_.send(chosen.routes, std::move(origin), afterwards);
}

bool frmSwitch::isProtected(int output) const {
    // A state without a protection store protects nothing.
    return routing_->protection() && routing_->protection()->isProtected(output);
}

void frmSwitch::tellSkipped(const std::vector<std::int16_t>& skipped, const std::string& what) {
    if (!skipped.empty())
        s_.prompt.tell(skippedOutputsMessage(skipped, routing_->names(), what),
                       PromptIcon::Information, kProtectedTitle);
}

void frmSwitch::clearSelected() {
    routing_->clearSelected();
}

void frmSwitch::clearScratch() {
    routing_->clearScratch();
}

void frmSwitch::undoClear() {
    routing_->undoClear();
}

void frmSwitch::moveStatus() {
    tessivar::moveStatus(grdStatus());
}

void frmSwitch::toggleProtectSelected() {
    // Protection lives in the shared console state, so a standalone panel cannot change it.
    if (!s_.shared)
        return;
    const CellRange selected = panelSelection(grdStatus());
    if (selected.empty())
        return;
    std::vector<std::int16_t> outputs;
    bool allProtected = true;
    for (int row = selected.row1; row <= selected.row2; ++row) {
        outputs.push_back(routing_->outputOfRow(row));
        allProtected = allProtected && routing_->isProtectedRow(row);
    }
    // A column's header selects every output of the frame: asked first, like a take of it.
    if (wholeColumnsSelected(grdStatus()) &&
        !s_.prompt.confirm((allProtected ? "Unprotect all " : "Protect all ") +
                           std::to_string(outputs.size()) + " outputs?"))
        return;
    // If any selected row is unprotected, the whole selection is protected; only when all rows are
    // protected are they all unprotected. For example, rows 2..4 with only row 2 protected become
    // all protected.
    s_.shared->protection().setProtected(outputs, !allProtected);
}

void frmSwitch::fillGrid(bool down) {
    const std::string failure = gridFill(grdStatus(), down);
    if (!failure.empty())
        s_.prompt.tell("Error in Fill of the preset grid.\r" + failure);
}

void frmSwitch::loadDiagonal() {
    const std::string failure = gridDiagonal(grdStatus());
    if (!failure.empty())
        s_.prompt.tell("Unable to load diagonal!\r" + failure);
}

void frmSwitch::reverse() {
    reverseSelection(grdStatus());
}

// --- Patterns ---

void frmSwitch::allCall() {
    sendPattern(false, "All Call");
}

void frmSwitch::diagonal() {
    sendPattern(true, "Diagonal");
}

void frmSwitch::sendPattern(bool diagonal, const std::string& how) {
    if (!runner_.begin())
        return;
    const std::int16_t sync = fields.useSynch2 ? 1 : 0;
    const auto startInput = fieldInt16(fields.startInput);
    const auto startOutput = fieldInt16(fields.startOutput);
    // The block is added before rounding; a sum beyond a 16-bit field sends nothing.
    const auto end = roundToInt16(fieldValue(fields.startOutput) + fieldValue(fields.blockSize));
    ChosenRoutes chosen;
    // Any unusable field leaves chosen empty; sendRoutes is still called, so the run begun above
    // is closed.
    if (startInput && startOutput && end && *startInput > 0 && *startOutput > 0) {
        const int last = *end - 1;
        if (last <= kHighestOutput && last >= *startOutput) {
            int input = *startInput;
            for (int output = *startOutput; output <= last; ++output) {
                // A protected output keeps its input; the outputs after it still get the
                // inputs the pattern gives them.
                if (isProtected(output))
                    chosen.skipped.push_back(static_cast<std::int16_t>(output));
                // Without the wrap a diagonal walks on past the last input; inputs beyond a
                // 16-bit field are skipped, never wrapped into negative numbers.
                else if (input <= 32767)
                    chosen.routes.push_back({static_cast<std::int16_t>(output),
                                             static_cast<std::int16_t>(input), sync});
                // An All Call never advances the input. With the wrap, moving past lastInput
                // restarts at firstInput.
                if (diagonal && ++input > range().lastInput && fields.diagonalWrap)
                    input = range().firstInput;
            }
        }
    }
    sendRoutes(chosen, fields.getStatusAfter, {SwitchKind::Pattern, kTitle, how});
}

void frmSwitch::stepStart(bool up, bool diagonal) {
    if (busy())
        return;
    const auto start = fieldInt16(fields.startInput);
    const auto step = fieldInt16(fields.stepSize);
    // A step of nothing or backwards would walk the start input out of the range.
    if (!start || !step || *step <= 0)
        return;
    // Going past an end restarts at the other end rather than wrapping by the remainder: with
    // inputs 1..16, start 15 and step 4, the result 19 becomes firstInput.
    int next = up ? *start + *step : *start - *step;
    if (up && next > range().lastInput)
        next = range().firstInput;
    if (!up && next < range().firstInput)
        next = range().lastInput;
    fields.startInput = std::to_string(next);
    if (fieldsChanged)
        fieldsChanged();
    // The new start is shown before the pattern is sent; sendPattern does its own begin, so if
    // begin is refused the new start stays and nothing is sent.
    sendPattern(diagonal, std::string(diagonal ? "Diagonal " : "All Call ") + (up ? "Inc" : "Dec"));
}

void frmSwitch::leaveBlockSize() {
    const auto size = fieldInt16(fields.blockSize);
    if (!size || *size <= 0) {
        s_.prompt.tell(fields.blockSize + " Is not a valid block size!");
        return;
    }
    // A valid entry is written back as the parsed number's decimal text; an invalid one stays in
    // the box as typed.
    fields.blockSize = std::to_string(*size);
    if (fieldsChanged)
        fieldsChanged();
}

void frmSwitch::leaveStepSize() {
    const auto step = fieldInt16(fields.stepSize);
    // The step must be below lastOutput - firstOutput, so outputs 1..16 allow steps 1..14.
    if (!step || *step <= 0 || *step >= range().lastOutput - range().firstOutput) {
        s_.prompt.tell(fields.stepSize + " is an invalid Increment/Decrement step size!");
        return;
    }
    fields.stepSize = std::to_string(*step);
    if (fieldsChanged)
        fieldsChanged();
}

// --- Scratchpad files ---

std::string frmSwitch::saveScratch(const std::string& fileName, bool fromStatus) {
    // Cleared first so that saveFile never shows the reason of an earlier failed write.
    saveFailure_.clear();
    // Any existing name is asked about, also a file that cannot be read; overwriting loses
    // that file's routes, so No is the default.
    if (s_.files.exists(fileName) &&
        !s_.prompt.confirm("File Exists.\rDo You wish to overwrite file?", "Preset Save"))
        return "Duplicate File Name";
    const LocalDateTime now = s_.clock.localNow();
    // fromStatus saves what the frame reports instead of what the operator typed; the body follows
    // the header's CR LF.
    const std::string text =
        scratchHeaderLine(s_.formatter.shortDate(now), s_.formatter.timeOfDay(now)) + "\r\n" +
        scratchBody(grdStatus(), fromStatus ? kColStatus : kColScratch);
    if (auto failure = s_.files.replaceFile(fileName, text)) {
        saveFailure_ = failure->description;
        return "Error in Saving " + fileName;
    }
    return {};
}

void frmSwitch::saveFile(const std::string& fileName, bool fromStatus) {
    const std::string result = saveScratch(fileName, fromStatus);
    // A declined overwrite has already been answered by the operator; a failed write has not.
    if (!result.empty() && result != "Duplicate File Name")
        s_.prompt.tell(result + "\r" + saveFailure_, PromptIcon::Exclamation);
}

void frmSwitch::loadScratch(const std::string& fileName) {
    const FileRead file = s_.files.readFile(fileName);
    if (!file.text) {
        const int number = file.error.number;
        // A non-negative error number gets an extra space after "Error # ".
        s_.prompt.tell("Unable to Open Scratchpad File:" + fileName + "\rError # " +
                           (number >= 0 ? " " : "") + std::to_string(number) + "\r" +
                           file.error.description,
                       PromptIcon::Exclamation);
        return;
    }
    const ScratchRead read = readScratchText(*file.text, range().firstOutput, range().lastOutput);
    // An invalid file changes nothing, because the grid is cleared only after the whole text has
    // been read.
    if (!read.valid) {
        s_.prompt.tell("Invalid Information in Scratchpad File", PromptIcon::None, "File Open");
        return;
    }
    SpreadGrid& grid = grdStatus();
    std::vector<std::int16_t> skipped;
    grid.beginUpdate();
    // Scratch and Sync2 are cleared first, so rows the file does not mention end empty and
    // unchecked; a later line for the same output overwrites an earlier one.
    tessivar::clearScratch(grid);
    for (const ScratchLine& line : read.entries)
        if (!applyScratchLine(line))
            skipped.push_back(line.output);
    grid.endUpdate();
    tellSkipped(skipped, "were left out of the scratchpad");
}

int frmSwitch::processScratchLine(const std::string& line) {
    const ScratchLine parsed = parseScratchLine(line, range().firstOutput, range().lastOutput);
    if (parsed.kind == ScratchLine::Kind::Invalid)
        return -1;
    // A line for a protected output is dropped without a box here; only an Invalid line returns
    // -1.
    applyScratchLine(parsed);
    return 0;
}

bool frmSwitch::applyScratchLine(const ScratchLine& line) {
    if (line.kind != ScratchLine::Kind::Route && line.kind != ScratchLine::Kind::Sync)
        return true;
    // A protected output's row keeps its scratch cell and Sync2 box; returning false puts the
    // output in the skipped report.
    if (isProtected(line.output))
        return false;
    if (line.kind == ScratchLine::Kind::Route)
        grdStatus().setText(kColScratch, rowOf(line.output), std::to_string(line.input));
    else
        grdStatus().setText(kColSync2, rowOf(line.output), "1");
    return true;
}

} // namespace tessivar
