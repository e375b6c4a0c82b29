#pragma once
// The crosspoint switching panel ("Router/Switch Status") without widgets: the matrix range,
// the status grid with its scratchpad, the busy flag, Get Status and the continual status
// poll, takes, clears, Move Status, the all-call and diagonal patterns and the scratchpad
// files. The widget renders the grid and the fields and forwards the operator's actions.
//
// Get Status and the waits of "Get Status After" let the window system run between
// commands, so the operator can click, edit, load a file or close the panel meanwhile. The
// busy flag refuses the operations that talk to the frame while one runs; every yield asks
// the host whether the panel is closing and stops if so, and every wait has a deadline.

#include "switching/RoutingState.h"
#include "switching/ScratchpadFile.h"
#include "switching/SwitchGrid.h"
#include "views/SpreadGrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessivar {

class clsCardInventory;
class clsControllerCommands;
class IClock;
class IFileSystem;
class IOperatorPrompt;
class ITimeFormatter;

// The texts of the "All Call/Diagonals" frame, as the operator typed them.
struct PatternFields {
    std::string startInput;
    std::string startOutput;
    std::string blockSize;
    std::string stepSize = "1";
    bool useSynch2 = false;
    bool diagonalWrap = true;
    bool getStatusAfter = false;
};

class frmSwitch {
public:
    struct Services {
        clsControllerCommands& commands;
        IOperatorPrompt& prompt;
        IFileSystem& files;
        IClock& clock;
        ITimeFormatter& formatter;
        ISwitchPanelHost& host;
        // The console's routing of the frame: the panel then shares its routing state with
        // the crosspoint view and leaves protected outputs alone. Without it the panel keeps
        // a routing state of its own and nothing is protected.
        FrameRouting* shared = nullptr;
    };

    static constexpr int kWaitInterval = 5; // ms per tick of the wait timer
    static constexpr std::int32_t kWaitCounterLimit = 1'000'000;
    static constexpr int kStatusInterval = 150; // ms between continual status reads
    static constexpr int kHighestOutput = 4096;

    explicit frmSwitch(Services services);

    SpreadGrid& grdStatus() { return routing_->grid(); }
    const SpreadGrid& grdStatus() const { return routing_->grid(); }
    RoutingState& routing() { return *routing_; }

    // Opening: range and grid, the pattern defaults, "Diagonal Wrap" checked. A routing state
    // the crosspoint view already holds for the same range is kept as it is, so opening the
    // panel beside the view loses neither's routes.
    void open(const MatrixRange& range);
    // The range, the grid built again and the labels.
    void loadMtxRegistry(const MatrixRange& range);
    const MatrixRange& range() const { return routing_->range(); }
    // "First Input: 1", "Last Input: 128", "First Output: 1", "Last Output: 128".
    std::string rangeLabel(int index) const;

    bool busy() const { return routing_->busyFlag(); }

    // --- Waiting ---
    // One tick of the 5 ms wait timer.
    void waitTimerTick();
    std::int32_t waitCounter() const { return waitCounter_; }
    // Lets about ms pass while the window system runs; false when the panel is closing.
    // Ends at twice its length at the latest, should the wait timer stop delivering.
    bool waitTime(int milliseconds);

    // --- Status ---
    // "&Get Status".
    void cmdGetStatus();
    // Reads every output's route into the Status column; false when it was stopped (the
    // operator's Stop, or the panel closing).
    bool refreshStatus();
    bool refreshing() const { return refreshing_; }
    // The operator's Stop: the refresh ends after the output it is reading.
    void stopRefresh() { stopRequested_ = true; }

    // "Continual Status": one output on screen per tick of the status timer.
    bool continualStatus = false;
    void statusTick();
    int pollPointer() const { return pollPointer_; }

    // --- Scratchpad ---
    void takeAll();
    void takeSelected();
    // Sends the scratch route of every row from first to last (clamped to the grid).
    void takeRows(int firstRow, int lastRow);
    void clearSelected();
    void clearScratch();
    void moveStatus();
    // "Protect/Unprotect": protects the outputs of the selected rows, or frees them when every
    // one of them is protected already.
    void toggleProtectSelected();

    // Popup menu: "Fill Down", "Fill Up", "Load Diagonal", "Reverse"; "Delete" and "Take"
    // are clearSelected and takeSelected.
    void fillGrid(bool down);
    void loadDiagonal();
    void reverse();

    // --- Patterns ---
    PatternFields fields;
    // Told whenever the panel itself rewrites a field, so the widget shows it.
    std::function<void()> fieldsChanged;
    void allCall();
    void diagonal();
    void allCallInc() { stepStart(true, false); }
    void allCallDec() { stepStart(false, false); }
    void diagonalInc() { stepStart(true, true); }
    void diagonalDec() { stepStart(false, true); }
    // The checks when the field loses the input focus.
    void leaveBlockSize();
    void leaveStepSize();

    // --- Scratchpad files ---
    // "" when written, "Duplicate File Name" when the operator declined to overwrite,
    // "Error in Saving " + name when it could not be written (saveFailure() says why). A
    // failed save leaves any earlier file as it was and no partial one.
    std::string saveScratch(const std::string& fileName, bool fromStatus);
    const std::string& saveFailure() const { return saveFailure_; }
    // "Save..." and "Save Status... " after their dialog: a failure is shown to the operator.
    void saveFile(const std::string& fileName, bool fromStatus);
    // Reads and checks the whole file first; the scratchpad changes only when it reads
    // cleanly, otherwise the operator is told and the scratchpad stays as it was.
    void loadScratch(const std::string& fileName);
    // One line straight into the grid: 0 when taken or ignored, -1 when invalid.
    int processScratchLine(const std::string& line);

private:
    void sendPattern(bool diagonal);
    void stepStart(bool up, bool diagonal);
    // False when the line's output is protected and was left alone.
    bool applyScratchLine(const ScratchLine& line);
    int rowOf(std::int16_t output) const { return output - range().firstOutput + 1; }
    std::int16_t readStatus(std::int16_t output);
    bool isProtected(int output) const;
    void tellSkipped(const std::vector<std::int16_t>& skipped, const std::string& what);

    Services s_;
    std::shared_ptr<RoutingState> routing_;
    // The routing state came from a window that holds it already.
    bool adopted_ = false;
    bool refreshing_ = false;
    bool stopRequested_ = false;
    std::int32_t waitCounter_ = 0;
    int pollPointer_ = 0;
    std::string saveFailure_;
};

} // namespace tessivar
