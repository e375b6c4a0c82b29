#pragma once
// "XY Crosspoints": the whole frame as a crosspoint grid, inputs across and outputs down,
// drawn over the switch panel's routing state (never a copy of it). The crosspoint the frame
// reports for an output is lit (paler while a switch is not read back yet); the scratchpad's
// route for it is marked as pending while it differs, and a route the operator placed here
// until it is sent. A click puts a crosspoint into the scratchpad (a second click on it takes
// it out again); "Take" sends the pending routes and reads those outputs back.
//
// Get Status, the take and its read-back are calls to the frame engine, like the panel's: the
// busy flag of the routing state refuses a second operation that talks to the frame from
// either window until the first has come back, and the routing state stays alive for this
// window whatever happens to the panel meanwhile.

#include "switching/RoutingState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessivar {

class IOperatorPrompt;

inline constexpr const char* kXYTitle = "XY Crosspoints";

enum class CrosspointMark {
    None,
    Routed,  // the frame reports this input on the output, and it is not pending
    Pending, // the scratchpad holds this input for the output, not yet taken
};

class frmXYCrosspoints {
public:
    struct Services {
        IFrameCalls& calls;
        IOperatorPrompt& prompt;
        ISwitchPanelHost& host;
        FrameRouting& shared;
    };

    explicit frmXYCrosspoints(Services services);

    // Opening: the routing state the switch panel holds, as it is, or a new one built for
    // the range.
    void open(const MatrixRange& range);
    RoutingState& routing() { return *routing_; }
    const RoutingState& routing() const { return *routing_; }
    const MatrixRange& range() const { return routing_->range(); }

    // What one output's row shows: the routed input, the pending scratch input, protection.
    struct RowMarks {
        std::optional<std::int16_t> routed;
        std::optional<std::int16_t> pending;
        bool isProtected = false;
        // The routed input was switched and answered, not read back yet.
        bool sent = false;
        bool operator==(const RowMarks&) const = default;
    };
    RowMarks rowMarks(int output) const;
    CrosspointMark mark(int input, int output) const;

    // Header texts: the number and, when it has one, the name.
    std::string inputLabel(int input) const;
    std::string outputLabel(int output) const;
    // "5 CAM 3 → 12 MON WALL 2", then a line saying what the crosspoint is now.
    std::string tooltip(int input, int output) const;

    // A click on a crosspoint. Returns what the window tells the operator in its status line:
    // empty when the scratchpad took it, why not otherwise (a protected output, a point
    // outside the frame). The route placed is pending, and Take sends it, even when the last
    // status read shows the same input: the frame may have been switched elsewhere since.
    std::string place(int input, int output);
    // "Take": the pending routes, protected outputs left alone (and named in a box), then
    // the outputs sent are read back. A route that is not answered ends the take; the
    // operator is told in one box what was switched and what was not, and nothing is read.
    void take();
    // "Get Status": every output's route.
    void getStatus();
    bool busy() const { return routing_->busy(); }
    // A read or a take is under way (its progress is shown).
    bool reading() const { return runner_.running(); }
    void stopReading() { runner_.stop(); }
    // "Clear Scratch": empties the scratchpad (the panel's Scratch and Sync2 columns).
    void clearScratch();
    // Protects the output, or frees it when it is protected.
    void toggleProtected(int output);

    // How many routes wait in the scratchpad.
    int pendingCount() const;

private:
    bool contains(int input, int output) const;
    // Reads the rows' outputs (the view holds the flag) and lets go of the flag after.
    void read(std::vector<int> rows);

    Services s_;
    std::shared_ptr<RoutingState> routing_;
    RouteRunner runner_;
};

} // namespace tessivar
