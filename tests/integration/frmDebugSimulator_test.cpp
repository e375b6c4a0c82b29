// The command channel over the real links against the frame simulator.

#include "link/clsConnectionData.h"
#include "link/frmDebug.h"
#include "platform/QtSerialPort.h"
#include "platform/QtTelnetClient.h"
#include "platform/QtTestApp.h"
#include "sim/FrameSimulator.h"
#include "support/Fakes.h"
#include "support/FramePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace tessivar {
namespace {

// Resolves the small frame description that every simulator in this file is loaded from.
std::string smallFrame() {
    return tessivar::testing::framePath("small.json");
}

// Starts one simulator with both a Telnet listener, which asks for an access code, and a serial
// pseudo-terminal. It then writes the settings that point each link at that simulator, so each
// test only has to choose its link through openChannel.
class SimulatorLink : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureQtApplication();
        sim::SimulatorOptions options;
        options.accessCode = "4711";
        options.telnetNegotiation = true;
        options.serial = true;
        // The console keeps the Telnet port as a 16-bit signed number, so the simulator gets
        // a port below 32768 rather than the kernel's choice.
        for (int i = 0; i < 200 && ends.telnetPort == 0; ++i) {
            // Candidate ports stay in 20000..31999. Each retry after a failed start moves on by 11
            // modulo 12000. For example, a pid of 1000 gives 20000 + 13000 % 12000 = 21000 first,
            // then 21011.
            options.telnetPort =
                static_cast<std::uint16_t>(20000 + (::getpid() * 13 + i * 11) % 12000);
            try {
                ends = simulator.start(options);
            } catch (const std::runtime_error&) {
                // stop() follows a throwing start so that the next attempt begins from a stopped
                // simulator.
                simulator.stop();
            }
        }
        // A zero port after 200 tries means no start succeeded. The serial device must also exist,
        // because the serial tests open it.
        ASSERT_NE(ends.telnetPort, 0);
        ASSERT_FALSE(ends.serialDevice.empty());

        store.write("Parms", "TelnetAddress", "127.0.0.1");
        store.write("Parms", "TelnetPort", std::to_string(ends.telnetPort));
        store.write("Parms", "TelnetPass", "4711");
        // The serial link is named by COM port 7, and the Ports section maps COM7 to the
        // simulator's pseudo-terminal path.
        store.write("Parms", "COMPort", "7");
        store.write("Ports", "COM7", ends.serialDevice);
    }

    // ConnectType is written first so that the connection data built from the store names the
    // requested link.
    std::unique_ptr<frmDebug> openChannel(const std::string& type) {
        store.write("Parms", "ConnectType", type);
        auto channel =
            std::make_unique<frmDebug>(std::make_unique<QtSerialPort>(store),
                                       std::make_unique<QtTelnetClient>(), prompt, clock, files);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; a failed open is recorded and the channel is still returned.
        EXPECT_TRUE(channel->openConnection(std::make_shared<clsConnectionData>(store)));
        return channel;
    }

    // The simulator is loaded when the fixture is constructed, before SetUp starts its listeners.
    sim::FrameSimulator simulator = sim::FrameSimulator::fromFile(smallFrame());
    sim::SimulatorEndpoints ends;
    MemorySettingsStore store;
    testing::FakePrompt prompt;
    SystemClock clock;
    testing::MemoryFileSystem files;
};

TEST_F(SimulatorLink, RepliesMatchTheControllersOwnOnBothLinks) {
    for (const std::string type : {"Telnet", "Serial"}) {
        SCOPED_TRACE(type);
        auto channel = openChannel(type);
        channel->turnOffVerbose();
        for (const std::string command : {"AC", "RC I,B", "OB 1"}) {
            const std::string reply = channel->SendDEBUGCmd(command);
            // handleCommand gives the controller's own answer without any link. The simulator logs
            // these calls as "direct", which the log check below drops.
            EXPECT_EQ(reply, simulator.handleCommand(command)) << command;
            EXPECT_EQ(reply.substr(reply.size() - 2), "\n>") << command;
        }
    }
    EXPECT_TRUE(prompt.boxes.empty());

    // Rebuilds the order in which commands reached the simulator over the links. substr(0, 6)
    // trims names such as "telnet:1" to "telnet" or "serial".
    std::vector<std::string> seen;
    for (const auto& logged : simulator.commandLog())
        if (logged.link != "direct")
            seen.push_back(logged.link.substr(0, 6) + " " + logged.command);
    // Each link shows one entry ahead of its three commands. The serial entries follow all Telnet
    // ones because the Telnet channel was used first.
    EXPECT_EQ(seen, (std::vector<std::string>{"telnet \x14", "telnet AC", "telnet RC I,B",
                                              "telnet OB 1", "serial \x14", "serial AC",
                                              "serial RC I,B", "serial OB 1"}));
}

