#pragma once
// The routing state of the frame's outputs as the console knows it, held once and shown by
// every window that switches: the switch panel's grid ("Output", "Status", "Scratch",
// "Sync2", one row per output) is the store, and the crosspoint view draws the same rows. The
// texts stay exactly what the panel reads, writes, saves and takes; the typed reads here are
// how other windows see them.
//
// FrameRouting is the console's one place for the routing of the connected frame: the port
// names, the protected outputs and the routing state, which lives while any window holds it
// (the panel and the crosspoint view share it; once both are closed the next opening starts
// afresh, as the panel always has).
//
// RouteRunner is how a switching window talks to the frame about these routes: every read
// and every run of switches is one call to the frame engine, and what comes back is written
// into the routing state on the window's thread as it arrives.

#include "common/Notifier.h"
#include "monitor/FrameCalls.h"
#include "monitor/SwitchRecord.h"
#include "switching/FrameLinks.h"
#include "switching/PortNames.h"
#include "switching/ProtectedOutputs.h"
#include "views/SpreadGrid.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace tessivar {

class clsCardInventory;
class IOperatorPrompt;
class ISettingsStore;

// Inputs and outputs of the frame, from the card inventory when a window opens.
struct MatrixRange {
    std::int16_t firstInput = 1;
    std::int16_t lastInput = 1;
    std::int16_t firstOutput = 1;
    std::int16_t lastOutput = 1;
    int outputs() const { return lastOutput - firstOutput + 1; }
    int inputs() const { return lastInput - firstInput + 1; }
    bool operator==(const MatrixRange&) const = default;
};

// Every card counts, valid or not; a category that gives nothing gives 1.
MatrixRange matrixRangeOf(const clsCardInventory& inventory);

// One route the operator chose: the input for the output, sync 1 where Sync2 is checked.
struct Route {
    std::int16_t output = 0;
    std::int16_t input = 0;
    std::int16_t sync = 0;
    bool operator==(const Route&) const = default;
};

// What the console learnt of one output's route, from whichever window: read from the frame,
// or switched and answered. status is the Status column's text ("5", "---", or "0" from the
// continual poll). A switch answered is shown at once and marked as sent until a read of the
// output brings its route back: the frame may not have made it.
struct RouteNews {
    std::int16_t output = 0;
    std::string status;
    bool sent = false;
};

// Where the windows of one console tell each other the routes they learnt.
using RouteBoard = Notifier<const RouteNews&>;

// What a switching window needs of the window system: its progress shown, and a step run a
// little later on the window's own thread.
class ISwitchPanelHost {
public:
    virtual ~ISwitchPanelHost() = default;
    // Reading or switching routes is at output n of total (n counts from 1); total 0 when it
    // has ended.
    virtual void statusProgress(int n, int total) = 0;
    // Runs then once, about the given time from now.
    virtual void runLater(int milliseconds, std::function<void()> then) = 0;
};

class RoutingState {
public:
    // names and protection may be null: no names shown, nothing protected. board, when
    // given, is the console's: what this state learns goes to every window through it, and
    // what the others learn comes back into the Status column.
    RoutingState(PortNames* names, ProtectedOutputs* protection, RouteBoard* board = nullptr);
    RoutingState(const RoutingState&) = delete;
    RoutingState& operator=(const RoutingState&) = delete;

    SpreadGrid& grid() { return grid_; }
    const SpreadGrid& grid() const { return grid_; }
    const MatrixRange& range() const { return range_; }
    bool built() const { return generation_ > 0; }
    // Counts the builds: what comes back from the frame is written only into the rows it was
    // asked for, not into a grid built again meanwhile.
    int generation() const { return generation_; }

    // The grid for the range: each output's number, "---", an empty scratch cell and a Sync2
    // check box holding "0". An operation under way is stopped: its rows are gone.
    void build(const MatrixRange& range);

    // One operation talks to the frame about these routes at a time, in any window: begin
    // takes the flag for one and keeps its stop source; false when another holds the flag,
    // and the caller then does nothing.
    bool beginOperation(std::stop_source stop);
    void endOperation();
    bool busy() const { return busy_; }

