#pragma once
// One switch or write the console sent to the frame, as the event history and the simple log
// keep it: what was switched, from what (as the console last knew it) to what, from which
// window, by whom, and whether the controller answered. A facility asked "who switched
// output 12 at 19:02?" finds it under the history's "Switch" category.
//
// The window's work notes each one where the frame is, right after its command, so the
// answer is the command's own; the engine adds the operating system's user and writes the
// simple log, which has no other writer.

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

struct FrameAccess;

// What kind of switch: the switch panel's takes and its all-call and diagonal patterns, the
// crosspoint view's take, a "SW" typed on the command line, the output monitor's routes, a
// watchdog move, a reclock rate, converter options.
enum class SwitchKind { Take, Pattern, Crosspoint, Typed, Monitor, Watchdog, Reclock, Converter };

// How the command ended: answered and taken; answered with something other than taking it;
// gone out with nothing (or a part) coming back; never gone out (no link).
enum class SwitchAnswer { Answered, Refused, NotAnswered, NotSent };

inline constexpr const char* kUnknownRoute = "unknown";

struct SwitchRecord {
    SwitchKind kind = SwitchKind::Take;
    // What it switched, as the operator knows it: "Output 12", "Monitor 1", "Matrix block 2
    // (Input 1-128 and Output 129-256)", "Output 12 reclock rate".
    std::string target;
    // The frame output it concerns; 0 when it concerns no single output.
    std::int16_t output = 0;
    // "input 3" (or "unknown"), "input 5".
    std::string before = kUnknownRoute;
    std::string after;
    // The window's caption, and what in it sent the command: "Router/Switch Status", "Take
    // All".
    std::string window;
    std::string how;
    // Who ran the console, as the operating system names the user.
    std::string user;
    SwitchAnswer answer = SwitchAnswer::Answered;
    // What the controller said instead of taking it (Refused).
    std::string refusal;
    bool operator==(const SwitchRecord&) const = default;
};

// The history's and the simple log's words: "Output 12 switched from input 3 to input 5 in
// Router/Switch Status (Take All) by jdoe: answered."
std::string switchRecordText(const SwitchRecord& record);
// "answered", "refused (\"ERR 3\")", "not answered", "not sent".
std::string switchAnswerText(SwitchAnswer answer, const std::string& refusal = {});

// An input as a route's before or after: "input 5", "input 5, Sync2"; "unknown" for nothing.
std::string inputText(std::optional<std::int16_t> input, bool sync2 = false);

// Notes the switch whose command was the last to go through f: its answer is that command's
// outcome (Refused when refusal is given: the controller answered without taking it).
void noteSwitch(FrameAccess& f, SwitchRecord record,
                const std::optional<std::string>& refusal = std::nullopt);

} // namespace tessivar