// The simulator's "delay" drill holds every reply past the command's silence timeout (a
// short one here, so the test is quick): each reply then arrives while a later command
// waits. A command may go unanswered, but never takes another command's reply.
TEST_F(SimulatorLink, LateRepliesAreNeverTakenByTheNextCommandOnEitherLink) {
    // Eight commands over two rounds make 16 sends, so fewer than 16 answers proves that at least
    // one went unanswered.
    const std::vector<std::string> commands = {"IB 1", "OB 1", "OB 2", "MB 1",
                                               "SB 1", "AC",   "RD",   "NF"};
    for (const std::string type : {"Telnet", "Serial"}) {
        SCOPED_TRACE(type);
        auto channel = openChannel(type);
        channel->turnOffVerbose();
        ASSERT_EQ(simulator.control("delay 400"), "OK");
        int answered = 0;
        for (int round = 0; round < 2; ++round) {
            for (const auto& command : commands) {
                float silence = 0.3F;
                const std::string reply = channel->SendDEBUGCmd(command, silence);
                // An empty reply means nothing arrived within the silence. Any reply that did
                // arrive must be this command's own answer, not an earlier command's late one.
                if (!reply.empty()) {
                    EXPECT_EQ(reply, simulator.handleCommand(command)) << command;
                    ++answered;
                }
            }
        }
        EXPECT_LT(answered, 16); // the drill did bite
        ASSERT_EQ(simulator.control("delay 0"), "OK");
        // In step again within a command or two, every reply its own.
        for (int round = 0; round < 2; ++round) {
            for (const auto& command : commands) {
                float silence = 0.3F;
                const std::string reply = channel->SendDEBUGCmd(command, silence);
                // In the first round after the delay is lifted, a leftover late reply may still be
                // swallowed, so an empty reply is allowed there. In the second round an empty
                // reply fails against the expected answer.
                if (round == 1 || !reply.empty()) {
                    EXPECT_EQ(reply, simulator.handleCommand(command)) << command;
                }
            }
        }
        // After resynchronising, the channel must not still count prompts from the late replies as
        // outstanding.
        EXPECT_EQ(channel->owedPrompts(), 0);
    }
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(SimulatorLink, ASessionDroppedUnderACommandIsReopenedAndTheCommandAnswered) {
    auto channel = openChannel("Telnet");
    channel->turnOffVerbose();
    ASSERT_EQ(simulator.control("drop next"), "OK");
    // The simulator drops the session under MB 1. The log below shows MB 1 arriving on session 1
    // and again on session 2, so the channel reopened the session and sent the command again.
    EXPECT_EQ(channel->SendDEBUGCmd("MB 1"), simulator.handleCommand("MB 1"));
    EXPECT_EQ(channel->SendDEBUGCmd("AC"), simulator.handleCommand("AC"));
    EXPECT_TRUE(prompt.boxes.empty());

    std::vector<std::string> seen;
    for (const auto& logged : simulator.commandLog())
        if (logged.link != "direct")
            seen.push_back(logged.link + " " + logged.command);
    EXPECT_EQ(seen, (std::vector<std::string>{"telnet:1 \x14", "telnet:1 MB 1", "telnet:2 MB 1",
                                              "telnet:2 AC"}));
}

TEST_F(SimulatorLink, ARefusedAccessCodeFailsAtOnce) {
    // Differs from the code the simulator was started with, so the controller asks again.
    store.write("Parms", "TelnetPass", "1234");
    store.write("Parms", "ConnectType", "Telnet");
    frmDebug channel(std::make_unique<QtSerialPort>(store), std::make_unique<QtTelnetClient>(),
                     prompt, clock, files);
    const auto before = clock.monotonicNow();
    EXPECT_FALSE(channel.openConnection(std::make_shared<clsConnectionData>(store)));
    // The refusal ends the open in under ten seconds.
    EXPECT_LT(clock.monotonicNow() - before, std::chrono::seconds(10)); // not the 100 s wait
    const auto messages = prompt.messages();
    ASSERT_EQ(messages.size(), 1U);
    // rfind at position 0 returning 0 checks that the message starts with this prefix; its lines
    // are joined with \r.
    EXPECT_EQ(messages[0].rfind("The access code was refused.\rTried 127.0.0.1:", 0), 0U);
    EXPECT_NE(messages[0].find(": the controller asked for the access code again."),
              std::string::npos)
        << messages[0];
}

// A controller on a port above 32767, reached through an address typed with leading zeros:
// "010" is ten. Read as octal it would be 127.0.0.8, where nothing listens.
TEST(SimulatorOnAnyPort, PaddedAddressAndHighPortReachTheController) {
    testing::ensureQtApplication();
    sim::FrameSimulator high = sim::FrameSimulator::fromFile(smallFrame());
    sim::SimulatorOptions options;
    options.bindAddress = "127.0.0.10";
    sim::SimulatorEndpoints ends;
    for (int i = 0; i < 200 && ends.telnetPort == 0; ++i) {
        // Every candidate lies in 40000..59999, above the 16-bit signed range, so the full
        // unsigned port must survive the settings and the socket.
        options.telnetPort = static_cast<std::uint16_t>(40000 + (::getpid() * 7 + i * 13) % 20000);
        try {
            ends = high.start(options);
        } catch (const std::runtime_error&) {
            high.stop();
        }
    }
    ASSERT_GT(ends.telnetPort, 32767);
    MemorySettingsStore store;
    testing::FakePrompt prompt;
    SystemClock clock;
    testing::MemoryFileSystem files;
    // The address and port go through clsConnectionData's setters and commitParameters, rather
    // than being written straight into the store.
    clsConnectionData typed(store);
    typed.ConnectionType("Telnet");
    typed.TelnetAddress("127.0.0.010");
    typed.TelnetPort(ends.telnetPort);
    typed.commitParameters();
    frmDebug channel(std::make_unique<QtSerialPort>(store), std::make_unique<QtTelnetClient>(),
                     prompt, clock, files);
    // On failure, the first prompt box's text explains why the open was refused.
    ASSERT_TRUE(channel.openConnection(std::make_shared<clsConnectionData>(store)))
        << (prompt.boxes.empty() ? "" : prompt.boxes[0].message);
    EXPECT_EQ(channel.SendDEBUGCmd("AC"), high.handleCommand("AC"));
}

// The serial device disappears (the simulator closes its pseudo-terminal): the console says
// so once and its commands return at once instead of waiting on a dead port.
TEST_F(SimulatorLink, ASerialDeviceThatGoesAwayIsReportedOnce) {
    auto channel = openChannel("Serial");
    ASSERT_EQ(channel->SendDEBUGCmd("AC"), simulator.handleCommand("AC"));
    // Stopping the simulator closes the pseudo-terminal under an open serial channel.
    simulator.stop();
    const auto before = clock.monotonicNow();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(channel->SendDEBUGCmd("AC"), "");
    // Five commands return in under five seconds in all.
    EXPECT_LT(clock.monotonicNow() - before, std::chrono::seconds(5)); // not one silence each
    const auto messages = prompt.messages();
    ASSERT_EQ(messages.size(), 1U);
    // Prefix check: the message names COM7 and then the pseudo-terminal path that was tried.
    EXPECT_EQ(messages[0].rfind("DEBUG Serial COM Port Error.\rUnable to open DEBUG COM7\rTried "
                                "/dev/pts/",
                                0),
              0U)
        << messages[0];
    EXPECT_NE(messages[0].find(": no such device"), std::string::npos) << messages[0];
}

} // namespace
} // namespace tessivar