    int rows() const { return grid_.maxRows(); }
    std::int16_t outputOfRow(int row) const {
        return static_cast<std::int16_t>(range_.firstOutput + row - 1);
    }
    // The row of an output, 0 when the grid has none.
    int rowOf(int output) const;
    // The input in the row's Status or Scratch cell when it is a positive number a 16-bit
    // field holds; nothing for "---", an empty cell, 0 or text.
    std::optional<std::int16_t> routedInput(int row) const;
    std::optional<std::int16_t> scratchInput(int row) const;
    // The scratch route waits to be taken: it differs from the route the frame reported, or
    // the operator placed it (place) and it has not been sent since.
    bool isPending(int row) const;
    bool isProtectedRow(int row) const;

    // The operator chose this input for the row's output (a click in the crosspoint view): it
    // is pending whatever the last status says, which may be stale, until it is sent or the
    // scratch cell is changed another way.
    void place(int row, std::int16_t input);
    bool isPlaced(int row) const;

    // A route read or switched by this window: into the Status column, and to every other
    // window that shows routes.
    void learn(const RouteNews& news);
    // The row's status is a switch that was answered and has not been read back since.
    bool isSent(int row) const { return sent_.count(row) > 0; }
    // A read of these rows was asked for and could not be made (the link is down): their
    // statuses are what was known before, until a read brings them back.
    void markNotCurrent(const std::vector<int>& rows);
    bool isNotCurrent(int row) const { return notCurrent_.count(row) > 0; }

    const PortNames* names() const { return names_; }
    const ProtectedOutputs* protection() const { return protection_; }

    // Changes of statuses, scratch routes, names or protection, as a span of rows.
    [[nodiscard]] Subscription watchRows(std::function<void(int firstRow, int lastRow)> watcher);

    // Clear All and Clear Selected (the panel's, the view's Clear Scratch): they empty the
    // Scratch and Sync2 cells of every row or of the panel's selection, and keep what they
    // emptied, so the last clear that emptied any of the operator's work can be undone once.
    void clearScratch();
    void clearSelected();
    bool canUndoClear() const { return undo_.has_value() && undo_->generation == generation_; }
    // Puts the emptied cells back as they were; nothing when there is no clear to undo.
    void undoClear();

private:
    void apply(const RouteNews& news);
    // Placements whose scratch cell no longer holds the input placed are dropped.
    void dropChangedPlacements(int firstRow, int lastRow);

    struct ClearedCells {
        int generation = 0;
        int firstRow = 0;
        int firstCol = 0;
        std::vector<std::vector<std::string>> texts; // by row, then column
    };
    void clearCells(int firstCol, int firstRow, int lastCol, int lastRow);
    std::string annotation(int col, int row) const;
    void colourProtectedRows();

    SpreadGrid grid_;
    MatrixRange range_;
    PortNames* names_;
    ProtectedOutputs* protection_;
    bool busy_ = false;
    std::stop_source operation_{std::nostopstate};
    int generation_ = 0;
    std::optional<ClearedCells> undo_;
    RouteBoard* board_;
    std::map<int, std::int16_t> placed_; // row: input placed
    std::set<int> sent_;                 // rows
    std::set<int> notCurrent_;           // rows
    Subscription namesChanged_;
    Subscription protectionChanged_;
    Subscription boardHeard_;
    Subscription scratchChanged_;
};

// The scratch routes of the rows from first to last (clamped to the grid) that hold a
// positive input, with sync 1 where Sync2 is checked; pendingOnly keeps only the routes that
// differ from the status. A value no 16-bit field holds is no route. Protected outputs are
// left out and named.
struct ChosenRoutes {
    std::vector<Route> routes;
    std::vector<std::int16_t> skipped; // protected outputs that had a route to send
};
ChosenRoutes chosenRoutes(const RoutingState& state, int firstRow, int lastRow,
                          bool pendingOnly = false);

// How a run of switches ended.
struct SwitchRun {
    std::vector<Route> sent;    // answered, in order
    std::vector<Route> notSent; // from the route it ended on to the last
    // It ended on a route that found no link or no answer, or on the link going: not on the
    // operator's Stop.
    bool failed = false;
    // That route went out and nothing came back: its output's route is not known.
    bool unanswered = false;
    // Nothing was tried, and why: "the link is lost: nothing was sent".
    std::string refused;
};

// Where a run of switches comes from, for the switching record: the kind, the window's
// caption and what in it was pressed ("Router/Switch Status", "Take All").
struct SwitchOrigin {
    SwitchKind kind = SwitchKind::Take;
    std::string window;
    std::string how;
};

// The one box after a run that failed: which outputs it switched, which it did not, and
// which protected outputs it left alone.
inline constexpr const char* kRunFailedTitle = "Routes Not Taken";
std::string failedRunMessage(const SwitchRun& run, const std::vector<std::int16_t>& skipped,
                             const PortNames* names);

