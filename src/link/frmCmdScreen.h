#pragma once
// The command line window without widgets: the operator's command goes to the frame
// controller as it is typed, and the raw reply is put on top of the earlier ones, the oldest
// falling off the bottom past about 3000 characters. Earlier commands come back with
// Up and Down as in a terminal.
//
// A typed switch of an output is no back door round the console's switching: a protected
// output is asked about first, a switch the frame answered is shown in every window that
// shows routes, as a take's is, and every typed switch that went out is in the switching
// record.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class IFrameCalls;
class IOperatorPrompt;

inline constexpr std::size_t kResponseCap = 3000;
inline constexpr std::size_t kHistoryLimit = 100;

// The response box after one more reply: the reply, a carriage return, the earlier text; past
// the cap it is cut after the first carriage return at or after character 3000 (counted from
// 1), or kept whole when there is none.
std::string prependReply(const std::string& reply, const std::string& previous,
                         std::size_t cap = kResponseCap);

// What one send takes from the command box: the text before the first carriage return or
// line feed. A pasted block of lines must not go out as several commands inside one reply
// wait, whose later replies would then be read as the next poll's.
struct CommandSplit {
    std::string command;
    std::string rest; // what followed the first line break, for the next send
};
CommandSplit splitFirstLine(const std::string& text);

// The output and input a typed command switches, as the controller reads it: "SW", in any
// case, then output and input as numbers, then an optional sync number; nothing for anything
// else, a monitor switch (",M") included.
struct TypedSwitch {
    std::int16_t output = 0;
    std::int16_t input = 0;
    bool operator==(const TypedSwitch&) const = default;
};
std::optional<TypedSwitch> typedSwitch(const std::string& command);
// The monitor and frame output a typed monitor switch names: "SW", monitor, output, "M", then
// an optional sync number ("SW 1,12,M"); nothing for anything else.
struct TypedMonitorSwitch {
    std::int16_t monitor = 0;
    std::int16_t output = 0;
    bool operator==(const TypedMonitorSwitch&) const = default;
};
std::optional<TypedMonitorSwitch> typedMonitorSwitch(const std::string& command);

// The window's caption, as the switching record names it.
inline constexpr const char* kCmdScreenTitle = "Command Line Interface";

class frmCmdScreen {
public:
    // What the command line needs of the console's switching.
    struct Switching {
        IOperatorPrompt& prompt;
        std::function<bool(std::int16_t output)> isProtected;
        // The output as the operator knows it: "3 (PGM OUT)".
        std::function<std::string(std::int16_t output)> outputText;
        // A typed switch the frame answered.
        std::function<void(const TypedSwitch&)> switched;
        // The input the console last knew on the output, for the switching record.
        std::function<std::optional<std::int16_t>(std::int16_t output)> knownInput{};
    };

    explicit frmCmdScreen(IFrameCalls& calls, std::optional<Switching> switching = std::nullopt)
        : calls_(calls), switching_(std::move(switching)) {}

    const std::string& txtCommand() const { return command_; }
    // The operator typed or pasted; leaves history browsing.
    void setCommand(std::string text);
    const std::string& txtResponse() const { return response_; }

    // cmdSend or Enter: the command box's first line goes out, its reply goes on top of the
    // response box when it comes, and the command box keeps what followed the first line
    // break (empty for a typed command). A send while one is outstanding does nothing. A
    // switch of a protected output goes out only when the operator says Yes to the question
    // naming it; No sends nothing and leaves the command box as it was.
    void send();
    bool sending() const { return sending_; }
    // Told when a reply has come and is on top of the response box.
    std::function<void()> changed;

    // Up: the command before the one shown; Down: the next one, and past the newest what
    // the operator was typing before browsing.
    void historyUp();
    void historyDown();
    const std::vector<std::string>& history() const { return history_; }

private:
    IFrameCalls& calls_;
    std::optional<Switching> switching_;
    std::string command_;
    std::string response_;
    std::vector<std::string> history_;
    // Index into history_ while browsing; history_.size() when not.
    std::size_t browse_ = 0;
    std::string draft_;
    bool sending_ = false;
};

} // namespace tessivar
