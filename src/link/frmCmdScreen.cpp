#include "link/frmCmdScreen.h"

#include "monitor/FrameCalls.h"

#include "link/CommandChannel.h"

namespace tessivar {

std::string prependReply(const std::string& reply, const std::string& previous, std::size_t cap) {
    std::string text = reply + '\r' + previous;
    if (text.size() <= cap)
        return text;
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
    if (text[end] == '\r' && next < text.size() && text[next] == '\n')
        ++next;
    return {text.substr(0, end), text.substr(next)};
}

void frmCmdScreen::setCommand(std::string text) {
    command_ = std::move(text);
    browse_ = history_.size();
}

void frmCmdScreen::send() {
    // One command at a time: a reply that arrives after the next command went out would be
    // read as that one's.
    if (sending_)
        return;
    sending_ = true;
    CommandSplit split = splitFirstLine(command_);
    if (!split.command.empty() && (history_.empty() || history_.back() != split.command)) {
        history_.push_back(split.command);
        if (history_.size() > kHistoryLimit)
            history_.erase(history_.begin());
    }
    browse_ = history_.size();
    draft_.clear();
    command_ = std::move(split.rest);
    callFrame(
        calls_,
        [command = std::move(split.command)](FrameAccess& f) {
            float timeout = 0;
            return f.channel.SendDEBUGCmd(command, timeout);
        },
        [this](std::string reply) {
            response_ = prependReply(reply, response_);
            sending_ = false;
            if (changed)
                changed();
        });
}

void frmCmdScreen::historyUp() {
    if (browse_ == 0 || history_.empty())
        return;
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
    command_ = browse_ == history_.size() ? draft_ : history_[browse_];
}

} // namespace tessivar
