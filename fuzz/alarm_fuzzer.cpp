// Feeds arbitrary alarm texts to the frame controller window's alarm reader, directly and as
// the controller's "AL" reply through the command set, and checks what any text must give:
// no failure, and never more rows than the text has lines: at most one power row and six
// over-temperature rows when the lines are recognised, one fan row per "PWR" line (one row
// per character is the fault this guards against).

#include "commands/clsControllerCommands.h"
#include "views/frmFCStatus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace tessivar;

class ReplyChannel : public ICommandChannel {
public:
    explicit ReplyChannel(std::string reply) : reply_(std::move(reply)) {}
    void turnOffVerbose() override {}
    void turnOnVerbose() override {}

protected:
    std::string sendCommand(const std::string&, float& timeout) override {
        timeout = 5.0F;
        return reply_;
    }

private:
    std::string reply_;
};

std::size_t occurrences(const std::string& text, const char* what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Lines in the text, however they end: a list shows a heading's lines as they came when it
// recognises none of them, so no list ever has more rows than the text has lines.
std::size_t lineCount(const std::string& text) {
    return 1 + occurrences(text, "\r") + occurrences(text, "\n");
}

void check(const std::string& text) {
    const AlarmWrites w = parseAlarms(text);
    const std::size_t lines = lineCount(text);
    if (w.power.rows.size() > std::max<std::size_t>(1, lines))
        std::abort();
    const std::size_t fanRows = w.fan.rows.size();
    if (fanRows > 1 && fanRows > std::max(occurrences(text, "PWR"), lines))
        std::abort();
    if (w.overtemp.rows.size() > std::max<std::size_t>(6, lines))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check(text);
    ReplyChannel channel("AL\r\nAlarms: " + text + "\r\n>");
    clsControllerCommands commands(channel);
    check(commands.getAlarm());
    return 0;
}
