#pragma once
// The "Range of Outputs" both range windows share: the checks of the two typed numbers, in
// their order and with their messages, and the run over the range that lets the window show
// progress and stop between outputs.
//
// The typed texts are decided on as texts: "0" and "too large" are seen in the digits
// themselves, so a long string of digits is refused with its message and never converted.

#include <cstdint>
#include <functional>
#include <optional>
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
};

struct RangeCheck {
    std::optional<OutputRange> range; // set when every check passed
    std::string message;              // the first failed check's message otherwise
};

// outputCount is the number of output card slots; each carries 16 outputs.
RangeCheck checkOutputRange(const std::string& startText, const std::string& endText,
                            std::int16_t outputCount);

// What the window says between two outputs of a run.
enum class RangeStep {
    Continue,
    Stop,    // the operator stopped the run: report what was done
    Abandon, // the window is closing: say nothing more
};

struct RangeRun {
    int done = 0; // outputs sent, counted from the first
    bool abandoned = false;
    bool complete(const OutputRange& range) const { return done == range.last - range.first + 1; }
};

// Calls send(n) for every output of the range in increasing order. Before each output but the
// first, between(done, total) may stop the run.
RangeRun runOverRange(const OutputRange& range, const std::function<void(int output)>& send,
                      const std::function<RangeStep(int done, int total)>& between);

// The closing report of a run: single for one output ("... output " + n), plural for a range
// ("... outputs " + first + " to " + last) over the outputs actually done. Empty when none was
// done or the run was abandoned.
std::string rangeReport(const OutputRange& range, const RangeRun& run, const std::string& single,
                        const std::string& plural);

// What the window does while a run goes on.
struct RangeRunHooks {
    // Before every output but the first: shows progress and may stop the run.
    std::function<RangeStep(int done, int total)> between;
    // After the last command and before the report, so the progress display is gone by then.
    std::function<void()> finished;
};

// A range window's "OK": checks the two boxes (the first failed check is told and nothing
// is sent), writes them back as plain numbers, runs send over the range and tells the report.
// Nothing when a check failed.
struct RangeReportTexts {
    const char* single;
    const char* plural;
};
std::optional<RangeRun> executeOverRange(std::string& startText, std::string& endText,
                                         std::int16_t outputCount, IOperatorPrompt& prompt,
                                         const RangeReportTexts& texts,
                                         const std::function<void(int output)>& send,
                                         const RangeRunHooks& hooks);

// What the two range windows' forms share: the typed boxes, checked against the output cards
// of the inventory as it is at each press, and the run.
class RangeForm {
public:
    // The boxes as typed; written back as plain numbers once the range is valid.
    std::string txtStart;
    std::string txtEnd;

protected:
    RangeForm(clsCardInventory& inventory, clsControllerCommands& commands, IOperatorPrompt& prompt)
        : commands_(commands), inventory_(inventory), prompt_(prompt) {}

    std::optional<RangeRun> run(const RangeReportTexts& texts,
                                const std::function<void(int output)>& send,
                                const RangeRunHooks& hooks);

    clsControllerCommands& commands_;

private:
    clsCardInventory& inventory_;
    IOperatorPrompt& prompt_;
};

} // namespace tessivar
