/*
 * Holds the command line window's state: command box, response box, history, and whether a send is
 * outstanding. send takes the box's first line and asks before a typed switch of a protected
 * output goes out. It prepares a switching record and hands the command to callFrame. The first
 * lambda talks to the frame and returns a Sent; the second puts the reply on top of the responses,
 * clears sending_ and reports the switch. The SW parsers read commands as the controller does.
 */
#include "link/frmCmdScreen.h"

#include "common/OperatorPrompt.h"
#include "link/CommandChannel.h"
#include "monitor/FrameCalls.h"
#include "monitor/SwitchRecord.h"

#include <cctype>

namespace tessivar {

namespace {

std::string trimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The length runs from the first to the last non-blank, both included: "  12 " gives "12".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A field the controller reads as a whole number: digits, spaces around them.
std::optional<std::int16_t> wholeNumber(const std::string& field) {
    const std::string digits = trimBlanks(field);
    // More than five digits can never be 32767 or less, and the cap keeps stoi within int range;
    // "40000" passes here and is refused below.
    if (digits.empty() || digits.size() > 5)
        return std::nullopt;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    const int value = std::stoi(digits);
    if (value > 32767)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// The comma-separated fields after a typed "SW"; nothing when the command is no "SW".
std::optional<std::vector<std::string>> switchFields(const std::string& command) {
    const std::string line = trimBlanks(command);
    // A third character is required because it decides whether "SW" stands alone; a bare "SW"
    // gives nothing.
    if (line.size() < 3 || std::toupper(static_cast<unsigned char>(line[0])) != 'S' ||
        std::toupper(static_cast<unsigned char>(line[1])) != 'W')
        return std::nullopt;
    // "SW" is the whole word: "SWX" is another command.
    if (line[2] != ' ' && line[2] != '\t' && !std::isdigit(static_cast<unsigned char>(line[2])))
        return std::nullopt;
    std::vector<std::string> fields;
    // Fields are cut after "SW": "SW 3,5" gives " 3" and "5". A trailing comma leaves an empty
    // last field, which wholeNumber later refuses.
    const std::string rest = line.substr(2);
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = rest.find(',', start);
        fields.push_back(rest.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

} // namespace

std::optional<TypedMonitorSwitch> typedMonitorSwitch(const std::string& command) {
    const auto fields = switchFields(command);
    if (!fields || fields->size() < 3 || fields->size() > 4)
        return std::nullopt;
    const std::string m = trimBlanks((*fields)[2]);
    if (m != "M" && m != "m")
        return std::nullopt;
    const auto monitor = wholeNumber((*fields)[0]);
    const auto output = wholeNumber((*fields)[1]);
    // A sync field, when present, must be a number too, though its value is dropped.
    if (!monitor || !output || (fields->size() == 4 && !wholeNumber((*fields)[3])))
        return std::nullopt;
    return TypedMonitorSwitch{*monitor, *output};
}

std::optional<TypedSwitch> typedSwitch(const std::string& command) {
    const auto found = switchFields(command);
    if (!found)
        return std::nullopt;
    const std::vector<std::string>& fields = *found;
    if (fields.size() < 2 || fields.size() > 3)
        return std::nullopt; // a monitor switch has its "M" as a third field before the sync
    const auto output = wholeNumber(fields[0]);
    const auto input = wholeNumber(fields[1]);
    if (!output || !input || (fields.size() == 3 && !wholeNumber(fields[2])))
        return std::nullopt;
    return TypedSwitch{*output, *input};
}

std::string prependReply(const std::string& reply, const std::string& previous, std::size_t cap) {
    std::string text = reply + '\r' + previous;
    if (text.size() <= cap)
        return text;
    // The search starts at index cap-1, the cap-th character counted from 1. With cap 3000 and a
    // carriage return at index 3004, 3005 characters remain, that return included.
    const std::size_t from = cap > 0 ? cap - 1 : 0;
    const std::size_t cr = text.find('\r', from);
    if (cr != std::string::npos)
        text.resize(cr + 1);
    return text;
}

CommandSplit splitFirstLine(const std::string& text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos)
        return {text, {}};
    std::size_t next = end + 1;
    // A CR LF pair counts as one break, so "A\r\nB" leaves "B" and not "\nB".
    if (text[end] == '\r' && next < text.size() && text[next] == '\n')
        ++next;
    return {text.substr(0, end), text.substr(next)};
}

void frmCmdScreen::setCommand(std::string text) {
    command_ = std::move(text);
    // Typing ends browsing: the next Up starts from the newest entry and saves this text as the
    // draft.
    browse_ = history_.size();
}

void frmCmdScreen::send() {
    // One command at a time: a reply that arrives after the next command went out would be
    // read as that one's.
    if (sending_)
        return;
    CommandSplit split = splitFirstLine(command_);
    // Without a Switching, an output switch goes out like any other command: no question, no
    // record and no switched call.
    const std::optional<TypedSwitch> typed = switching_ ? typedSwitch(split.command) : std::nullopt;
    // Returning here, before sending_ is set or command_ changes, leaves the box as typed when the
    // operator says No.
    if (typed && switching_->isProtected(typed->output) &&
        !switching_->prompt.confirm("Output " + switching_->outputText(typed->output) +
                                        " is protected.\rSend \"" + split.command + "\" anyway?",
                                    "Protected Outputs"))
        return;
    sending_ = true;
    // Empty commands and a repeat of the newest entry are not added. Past kHistoryLimit the oldest
    // entry goes, so 101 distinct sends keep the last 100.
    if (!split.command.empty() && (history_.empty() || history_.back() != split.command)) {
        history_.push_back(split.command);
        if (history_.size() > kHistoryLimit)
            history_.erase(history_.begin());
    }
    browse_ = history_.size();
    draft_.clear();
    command_ = std::move(split.rest);
    struct Sent {
        std::string reply;
        bool answered = false;
    };
    // What a typed switch changes, for the switching record, as the console knows it now.
    std::optional<SwitchRecord> record;
    if (typed) {
        record = SwitchRecord{};
        record->target = "Output " + std::to_string(typed->output);
        record->output = typed->output;
        // knownInput is optional; without it the record has no before.
        if (switching_->knownInput)
            record->before = inputText(switching_->knownInput(typed->output));
        record->after = inputText(typed->input);
    } else if (const auto monitor = typedMonitorSwitch(split.command)) {
        record = SwitchRecord{};
        record->target = "Monitor " + std::to_string(monitor->monitor);
        record->after = "output " + std::to_string(monitor->output);
    }
    if (record) {
        record->kind = SwitchKind::Typed;
        record->window = kCmdScreenTitle;
        record->how = trimBlanks(split.command);
    }
    callFrame(
        calls_,
        [command = std::move(split.command), record = std::move(record)](FrameAccess& f) {
            // A typed command may switch: with the link down nothing goes, and the screen says
            // why where the reply would have been.
            if (const std::string why = f.refusal(); !why.empty())
                return Sent{sentence(nothingSent(why)) + "\r\n", false};
            float timeout = 0;
            std::string reply = f.channel.SendDEBUGCmd(command, timeout);
            // The switch is recorded only after the command went out. The refusal above returns
            // first, so a command that never left is not recorded.
            if (record)
                noteSwitch(f, *record);
            return Sent{std::move(reply), f.channel.lastAnswered()};
        },
        [this, typed](const Sent& sent) {
            response_ = prependReply(sent.reply, response_);
            sending_ = false;
            // Like a take's: the frame answered, so the route is shown, as sent. Input 0 is no
            // route a window could show.
            if (typed && typed->input > 0 && sent.answered && switching_->switched)
                switching_->switched(*typed);
            // This runs last, after sending_ is cleared, so a listener may send again at once.
            if (changed)
                changed();
        });
}

void frmCmdScreen::historyUp() {
    if (browse_ == 0 || history_.empty())
        return;
    // The first Up from the end saves the box as draft_, which Down past the newest entry brings
    // back.
    if (browse_ >= history_.size()) {
        browse_ = history_.size();
        draft_ = command_;
    }
    --browse_;
    command_ = history_[browse_];
}

void frmCmdScreen::historyDown() {
    if (browse_ >= history_.size())
        return;
    ++browse_;
    // Reaching history_.size() again restores the draft and ends browsing.
    command_ = browse_ == history_.size() ? draft_ : history_[browse_];
}

} // namespace tessivar
