#include "switching/frmSwitch.h"

#include "commands/clsControllerCommands.h"
#include "common/Clock.h"
#include "common/FileSystem.h"
#include "common/OperatorPrompt.h"
#include "common/TimeFormatter.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/clsCardInventory.h"
#include "switching/FieldNumber.h"

#include <algorithm>
#include <cmath>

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

} // namespace

MatrixRange matrixRangeOf(const clsCardInventory& inventory) {
    MatrixRange range;
    range.lastInput = sumPerBoard(inventory.inputCards(), inventory.inputCount(),
                                  &clsQuorvelBoard::InputsPerBoard);
    range.lastOutput = sumPerBoard(inventory.outputCards(), inventory.outputCount(),
                                   &clsQuorvelBoard::OutputsPerBoard);
    return range;
}

// Taken by the operations that talk to the frame; one that finds it taken does nothing.
class frmSwitch::BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag), taken_(!flag) {
        if (taken_)
            flag_ = true;
    }
    ~BusyFlag() {
        if (taken_)
            flag_ = false;
    }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
    bool taken() const { return taken_; }

private:
    bool& flag_;
    bool taken_;
};

frmSwitch::frmSwitch(Services services) : s_(services) {}

void frmSwitch::open(const MatrixRange& range) {
    loadMtxRegistry(range);
    fields = PatternFields{};
    fields.startInput = std::to_string(range_.firstInput);
    fields.startOutput = std::to_string(range_.firstOutput);
    fields.blockSize = std::to_string(range_.outputs());
    fields.diagonalWrap = true;
    pollPointer_ = 0;
    if (fieldsChanged)
        fieldsChanged();
}

void frmSwitch::loadMtxRegistry(const MatrixRange& range) {
    range_ = range;
    buildSwitchGrid(grid_, range_.firstOutput, range_.outputs());
}

std::string frmSwitch::rangeLabel(int index) const {
    switch (index) {
    case 0:
        return "First Input: " + std::to_string(range_.firstInput);
    case 1:
        return "Last Input: " + std::to_string(range_.lastInput);
    case 2:
        return "First Output: " + std::to_string(range_.firstOutput);
    case 3:
        return "Last Output: " + std::to_string(range_.lastOutput);
    default:
        return {};
    }
}

// --- Waiting ---

void frmSwitch::waitTimerTick() {
    if (waitCounter_ < kWaitCounterLimit)
        ++waitCounter_;
}

bool frmSwitch::waitTime(int milliseconds) {
    const auto ticks =
        std::max<std::int32_t>(2, static_cast<std::int32_t>(std::nearbyint(milliseconds / 5.0)));
    waitCounter_ = 0;
    // A wait timer that stops ticking (a closing panel, a starved event loop) must not hold
    // the panel busy for good.
    const auto deadline = s_.clock.monotonicNow() + IClock::Millis(2LL * ticks * kWaitInterval);
    while (waitCounter_ < ticks) {
        if (!s_.host.pauseFor(kWaitInterval))
            return false;
        if (s_.clock.monotonicNow() >= deadline)
            break;
    }
    return true;
}

// --- Status ---

void frmSwitch::cmdGetStatus() {
    BusyFlag busy(busy_);
    if (busy.taken())
        refreshStatus();
}

std::int16_t frmSwitch::readStatus(std::int16_t output) {
    return s_.commands.getStatus(output, false);
}

bool frmSwitch::refreshStatus() {
    refreshing_ = true;
    stopRequested_ = false;
    const int total = grid_.maxRows();
    bool completed = true;
    for (int row = 1; row <= total; ++row) {
        const auto output = static_cast<std::int16_t>(range_.firstOutput + row - 1);
        std::int16_t input = readStatus(output);
        if (input <= 0)
            input = readStatus(output);
        grid_.setText(kColStatus, row, input > 0 ? std::to_string(input) : kNoRoute);
        s_.host.statusProgress(row, total);
        // The operator may close the panel or press Stop while events run: nothing more is
        // read or written then.
        if (!s_.host.yieldEvents() || stopRequested_) {
            completed = false;
            break;
        }
    }
    refreshing_ = false;
    stopRequested_ = false;
    s_.host.statusProgress(0, 0);
    return completed;
}

