/*
 * Turns a command channel's last outcome into a switch answer, writes a switch record as the
 * history's and simple log's sentence, and hands it on as a Switch PollEvent through the frame
 * access's note. The outcome must be read right after the switch's own command, since noteSwitch
 * asks the channel for whatever went last.
 */
#include "monitor/SwitchRecord.h"

#include "link/CommandChannel.h"
#include "monitor/FrameCalls.h"
#include "monitor/MonitorPorts.h"

namespace tessivar {

namespace {

// Four outcomes (Busy, Silent, Cut, Dropped) map to NotAnswered, because the line may have gone
// out. The return after the switch gives NotAnswered for a value that matches no case.
SwitchAnswer answerOf(ICommandChannel::Outcome outcome) {
    switch (outcome) {
    case ICommandChannel::Outcome::Answered:
        return SwitchAnswer::Answered;
    case ICommandChannel::Outcome::NotSent:
        return SwitchAnswer::NotSent;
    // The line went out (or may have, before the link went under it) and no answer of its own
    // came back: it may or may not have been made.
    case ICommandChannel::Outcome::Busy:
    case ICommandChannel::Outcome::Silent:
    case ICommandChannel::Outcome::Cut:
    case ICommandChannel::Outcome::Dropped:
        return SwitchAnswer::NotAnswered;
    }
    return SwitchAnswer::NotAnswered;
}

// Settings are set; routes, monitors and watchdog blocks are switched.
const char* verbOf(SwitchKind kind) {
    // Reclock and Converter read "set from"; every other kind reads "switched from".
    return kind == SwitchKind::Reclock || kind == SwitchKind::Converter ? " set from "
                                                                        : " switched from ";
}

} // namespace

std::string switchAnswerText(SwitchAnswer answer, const std::string& refusal) {
    switch (answer) {
    case SwitchAnswer::Answered:
        return "answered";
    case SwitchAnswer::Refused:
        // An empty refusal gives a bare "refused"; "ERR 3" gives refused ("ERR 3").
        return refusal.empty() ? "refused" : "refused (\"" + refusal + "\")";
    case SwitchAnswer::NotAnswered:
        return "not answered";
    case SwitchAnswer::NotSent:
        return "not sent";
    }
    return {};
}

std::string switchRecordText(const SwitchRecord& r) {
    // An empty before is written as "unknown". Window, how and user are each added only when
    // non-empty: target "Output 12", before "input 3", after "input 5" and none of the three gives
    // "Output 12 switched from input 3 to input 5: answered."
    std::string text = r.target + verbOf(r.kind) + (r.before.empty() ? kUnknownRoute : r.before) +
                       " to " + r.after;
    if (!r.window.empty())
        text += " in " + r.window;
    if (!r.how.empty())
        text += " (" + r.how + ")";
    if (!r.user.empty())
        text += " by " + r.user;
    return text + ": " + switchAnswerText(r.answer, r.refusal) + ".";
}

std::string inputText(std::optional<std::int16_t> input, bool sync2) {
    // No input, 0 or a negative number all give "unknown"; 5 with sync2 gives "input 5, Sync2".
    if (!input || *input <= 0)
        return kUnknownRoute;
    return "input " + std::to_string(*input) + (sync2 ? ", Sync2" : "");
}

void noteSwitch(FrameAccess& f, SwitchRecord record, const std::optional<std::string>& refusal) {
    record.answer = answerOf(f.channel.lastOutcome());
    // A refusal changes only an Answered outcome into Refused; NotSent and NotAnswered keep their
    // answer, and the refusal text is then dropped.
    if (refusal && record.answer == SwitchAnswer::Answered) {
        record.answer = SwitchAnswer::Refused;
        record.refusal = *refusal;
    }
    PollEvent event;
    event.kind = PollEvent::Kind::Switch;
    // The text is written before the record is moved into the event.
    event.text = switchRecordText(record);
    event.switched = std::move(record);
    // With no note set, the event goes nowhere.
    if (f.note)
        f.note(event);
}

} // namespace tessivar
