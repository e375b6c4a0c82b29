/*
 * Checks an output range typed by the operator, sends one command per output inside a frame call,
 * and reports what was and was not set. checkOutputRange yields the range or the message to show.
 * runOverRange drives the loop, asking between outputs whether to go on, and stops at the first
 * fault. faultOf turns the channel's last outcome into a RangeFault, and rangeReport builds the
 * text from how far the run got. executeOverRange ties them together: it checks, rewrites the
 * texts, then calls callFrame with a work part that runs the range and a done part that shows the
 * report.
 */
#include "config/OutputRange.h"

#include "common/OperatorPrompt.h"
#include "link/modUtilities.h"
#include "monitor/MonitorPorts.h"
#include "monitor/clsCardInventory.h"

#include <algorithm>

namespace tessivar {

namespace {

constexpr int kOutputsPerCard = 16;
// Four digits at most: anything longer is "too large" before it is ever a number.
constexpr std::size_t kMaxDigits = 4;

// Matches "0", "00" and so on, so a zero written with leading zeros is refused as zero rather than
// parsed.
bool isZero(const std::string& digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

} // namespace

// The checks run in order: digits, then zero, then length. So "0000" is refused as zero but
// "00001" as too large, while "007" passes and becomes 7.
RangeCheck checkOutputRange(const std::string& startText, const std::string& endText,
                            std::int16_t outputCount) {
    if (!isAllDigits(startText))
        return {std::nullopt, "The start value is not valid."};
    if (!isAllDigits(endText))
        return {std::nullopt, "The end value is not valid."};
    if (isZero(startText))
        return {std::nullopt, "The start value cannot be 0."};
    if (isZero(endText))
        return {std::nullopt, "The end value cannot be 0."};
    if (startText.size() > kMaxDigits)
        return {std::nullopt, "The start value is too large."};
    if (endText.size() > kMaxDigits)
        return {std::nullopt, "The end value is too large."};
    // At most four digits each from here on.
    const int first = std::stoi(startText);
    const int last = std::stoi(endText);
    if (last < first)
        return {std::nullopt, "The start value cannot be larger than the end value."};
    // The largest end accepted is outputCount times 16, so an outputCount of 3 allows an end up to
    // 48; a negative outputCount allows none.
    if (last > kOutputsPerCard * std::max<int>(outputCount, 0))
        return {std::nullopt, "The end value is not a valid output."};
    return {OutputRange{first, last}, {}};
}

// Unanswered makes the report name the output that got no answer, while NotSent makes it give the
// link's reason. The return after the switch covers a value outside the enumerators.
RangeFault faultOf(ICommandChannel::Outcome outcome) {
    switch (outcome) {
    case ICommandChannel::Outcome::Answered:
        return RangeFault::None;
    // A controller busy with earlier replies said nothing about this output either.
    case ICommandChannel::Outcome::Busy:
    case ICommandChannel::Outcome::Silent:
    case ICommandChannel::Outcome::Cut:
        return RangeFault::Unanswered;
    case ICommandChannel::Outcome::NotSent:
    case ICommandChannel::Outcome::Dropped:
        return RangeFault::NotSent;
    }
    return RangeFault::NotSent;
}

// between is asked before each output but the first, with the count done so far. A fault from send
// ends the run without counting that output: for range 5..7 with output 6 refused, done is 1 and
// fault is Refused.
RangeRun runOverRange(const OutputRange& range, const std::function<RangeFault(int output)>& send,
                      const std::function<RangeStep(int done, int total)>& between) {
    RangeRun run;
    const int total = range.size();
    for (int n = range.first; n <= range.last; ++n) {
        if (n > range.first && between) {
            switch (between(run.done, total)) {
            case RangeStep::Continue:
                break;
            case RangeStep::Stop:
                return run;
            case RangeStep::Abandon:
                // Abandon leaves fault at None and marks the run, so rangeReport returns nothing.
                run.abandoned = true;
                return run;
            case RangeStep::LinkLost:
                run.fault = RangeFault::LinkLost;
                return run;
            }
        }
        run.fault = send(n);
        if (run.fault != RangeFault::None)
            return run;
        ++run.done;
    }
    return run;
}

namespace {

// One output reads as single followed by its number; more read as plural followed by "first to
// last".
std::string outputsText(int first, int last, const char* single, const char* plural) {
    if (last == first)
        return single + std::to_string(first);
    return plural + std::to_string(first) + " to " + std::to_string(last);
}

// For NotSent, refusal carries the link's reason rather than a controller answer; rangeReport
// picks linkDown in that case.
std::string faultReason(RangeFault fault, int output, const std::string& refusal) {
    switch (fault) {
    case RangeFault::Refused:
        if (refusal.empty())
            return ": the frame controller gave no answer to the command for output " +
                   std::to_string(output) + ".";
        return ": the frame controller answered \"" + refusal + "\" to the command for output " +
               std::to_string(output) + ".";
    case RangeFault::Unanswered:
        return ": the frame controller did not answer the command for output " +
               std::to_string(output) + ".";
    case RangeFault::NotSent:
        if (!refusal.empty())
            return ": " + nothingSent(refusal) + ".";
        return ": there is no link to the frame controller.";
    case RangeFault::LinkLost:
        return ": the link to the frame controller was lost.";
    case RangeFault::None:
        break;
    }
    return {};
}

} // namespace

// Gives at most two lines: the outputs set, then those left with the reason. Range 3..8 with done
// 2 and fault Unanswered reports 3 to 4 as set and 5 to 8 as not, with the reason naming output 5.
std::string rangeReport(const OutputRange& range, const RangeRun& run,
                        const RangeReportTexts& texts) {
    if (run.abandoned)
        return {};
    std::string report;
    if (run.done > 0)
        report = outputsText(range.first, range.first + run.done - 1, texts.single, texts.plural);
    if (run.fault != RangeFault::None) {
        const int unset = range.first + run.done;
        if (!report.empty())
            report += "\n";
        report += outputsText(unset, range.last, texts.notSingle, texts.notPlural) +
                  faultReason(run.fault, unset,
                              run.fault == RangeFault::NotSent ? run.linkDown : run.refusal);
    }
    return report;
}

std::optional<OutputRange> executeOverRange(std::string& startText, std::string& endText,
                                            std::int16_t outputCount, IOperatorPrompt& prompt,
                                            const RangeReportTexts& texts, IFrameCalls& calls,
                                            RangeSender send, RangeRunHooks hooks,
                                            RangeDescriber describe) {
    const RangeCheck check = checkOutputRange(startText, endText, outputCount);
    if (!check.range) {
        prompt.tell(check.message);
        return std::nullopt;
    }
    const OutputRange range = *check.range;
    // The caller's texts are rewritten as the parsed numbers, so "007" shows as 7.
    startText = std::to_string(range.first);
    endText = std::to_string(range.last);
    if (hooks.started)
        hooks.started(range.size());

    IFrameCalls::Options options;
    options.stop = hooks.stop;
    if (hooks.progress)
        options.progress = [progress = std::move(hooks.progress)](std::any value) {
            const auto at = std::any_cast<RangeProgress>(value);
            progress(at.done, at.total);
        };
    callFrame(
        calls,
        [range, texts, send = std::move(send), describe = std::move(describe), stop = hooks.stop,
         closing = hooks.closing](FrameAccess& f) {
            // With no link nothing of the range is tried, and the report says why.
            if (const std::string why = f.refusal(); !why.empty()) {
                // done stays 0, so the report names the whole range as not set, with why as its
                // reason.
                RangeRun refused;
                refused.fault = RangeFault::NotSent;
                refused.linkDown = why;
                return refused;
            }
            std::string refusal;
            RangeRun run = runOverRange(
                range,
                [&](int n) {
                    // send gives the controller's refusal text, or nothing when accepted. The
                    // channel's outcome is checked first, so an output that got no answer is
                    // reported as unanswered even when send returned a text.
                    const std::optional<std::string> refused = send(f.commands, n);
                    // Every output tried goes to noteSwitch with its description and refusal, when
                    // describe is given.
                    if (describe)
                        noteSwitch(f, describe(n), refused);
                    const RangeFault fault = faultOf(f.channel.lastOutcome());
                    if (fault != RangeFault::None || !refused)
                        return fault;
                    refusal = *refused;
                    return RangeFault::Refused;
                },
                [&](int done, int total) {
                    f.report(RangeProgress{done, total});
                    // The outputs of a range go out back to back, as one salvo.
                    if (f.carryOn())
                        return RangeStep::Continue;
                    // When carryOn says no, a stop request ends the run quietly with no fault;
                    // anything else is taken as the link lost.
                    return stop.stop_requested() ? RangeStep::Stop : RangeStep::LinkLost;
                });
            run.refusal = std::move(refusal);
            // The window that would have told what was changed has gone: the history keeps it.
            if (closing.stop_requested() && run.done > 0) {
                // The copy drops the fault, so the note lists only the outputs that were set.
                RangeRun done = run;
                done.fault = RangeFault::None;
                PollEvent e;
                e.kind = PollEvent::Kind::Frame;
                e.text = rangeReport(range, done, texts) + ", before its window was closed.";
                f.note(e);
            }
            return run;
        },
        [range, texts, &prompt, finished = std::move(hooks.finished),
         abandoned = std::move(hooks.abandoned)](RangeRun run) {
            if (finished)
                finished();
            // abandoned is asked after finished; a true answer suppresses the report.
            if (abandoned && abandoned())
                run.abandoned = true;
            const std::string report = rangeReport(range, run, texts);
            if (!report.empty())
                prompt.tell(report);
        },
        std::move(options));
    // The range is returned whatever the run's outcome; faults reach the operator only through the
    // done part's report.
    return range;
}

// Checks the form's texts without changing them, unlike run, which writes the parsed numbers back.
RangeCheck RangeForm::check() const {
    return checkOutputRange(txtStart, txtEnd, inventory_.outputCount());
}

std::optional<OutputRange> RangeForm::run(const RangeReportTexts& texts, RangeSender send,
                                          RangeRunHooks hooks, RangeDescriber describe) {
    return executeOverRange(txtStart, txtEnd, inventory_.outputCount(), prompt_, texts, calls_,
                            std::move(send), std::move(hooks), std::move(describe));
}

} // namespace tessivar
