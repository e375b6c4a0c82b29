// Feeds the command channel a controller whose byte stream the fuzzer scripts: replies split
// anywhere, late, trickled, without their prompt or not at all, unsolicited lines between
// them, and (on Telnet) sessions that close before, during or after a command. Against a
// sequence of commands "C1", "C2", ... answered "R1:...", "R2:...", no reply may ever be
// handed to the wrong command, and no command may wait without bound.
//
// The controller keeps to what the channel assumes of one: it answers in order, at most once
// per command, and a reply it sends at all starts within two silence periods of its command
// or of the end of the reply before it, and pauses less than that inside it.

#include "common/SettingsStore.h"
#include "link/clsConnectionData.h"
#include "link/frmDebug.h"
#include "support/FakeLinkPorts.h"
#include "support/Fakes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace tessivar;
using Millis = IClock::Millis;

// CHANNEL_FUZZER_TRACE=1 prints what the controller scheduled, to read a finding.
const bool kTrace = std::getenv("CHANNEL_FUZZER_TRACE") != nullptr;

std::string shown(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "channel_fuzzer: %s\n", what.c_str());
    std::abort();
}

class Controller {
public:
    Controller(FuzzedDataProvider& data, testing::ScriptedLink& link, testing::FakeClock& clock,
               Millis silence)
        : data_(data), link_(link), clock_(clock), within_(2 * silence - Millis{1}) {}

    void connected() {
        if (kTrace)
            std::fprintf(stderr, "connect at %lld\n", static_cast<long long>(clock_.now.count()));
        // A new session: whatever the old one had in flight is gone with it.
        link_.pending.clear();
        link_.buffer.clear();
        line_.clear();
        loggingIn_ = true;
        hangingUp_ = false;
        lastEnd_ = clock_.now;
        arrive(Millis{data_.ConsumeIntegralInRange(0, 300)}, "Enter access code: ");
    }

    void written(const std::string& bytes) {
        if (loggingIn_) {
            loggingIn_ = false;
            arrive(Millis{data_.ConsumeIntegralInRange(0, 300)}, "\r\n>");
            return;
        }
        for (char c : bytes) {
            if (c == '\r') {
                answer(line_);
                line_.clear();
            } else if (c != '\x14' && c != '\x16') {
                line_ += c;
            }
        }
    }

    bool telnet = false;

private:
    Millis upTo(Millis limit) {
        return Millis{data_.ConsumeIntegralInRange<long long>(0, limit.count())};
    }

    void answer(const std::string& command) {
        if (kTrace)
            std::fprintf(stderr, "%s at %lld\n", command.c_str(),
                         static_cast<long long>(clock_.now.count()));
        std::string reply = "R" + command.substr(1) + ":";
        const std::size_t body = data_.ConsumeIntegralInRange<std::size_t>(0, 40);
        for (std::size_t i = 0; i < body; ++i)
            reply += "abc \r\n0123"[data_.ConsumeIntegralInRange(0, 9)];
        if (hangingUp_)
            return; // in order: nothing comes after a reply the session never finishes
        enum Kind { Whole, NoPrompt, Unanswered, HangUp, Noise };
        const int kind = data_.ConsumeIntegralInRange(0, 9);
        const Kind k = kind < 5 ? Whole : static_cast<Kind>(kind - 4);
        if (k == Unanswered)
            return;
        if (k == HangUp && telnet) {
            // Part of the reply, then the session closes.
            const Millis after = upTo(within_);
            arrive(after, reply.substr(0, reply.size() / 2));
            const Millis hangUp = after + upTo(Millis{500});
            if (kTrace)
                std::fprintf(stderr, "  hang-up at %lld\n",
                             static_cast<long long>((clock_.now + hangUp).count()));
            link_.hangUpAfter(hangUp);
            hangingUp_ = true;
            return;
        }
        if (k != NoPrompt)
            reply += "\r\n>";
        // Split anywhere, each piece within the controller's pause limit of the one before.
        Millis at = std::max(clock_.now, lastEnd_) + upTo(within_);
        if (k == Noise) // an unsolicited line just before the reply
            arrive(at - clock_.now, "notice: card moved\r\n");
        std::size_t from = 0;
        while (from < reply.size()) {
            // Once the input runs out, what is left goes in one piece.
            const std::size_t left = reply.size() - from;
            const std::size_t piece = left - data_.ConsumeIntegralInRange<std::size_t>(0, left - 1);
            arrive(at - clock_.now, reply.substr(from, piece));
            from += piece;
            if (from < reply.size())
                at += data_.ConsumeBool() ? upTo(Millis{50}) : upTo(within_);
        }
        lastEnd_ = at;
    }