void frmSwitch::statusTick() {
    if (!continualStatus)
        return;
    if (pollPointer_ < range_.firstOutput || pollPointer_ > range_.lastOutput)
        pollPointer_ = range_.firstOutput;
    // One pass over the outputs at most: with no row on screen there is nothing to read.
    bool found = false;
    for (int looked = 0; looked < range_.outputs(); ++looked) {
        if (grid_.isRowVisible(rowOf(static_cast<std::int16_t>(pollPointer_)))) {
            found = true;
            break;
        }
        if (++pollPointer_ > range_.lastOutput)
            pollPointer_ = range_.firstOutput;
    }
    if (!found)
        return;
    const auto output = static_cast<std::int16_t>(pollPointer_);
    const int row = rowOf(output);
    std::int16_t input = readStatus(output);
    if (input > 0) {
        grid_.setText(kColStatus, row, std::to_string(input));
    } else {
        input = readStatus(output);
        grid_.setText(kColStatus, row, input < 0 ? std::string(kNoRoute) : std::to_string(input));
    }
    ++pollPointer_;
}

// --- Scratchpad ---

void frmSwitch::takeAll() {
    BusyFlag busy(busy_);
    if (busy.taken())
        takeRows(1, grid_.maxRows());
}

void frmSwitch::takeSelected() {
    BusyFlag busy(busy_);
    if (!busy.taken())
        return;
    const CellRange selected = panelSelection(grid_);
    if (!selected.empty())
        takeRows(selected.row1, selected.row2);
}

void frmSwitch::takeRows(int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, grid_.maxRows());
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::int16_t sync = grid_.text(kColSync2, row) == "1" ? 1 : 0;
        // A value no 16-bit field can hold is not sent at all.
        const auto input = fieldInt16(grid_.text(kColScratch, row));
        const auto output = fieldInt16(grid_.text(kColOutput, row));
        if (input && output && *input > 0 && *output > 0)
            s_.commands.doSwitch(*output, *input, false, sync);
    }
}

void frmSwitch::clearSelected() {
    tessivar::clearSelected(grid_);
}

void frmSwitch::clearScratch() {
    tessivar::clearScratch(grid_);
}

void frmSwitch::moveStatus() {
    tessivar::moveStatus(grid_);
}

void frmSwitch::fillGrid(bool down) {
    const std::string failure = gridFill(grid_, down);
    if (!failure.empty())
        s_.prompt.tell("Error in Fill of the preset grid.\r" + failure);
}

void frmSwitch::loadDiagonal() {
    const std::string failure = gridDiagonal(grid_);
    if (!failure.empty())
        s_.prompt.tell("Unable to load diagonal!\r" + failure);
}

void frmSwitch::reverse() {
    reverseSelection(grid_);
}

// --- Patterns ---

void frmSwitch::allCall() {
    sendPattern(false);
}

void frmSwitch::diagonal() {
    sendPattern(true);
}

void frmSwitch::sendPattern(bool diagonal) {
    BusyFlag busy(busy_);
    if (!busy.taken())
        return;
    const std::int16_t sync = fields.useSynch2 ? 1 : 0;
    const auto startInput = fieldInt16(fields.startInput);
    const auto startOutput = fieldInt16(fields.startOutput);
    // The block is added before rounding; a sum beyond a 16-bit field sends nothing.
    const auto end = roundToInt16(fieldValue(fields.startOutput) + fieldValue(fields.blockSize));
    if (startInput && startOutput && end && *startInput > 0 && *startOutput > 0) {
        const int last = *end - 1;
        if (last <= kHighestOutput && last >= *startOutput) {
            int input = *startInput;
            for (int output = *startOutput; output <= last; ++output) {
                // Without the wrap a diagonal walks on past the last input; inputs beyond a
                // 16-bit field are skipped, never wrapped into negative numbers.
                if (input <= 32767)
                    s_.commands.doSwitch(static_cast<std::int16_t>(output),
                                         static_cast<std::int16_t>(input), false, sync);
                if (diagonal && ++input > range_.lastInput && fields.diagonalWrap)
                    input = range_.firstInput;
            }
        }
    }
    if (fields.getStatusAfter) {
        if (!waitTime(300))
            return;
        refreshStatus();
    }
}

