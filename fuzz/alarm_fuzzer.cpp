// Feeds arbitrary alarm texts to the frame controller window's alarm reader, directly and as
// the controller's "AL" reply through the command set, and checks what any text must give:
// no failure, at most one power row, and never more fan rows than the text has "PWR"
// keywords (one row per character is the fault this guards against).

#include "commands/clsControllerCommands.h"
#include "views/frmFCStatus.h"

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

void check(const std::string& text) {
    const AlarmWrites w = parseAlarms(text);
    if (w.power.rows.size() > 1)
        std::abort();
    const std::size_t fanRows = w.fan.rows.size();
    if (fanRows > 1 && fanRows > occurrences(text, "PWR"))
        std::abort();
    if (w.overtemp.rows.size() > 6)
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