    void arrive(Millis after, const std::string& bytes) {
        if (kTrace)
            std::fprintf(stderr, "  at %lld: \"%s\"\n",
                         static_cast<long long>((clock_.now + after).count()),
                         shown(bytes).c_str());
        link_.arriveAfter(after, bytes);
    }

    FuzzedDataProvider& data_;
    testing::ScriptedLink& link_;
    testing::FakeClock& clock_;
    Millis within_;
    std::string line_;
    bool loggingIn_ = false;
    bool hangingUp_ = false;
    Millis lastEnd_{0};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    testing::FakeClock clock;
    testing::ScriptedLink link(clock);
    testing::FakePrompt prompt;
    testing::MemoryFileSystem files;
    MemorySettingsStore store;

    const bool telnet = data.ConsumeBool();
    const float timeout = data.ConsumeBool() ? 0.0F : 0.2F;
    const Millis silence{timeout > 0 ? 200 : 5000};
    Controller controller(data, link, clock, silence);
    controller.telnet = telnet;

    auto serialPort = std::make_unique<testing::ScriptedSerialPort>(link);
    auto telnetClient = std::make_unique<testing::ScriptedTelnetClient>(link);
    testing::ScriptedTelnetClient* client = telnetClient.get();
    frmDebug channel(std::move(serialPort), std::move(telnetClient), prompt, clock, files);
    if (data.ConsumeBool())
        channel.setCommandCeiling(Millis{data.ConsumeIntegralInRange(1000, 60000)});
    client->onConnect = [&controller] { controller.connected(); };
    link.onWrite = [&controller](const std::string& written) { controller.written(written); };

    auto settings = std::make_shared<clsConnectionData>(store);
    settings->ConnectionType(telnet ? "Telnet" : "Serial");
    settings->TelnetAddress("127.0.0.1");
    settings->TelnetPassword("code");
    if (!channel.openConnection(settings))
        return 0;

    const int commands = data.ConsumeIntegralInRange(1, 30);
    for (int n = 1; n <= commands; ++n) {
        if (data.ConsumeBool())
            clock.advance(Millis{data.ConsumeIntegralInRange(0, 20000)}); // idle between ticks
        if (data.ConsumeIntegralInRange(0, 7) == 0)
            channel.turnOffVerbose();
        const std::string own = "R" + std::to_string(n) + ":";
        const Millis before = clock.now;
        float t = timeout;
        const std::string reply = channel.SendDEBUGCmd("C" + std::to_string(n), t);
        if (kTrace)
            std::fprintf(stderr, "C%d returned at %lld: \"%s\" (owed %d)\n", n,
                         static_cast<long long>(clock.now.count()), shown(reply).c_str(),
                         channel.owedPrompts());
        // Two logins at most (the command's own reopen and one after a hang-up), each within
        // its two waits, and the whole-command limit.
        if (clock.now - before > channel.commandCeiling() + Millis{2 * 110'000})
            fail("C" + std::to_string(n) + " waited without bound");
        for (std::size_t at = reply.find('R'); at != std::string::npos;
             at = reply.find('R', at + 1)) {
            const std::size_t colon = reply.find(':', at);
            if (colon != std::string::npos && reply.compare(at, colon - at + 1, own) != 0 &&
                reply.find_first_not_of("0123456789", at + 1) == colon)
                fail("C" + std::to_string(n) + " was handed another command's reply: " + reply);
        }
        if (reply.find("\n>") != std::string::npos && reply.find(own) == std::string::npos)
            fail("C" + std::to_string(n) + " ended on a prompt that was not its own: " + reply);
    }
    return 0;
}