void frmSwitch::stepStart(bool up, bool diagonal) {
    if (busy_)
        return;
    const auto start = fieldInt16(fields.startInput);
    const auto step = fieldInt16(fields.stepSize);
    // A step of nothing or backwards would walk the start input out of the range.
    if (!start || !step || *step <= 0)
        return;
    int next = up ? *start + *step : *start - *step;
    if (up && next > range_.lastInput)
        next = range_.firstInput;
    if (!up && next < range_.firstInput)
        next = range_.lastInput;
    fields.startInput = std::to_string(next);
    if (fieldsChanged)
        fieldsChanged();
    sendPattern(diagonal);
}

void frmSwitch::leaveBlockSize() {
    const auto size = fieldInt16(fields.blockSize);
    if (!size || *size <= 0) {
        s_.prompt.tell(fields.blockSize + " Is not a valid block size!");
        return;
    }
    fields.blockSize = std::to_string(*size);
    if (fieldsChanged)
        fieldsChanged();
}

void frmSwitch::leaveStepSize() {
    const auto step = fieldInt16(fields.stepSize);
    if (!step || *step <= 0 || *step >= range_.lastOutput - range_.firstOutput) {
        s_.prompt.tell(fields.stepSize + " is an invalid Increment/Decrement step size!");
        return;
    }
    fields.stepSize = std::to_string(*step);
    if (fieldsChanged)
        fieldsChanged();
}

// --- Scratchpad files ---

std::string frmSwitch::saveScratch(const std::string& fileName, bool fromStatus) {
    saveFailure_.clear();
    // Any existing name is asked about, also a file that cannot be read.
    if (s_.files.exists(fileName) &&
        !s_.prompt.askYesNo("File Exists.\rDo You wish to overwrite file?", "Preset Save"))
        return "Duplicate File Name";
    const LocalDateTime now = s_.clock.localNow();
    const std::string text =
        scratchHeaderLine(s_.formatter.shortDate(now), s_.formatter.timeOfDay(now)) + "\r\n" +
        scratchBody(grid_, fromStatus ? kColStatus : kColScratch);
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
        s_.prompt.tell("Unable to Open Scratchpad File:" + fileName + "\rError # " +
                           (number >= 0 ? " " : "") + std::to_string(number) + "\r" +
                           file.error.description,
                       PromptIcon::Exclamation);
        return;
    }
    const ScratchRead read = readScratchText(*file.text, range_.firstOutput, range_.lastOutput);
    if (!read.valid) {
        s_.prompt.tell("Invalid Information in Scratchpad File", PromptIcon::None, "File Open");
        return;
    }
    grid_.beginUpdate();
    tessivar::clearScratch(grid_);
    for (const ScratchLine& line : read.entries)
        applyScratchLine(line);
    grid_.endUpdate();
}

int frmSwitch::processScratchLine(const std::string& line) {
    const ScratchLine parsed = parseScratchLine(line, range_.firstOutput, range_.lastOutput);
    if (parsed.kind == ScratchLine::Kind::Invalid)
        return -1;
    applyScratchLine(parsed);
    return 0;
}

void frmSwitch::applyScratchLine(const ScratchLine& line) {
    if (line.kind == ScratchLine::Kind::Route)
        grid_.setText(kColScratch, rowOf(line.output), std::to_string(line.input));
    else if (line.kind == ScratchLine::Kind::Sync)
        grid_.setText(kColSync2, rowOf(line.output), "1");
}

} // namespace tessivar
