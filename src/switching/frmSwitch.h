#pragma once
// The crosspoint switching panel ("Router/Switch Status") without widgets: the matrix range,
// the status grid with its scratchpad, the busy flag, Get Status and the continual status
// poll, takes, clears, Move Status, the all-call and diagonal patterns and the scratchpad
// files. The widget renders the grid and the fields and forwards the operator's actions.
//
// Get Status, the takes and the patterns are each one call to the frame engine (RouteRunner):
// the panel works on while they run, their routes fill the Status column as they come back,
// and the busy flag refuses a second operation that talks to the frame until the first has
// come back. The routes a take sends are chosen here, from the grid, before the call.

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
        IFrameCalls& calls;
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

    // The panel's caption, as the switching record names it.
    static constexpr const char* kTitle = "Router/Switch Status";
    static constexpr int kStatusInterval = 150;   // ms between continual status reads
    static constexpr int kStatusAfterDelay = 300; // ms from a pattern to "Get Status After"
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

    bool busy() const { return routing_->busy(); }

    // --- Status ---
    // "&Get Status": every output's route into the Status column.
    void cmdGetStatus();
    // A read or a take is under way (its progress is shown).
    bool refreshing() const { return runner_.running(); }
    // The operator's Stop: the read or take ends after the output it is at.
    void stopRefresh() { runner_.stop(); }

    // "Continual Status": one output on screen per tick of the status timer.
    bool continualStatus = false;
    void statusTick();
    int pollPointer() const { return pollPointer_; }

    // --- Scratchpad ---
    void takeAll();
    // The selection's rows; a selection of whole columns (every row) only once the operator
    // has said Yes to "Take all N outputs?".
    void takeSelected();
    // Sends the scratch route of every row from first to last (clamped to the grid), as one
    // operation; a route that is not answered ends it and the operator is told what was sent.
    // how: what the operator pressed, for the switching record.
    void takeRows(int firstRow, int lastRow, const std::string& how = "Take All");
    void clearSelected();
    void clearScratch();
    // Ctrl+Z, "Undo Clear": the cells the last Clear All or Clear Selected emptied, back once.
    void undoClear();
    bool canUndoClear() const { return routing_->canUndoClear(); }
    void moveStatus();
    // "Protect/Unprotect": protects the outputs of the selected rows, or frees them when every
    // one of them is protected already; for whole columns, after "Protect all N outputs?"
    // (or "Unprotect all N outputs?") is answered Yes.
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
    // Reads every output; the panel holds the flag, and lets it go when the read is back.
    void refreshStatus();
    // Sends the routes chosen (the panel holds the flag), tells the operator what was left
    // out or not taken, then lets go of the flag or, with statusAfter, reads the status.
    void sendRoutes(const ChosenRoutes& chosen, bool statusAfter, SwitchOrigin origin);
    // how: the button's caption, for the switching record ("All Call", "Diagonal Dec").
    void sendPattern(bool diagonal, const std::string& how);
    void stepStart(bool up, bool diagonal);
    // False when the line's output is protected and was left alone.
    bool applyScratchLine(const ScratchLine& line);
    int rowOf(std::int16_t output) const { return output - range().firstOutput + 1; }
    bool isProtected(int output) const;
    void tellSkipped(const std::vector<std::int16_t>& skipped, const std::string& what);

    Services s_;
    std::shared_ptr<RoutingState> routing_;
    // The routing state came from a window that holds it already.
    bool adopted_ = false;
    int pollPointer_ = 0;
    std::string saveFailure_;
    RouteRunner runner_;
    // Whether the panel is still there when a later step comes due.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tessivar
