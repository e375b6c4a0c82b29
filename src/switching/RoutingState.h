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

#include "common/Notifier.h"
#include "switching/PortNames.h"
#include "switching/ProtectedOutputs.h"
#include "views/SpreadGrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessivar {

class clsCardInventory;
class clsControllerCommands;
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

// What a window needs of the window system while it waits for the frame.
class ISwitchPanelHost {
public:
    virtual ~ISwitchPanelHost() = default;
    // Handles the pending window events once; false when the window is closing.
    virtual bool yieldEvents() = 0;
    // Handles window events for up to the given time, sleeping while there are none; false
    // when the window is closing.
    virtual bool pauseFor(int milliseconds) = 0;
    // Reading routes has read output n of total (n counts from 1); total 0 when it has ended.
    virtual void statusProgress(int n, int total) = 0;
};

// Takes a busy flag for the operation it guards, when it is free; an operation that finds it
// taken does nothing.
class BusyGuard {
public:
    explicit BusyGuard(bool& flag) : flag_(flag), taken_(!flag) {
        if (taken_)
            flag_ = true;
    }
    ~BusyGuard() {
        if (taken_)
            flag_ = false;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool taken() const { return taken_; }

private:
    bool& flag_;
    bool taken_;
};

class RoutingState {
public:
    // names and protection may be null: no names shown, nothing protected.
    RoutingState(PortNames* names, ProtectedOutputs* protection);
    RoutingState(const RoutingState&) = delete;
    RoutingState& operator=(const RoutingState&) = delete;

    SpreadGrid& grid() { return grid_; }
    const SpreadGrid& grid() const { return grid_; }
    const MatrixRange& range() const { return range_; }
    bool built() const { return generation_ > 0; }
    // Counts the builds: a window that yielded while reading routes checks that the rows it
    // reads into are still the ones it started with.
    int generation() const { return generation_; }

    // The grid for the range: each output's number, "---", an empty scratch cell and a Sync2
    // check box holding "0".
    void build(const MatrixRange& range);

    // Taken by every operation that talks to the frame about these routes, in any window; one
    // that finds it taken does nothing.
    bool& busyFlag() { return busy_; }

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
    // The scratch route differs from the route the frame reported.
    bool isPending(int row) const;
    bool isProtectedRow(int row) const;

    const PortNames* names() const { return names_; }
    const ProtectedOutputs* protection() const { return protection_; }

    // Changes of statuses, scratch routes, names or protection, as a span of rows.
    [[nodiscard]] Subscription watchRows(std::function<void(int firstRow, int lastRow)> watcher);

private:
    std::string annotation(int col, int row) const;
    void colourProtectedRows();

    SpreadGrid grid_;
    MatrixRange range_;
    PortNames* names_;
    ProtectedOutputs* protection_;
    bool busy_ = false;
    int generation_ = 0;
    Subscription namesChanged_;
    Subscription protectionChanged_;
};

// Reads the routes of the given rows into the Status column as Get Status does: a second read
// when the first brings no input, "---" when neither does, progress and a yield after each
// row. Ends early, returning false, when the host is closing, stop has become true or the
// grid was built again meanwhile.
bool readRoutes(RoutingState& state, clsControllerCommands& commands, ISwitchPanelHost& host,
                const std::vector<int>& rows, const bool& stop);

struct TakeResult {
    std::vector<int> sentRows;
    std::vector<std::int16_t> skipped; // protected outputs that had a route to send
};

// Sends the scratch route of every row from first to last (clamped to the grid) that holds
// a positive input, with sync 1 where Sync2 is checked; pendingOnly sends only the routes
// that differ from the status. Protected outputs are never sent.
TakeResult takeRoutes(RoutingState& state, clsControllerCommands& commands, int firstRow,
                      int lastRow, bool pendingOnly = false);

class FrameRouting {
public:
    explicit FrameRouting(ISettingsStore& store) : names_(store), protection_(store) {}
    FrameRouting(const FrameRouting&) = delete;
    FrameRouting& operator=(const FrameRouting&) = delete;

    // The connected frame (frameKeyOf): its names and protected outputs are read.
    void setFrame(const std::string& frameKey);

    PortNames& names() { return names_; }
    ProtectedOutputs& protection() { return protection_; }

    // The routing state the open windows share; a new, unbuilt one when none holds it.
    std::shared_ptr<RoutingState> routing();

private:
    PortNames names_;
    ProtectedOutputs protection_;
    std::weak_ptr<RoutingState> routing_;
};

} // namespace tessivar