// One window's talk with the frame about the routes. A read or a run of switches is one call
// to the frame; its work takes copies of the outputs and routes, goes output by output and
// reports each one, which lands in the Status column here as it arrives (a switch answered
// shows its input at once). The window's Stop, and its closing (destroying this), end the
// call after the command it is at; what it reports after the grid was built again reaches
// nothing.
class RouteRunner {
public:
    RouteRunner(std::shared_ptr<RoutingState> state, IFrameCalls& calls, ISwitchPanelHost& host);
    // Stops what runs and lets go of the flag.
    ~RouteRunner();
    RouteRunner(const RouteRunner&) = delete;
    RouteRunner& operator=(const RouteRunner&) = delete;

    // The routing state's flag for an operation of this window; false when one holds it.
    bool begin();
    void end();
    // A read or a run of switches is under way (its progress is shown).
    bool running() const { return running_; }
    // The operator's Stop.
    void stop() { stop_.request_stop(); }

    // Reads the outputs of the rows as Get Status does: a second read when the first brings
    // no input, "---" when neither does. then(completed) once it has ended. With the link
    // down nothing is read: the rows not read are marked not current and refused() says why.
    void read(std::vector<int> rows, std::function<void(bool completed)> then);
    // Why the last read could not be made or finished ("the link is lost: nothing was
    // read"), empty when it could.
    const std::string& refused() const { return refused_; }
    // Sends the routes in order and ends at the first that is not answered. Each switch sent
    // goes to the switching record with the input the routing state showed for its output
    // before the run.
    void send(std::vector<Route> routes, SwitchOrigin origin,
              std::function<void(const SwitchRun&)> then);
    // Continual status: one output, unless the last one asked for has not come back yet. The
    // first read when it brings an input, otherwise the second, "---" when that is negative.
    void readOne(int row);

private:
    IFrameCalls::Options options();
    void finish();

    std::shared_ptr<RoutingState> state_;
    IFrameCalls& calls_;
    ISwitchPanelHost& host_;
    std::stop_source stop_;
    bool holds_ = false;
    bool running_ = false;
    bool readingOne_ = false;
    std::string refused_;
};

class FrameRouting {
public:
    explicit FrameRouting(ISettingsStore& store);
    FrameRouting(const FrameRouting&) = delete;
    FrameRouting& operator=(const FrameRouting&) = delete;

    // The frame whose names and protected outputs are read, reached by its own key.
    void setFrame(const std::string& frameKey);
    // The console connected through path (frameKeyOf). The names and protected outputs are
    // those of the stored frame the path is linked to, or the path's own. A path without a
    // link and with nothing of its own stored, while other frames have names or protection,
    // is asked about, one question at the connection: the operator picks the frame it reaches
    // (the path is linked to it, for good) or says it is another frame, and is asked again at
    // the next connection while the path still has nothing stored. Nothing goes to the frame.
    void connectThrough(const std::string& path, IOperatorPrompt& prompt);
    // The path connected through, and the stored frame whose names and protection are in
    // force.
    const std::string& path() const { return path_; }
    const std::string& frame() const { return protection_.frame(); }
    // What the switching windows show of it: "Protection in force: COM7 (3 outputs
    // protected), reached through 10.20.30.40".
    std::string protectionInForce() const;

    PortNames& names() { return names_; }
    ProtectedOutputs& protection() { return protection_; }

    // The routing state the open windows share; a new, unbuilt one when none holds it.
    std::shared_ptr<RoutingState> routing();

    // A route a window read or switched outside the routing state (the output card window's
    // reads, the command line's "SW"): every window that shows routes shows it at once.
    void tell(const RouteNews& news) { board_.notify(news); }
    // The input the console last knew on the output, from whichever window read or switched
    // it; nothing when none has, or the last read found no route.
    std::optional<std::int16_t> knownInput(std::int16_t output) const;
    [[nodiscard]] Subscription watchRoutes(std::function<void(const RouteNews&)> watcher) {
        return board_.subscribe(std::move(watcher));
    }

private:
    PortNames names_;
    ProtectedOutputs protection_;
    FrameLinks links_;
    std::string path_;
    RouteBoard board_;
    std::weak_ptr<RoutingState> routing_;
    // Every route told on the board, by output: what the console last knew.
    std::map<std::int16_t, std::string> known_;
    Subscription heard_;
};

} // namespace tessivar
