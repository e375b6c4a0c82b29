#pragma once
// The "Range of Outputs" both range windows share: the checks of the two typed numbers, in
// their order and with their messages, and the run over the range that lets the window show
// progress and stop between outputs.
//
// The typed texts are decided on as texts: "0" and "too large" are seen in the digits
// themselves, so a long string of digits is refused with its message and never converted.
//
// A run is one call to the frame: its work sends the outputs in turn where the link lives,
// lets the poll steps that are due go between two of them, and stops at the operator's word
// or at the first output whose command the controller did not hear. Nothing is sent past an
// output whose fate is unknown, and the closing report says which outputs were set and which
// were not.

#include "link/CommandChannel.h"
#include "monitor/FrameCalls.h"
#include "monitor/SwitchRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace tessivar {

class IOperatorPrompt;
class clsCardInventory;
class clsControllerCommands;

// Frame outputs first to last, both from 1.
struct OutputRange {
    int first = 0;
    int last = 0;
    bool operator==(const OutputRange&) const = default;
    int size() const { return last - first + 1; }
};

struct RangeCheck {
    std::optional<OutputRange> range; // set when every check passed
    std::string message;              // the first failed check's message otherwise
};

// outputCount is the number of output card slots; each carries 16 outputs.
RangeCheck checkOutputRange(const std::string& startText, const std::string& endText,
                            std::int16_t outputCount);

// What is decided between two outputs of a run.
enum class RangeStep {
    Continue,
    Stop,     // the operator stopped the run: report what was done
    Abandon,  // the window is closing: say nothing more
    LinkLost, // the link went: report what was done and what was not
};

// Why a run ended before its last output without the operator's word.
enum class RangeFault {
    None,
    Unanswered, // the command of the next output went out and nothing came back
    NotSent,    // there was no link to send the next output's command on
    LinkLost,   // the link went between two outputs
    Refused,    // the controller answered the next output's command with no success
};

// How the command of one output ended, as a run sees it.
RangeFault faultOf(ICommandChannel::Outcome outcome);

struct RangeRun {
    int done = 0; // outputs set, counted from the first
    bool abandoned = false;
    RangeFault fault = RangeFault::None;
    std::string refusal{};  // what the controller answered, for RangeFault::Refused
    std::string linkDown{}; // why nothing was tried, for RangeFault::NotSent before the first
    bool complete(const OutputRange& range) const { return done == range.size(); }
};

// Calls send(n) for every output of the range in increasing order; a send that reports a
// fault ends the run with that output not done. Before each output but the first,
// between(done, total) may stop the run.
RangeRun runOverRange(const OutputRange& range, const std::function<RangeFault(int output)>& send,
                      const std::function<RangeStep(int done, int total)>& between);

// The closing report's wording: single for one output ("... output " + n), plural for a
// range ("... outputs " + first + " to " + last); the same for the outputs a fault left
// unset.
struct RangeReportTexts {
    const char* single;
    const char* plural;
    const char* notSingle = "";
    const char* notPlural = "";
};

// The closing report of a run: the outputs actually done and, after a fault, on a line of
// its own, the outputs left unset and why. Empty when nothing is to be said: the run was
// abandoned, or nothing was done and nothing went wrong.
std::string rangeReport(const OutputRange& range, const RangeRun& run,
                        const RangeReportTexts& texts);

// How far a run is, as its work reports it to the window.
struct RangeProgress {
    int done = 0;
    int total = 0;
};

// What the window does while a run goes on; every hook runs on the window's side.
struct RangeRunHooks {
    // The range passed its checks and its run is on its way: total outputs.
    std::function<void(int total)> started;
    // Before every output but the first, as the run reaches it.
    std::function<void(int done, int total)> progress;
    // After the last command and before the report, so the progress display is gone by then.
    std::function<void()> finished;
    // Asked between outputs: the operator's "Stop" or the window closing.
    std::stop_token stop;
    // The window closing alone: what the run had changed by then goes to the event history,
    // since no window is left to tell it.
    std::stop_token closing;
    // True when the window was closed during the run: the report is not shown.
    std::function<bool()> abandoned;
};

// Sends one output's command. It runs where the link lives, so it holds values only. It
// returns what the controller answered instead of taking the command, or nothing when the
// command was taken (or its answer is not examined).
using RangeSender =
    std::function<std::optional<std::string>(clsControllerCommands& commands, int output)>;
// What one output's command changes, for the switching record; its answer is the command's.
// It runs where the link lives, so it holds values only.
using RangeDescriber = std::function<SwitchRecord(int output)>;

// A range window's "OK": checks the two boxes (the first failed check is told and nothing
// is sent), writes them back as plain numbers and asks the frame for the run. The report is
// told once the run has ended. Returns the range, or nothing when a check failed.
// Every command that goes out is noted in the switching record as describe says (nothing
// noted without it).
std::optional<OutputRange> executeOverRange(std::string& startText, std::string& endText,
                                            std::int16_t outputCount, IOperatorPrompt& prompt,
                                            const RangeReportTexts& texts, IFrameCalls& calls,
                                            RangeSender send, RangeRunHooks hooks,
                                            RangeDescriber describe = {});

// What the two range windows' forms share: the typed boxes, checked against the output cards
// of the inventory as it is at each press, and the run.
class RangeForm {
public:
    // The boxes as typed; written back as plain numbers once the range is valid.
    std::string txtStart;
    std::string txtEnd;

protected:
    RangeForm(clsCardInventory& inventory, IFrameCalls& calls, IOperatorPrompt& prompt)
        : inventory_(inventory), calls_(calls), prompt_(prompt) {}

    // The typed range as it checks now against the inventory's output cards.
    RangeCheck check() const;
    IOperatorPrompt& prompt() { return prompt_; }

    std::optional<OutputRange> run(const RangeReportTexts& texts, RangeSender send,
                                   RangeRunHooks hooks, RangeDescriber describe = {});

private:
    clsCardInventory& inventory_;
    IFrameCalls& calls_;
    IOperatorPrompt& prompt_;
};

} // namespace tessivar
