#include "common/SettingsStore.h"
#include "link/clsConnectionData.h"
#include "link/frmDebug.h"
#include "support/FakeLinkPorts.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <tuple>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakePrompt;
using testing::MemoryFileSystem;
using testing::ScriptedLink;
using testing::ScriptedSerialPort;
using testing::ScriptedTelnetClient;

class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() {
        auto serialPort = std::make_unique<ScriptedSerialPort>(link);
        auto telnetClient = std::make_unique<ScriptedTelnetClient>(link);
        serial = serialPort.get();
        telnet = telnetClient.get();
        channel = std::make_unique<frmDebug>(std::move(serialPort), std::move(telnetClient), prompt,
                                             clock, files);
    }

    std::shared_ptr<clsConnectionData> settingsFor(const std::string& type,
                                                   const std::string& code = "") {
        auto data = std::make_shared<clsConnectionData>(store);
        data->ConnectionType(type);
        data->ComPort(3);
        data->TelnetAddress("127.0.0.1");
        data->TelnetPort(2323);
        data->TelnetPassword(code);
        return data;
    }

    // A controller that answers the login and then every command with reply + prompt.
    void answerLoginThenCommands(const std::string& reply) {
        telnet->onConnect = [this] { link.arriveAfter(20ms, "Welcome\r\nEnter access code: "); };
        link.onWrite = [this, reply](const std::string& bytes) {
            if (bytes.empty() || bytes.back() != '\r')
                link.arriveAfter(5ms, "\r\n>");
            else
                link.arriveAfter(30ms, reply + "\r\n>");
        };
    }

    bool openSerial() {
        auto settings = settingsFor("Serial");
        return channel->openConnection(settings);
    }

    FakeClock clock;
    ScriptedLink link{clock};
    ScriptedSerialPort* serial = nullptr;
    ScriptedTelnetClient* telnet = nullptr;
    FakePrompt prompt;
    MemoryFileSystem files;
    MemorySettingsStore store;
    std::unique_ptr<frmDebug> channel;
};

TEST_F(ChannelTest, SerialCommandReturnsReplyUpToPromptAndDiscardsStaleInput) {
    ASSERT_TRUE(openSerial());
    EXPECT_EQ(serial->openedPort, 3);
    EXPECT_EQ(serial->openedSettings, "38400,N,8,1");

    link.arriveNow("late reply to something else\r\n>");
    link.onWrite = [this](const std::string&) {
        link.arriveAfter(10ms, "SS 4\r\nOutput: 4 ");
        link.arriveAfter(25ms, "Input: 9\r\n");
        link.arriveAfter(40ms, ">");
    };
    auto before = clock.now;
    float timeout = 0;
    std::string reply = channel->SendDEBUGCmd("SS 4", timeout);
    EXPECT_EQ(reply, "SS 4\r\nOutput: 4 Input: 9\r\n>");
    EXPECT_EQ(link.writes.back(), "SS 4\r");
    EXPECT_EQ(timeout, 5.0F);
    // The prompt straddled two reads and still ended the wait at once.
    EXPECT_EQ(clock.now - before, 40ms);
}

// A settings file edited by hand may say "serial" or anything else: that opens the serial
// port, and the commands must then go to that port too, not to a Telnet session never opened.
TEST_F(ChannelTest, ALinkTypeOtherThanTelnetOpensAndUsesTheSerialPort) {
    for (const char* type : {"serial", "COM", ""}) {
        SCOPED_TRACE(type);
        store.write("Parms", "ConnectType", type);
        ASSERT_TRUE(channel->openConnection(std::make_shared<clsConnectionData>(store)));
        link.onWrite = [this](const std::string&) {
            link.arriveAfter(10ms, "IB 1\r\nWC = 5\r\n>");
        };
        EXPECT_EQ(channel->SendDEBUGCmd("IB 1"), "IB 1\r\nWC = 5\r\n>");
        EXPECT_EQ(link.writes.back(), "IB 1\r");
        EXPECT_TRUE(telnet->connects.empty());
        EXPECT_TRUE(channel->statusCOMPort());
    }
}

TEST_F(ChannelTest, SilenceTimeoutReturnsWhatArrivedAndWritesBackFiveSeconds) {
    ASSERT_TRUE(openSerial());
    link.onWrite = [this](const std::string&) { link.arriveAfter(1s, "partial"); };
    auto before = clock.now;
    float timeout = -1;
    EXPECT_EQ(channel->SendDEBUGCmd("AL", timeout), "partial");
    EXPECT_EQ(timeout, 5.0F);
    EXPECT_EQ(clock.now - before, 6s); // 1 s to the data, then 5 s of silence

    before = clock.now;
    link.onWrite = nullptr;
    EXPECT_EQ(channel->SendDEBUGCmd("AL"), "");
    EXPECT_EQ(clock.now - before, 5s);
}

TEST_F(ChannelTest, WaitsSleepOnThePortInsteadOfSpinning) {
    ASSERT_TRUE(openSerial());
    EXPECT_EQ(channel->SendDEBUGCmd("AL"), "");
    // One wait for the whole silence: the channel slept on the port rather than polling.
    ASSERT_EQ(link.waits.size(), 1U);
    EXPECT_EQ(link.waits[0], 5000ms);
}

TEST_F(ChannelTest, TricklingControllerIsCutOffAtTheWholeCommandLimit) {
    ASSERT_TRUE(openSerial());
    link.onWrite = [this](const std::string&) {
        for (int i = 1; i <= 100; ++i)
            link.arriveAfter(std::chrono::seconds(4 * i), ".");
    };
    auto before = clock.now;
    std::string reply = channel->SendDEBUGCmd("VE");
    EXPECT_EQ(clock.now - before, frmDebug::kMaxCommandWait);
    EXPECT_EQ(reply, std::string(15, '.'));
}

TEST_F(ChannelTest, ReplyIsCappedAtOneMebibyte) {
    ASSERT_TRUE(openSerial());
    link.onWrite = [this](const std::string&) {
        for (int i = 0; i < 20; ++i)
            link.arriveAfter(std::chrono::milliseconds(i), std::string(100'000, 'x'));
    };
    EXPECT_EQ(channel->SendDEBUGCmd("RC I,B").size(), frmDebug::kMaxReplyBytes);
}

TEST_F(ChannelTest, SerialOpenFailuresAreReported) {
    serial->opens = false;
    EXPECT_FALSE(openSerial());
    ASSERT_EQ(prompt.boxes.size(), 1U);
    EXPECT_EQ(prompt.boxes[0].message,
              "DEBUG Serial COM Port Error.\rUnable to open DEBUG COM3\rTried COM3: it could not "
              "be opened.");
    EXPECT_EQ(prompt.boxes[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(serial->closes, 1);
    // The port says which device it tried and why it did not open.
    const std::pair<OpenFailure, const char*> reasons[] = {
        {OpenFailure::DeviceMissing,
         "no such device: the adapter may be unplugged, or the port named wrong."},
        {OpenFailure::DeviceBusy, "the device is busy: another program has it open."},
        {OpenFailure::NoPermission, "no permission to open the device."},
    };
    for (const auto& [failure, words] : reasons) {
        prompt.boxes.clear();
        serial->openResult.failure = failure;
        serial->openResult.device = "/dev/ttyUSB0";
        EXPECT_FALSE(openSerial());
        ASSERT_EQ(prompt.boxes.size(), 1U);
        EXPECT_EQ(prompt.boxes[0].message,
                  "DEBUG Serial COM Port Error.\rUnable to open DEBUG COM3\rTried /dev/ttyUSB0: " +
                      std::string(words));
    }
    prompt.boxes.clear();
    serial->openResult = {};
    EXPECT_FALSE(openSerial());

    serial->openResult.platformError = true;
    serial->openResult.errorNumber = 13;
    serial->openResult.errorDescription = "Permission denied";
    EXPECT_FALSE(openSerial());
    ASSERT_EQ(prompt.boxes.size(), 2U);
    EXPECT_EQ(prompt.boxes[1].message,
              "DEBUG Serial COM Port Error.\rError # 13\rPermission denied");
    EXPECT_EQ(serial->closes, 5); // not closed on a platform error
}

TEST_F(ChannelTest, PortLogWritesCommandAndReplyLines) {
    ASSERT_TRUE(openSerial());
    channel->setTimeOfDayFormatter([](const LocalDateTime& t) {
        return std::to_string(t.hour) + "h" + std::to_string(t.minute);
    });
    files.files["/logs/port.log"] = "old";
    channel->setPortLogging(true, "/logs/port.log", true);
    link.onWrite = [this](const std::string&) { link.arriveAfter(1ms, "OK\r\n>"); };
    channel->SendDEBUGCmd("AC");
    EXPECT_EQ(files.files["/logs/port.log"], "9h30#CMD# AC\r\r\n#RSP# OK\r\n>\r\n");

    // Switching on without a path switches off and deletes nothing.
    channel->setPortLogging(true, "", true);
    EXPECT_FALSE(channel->portLogging());
    EXPECT_EQ(channel->portLogPath(), "/logs/port.log");
    EXPECT_TRUE(files.exists("/logs/port.log"));
}

TEST_F(ChannelTest, VerboseCharactersGoAloneOnTheOpenPath) {
    ASSERT_TRUE(openSerial());
    channel->turnOffVerbose();
    channel->turnOnVerbose();
    EXPECT_EQ(link.writes, (std::vector<std::string>{"\x14", "\x16"}));
}

TEST_F(ChannelTest, TelnetLoginSendsAccessCodeAndCommandsCompleteOnSplitPrompt) {
    answerLoginThenCommands("unused");
    ASSERT_TRUE(channel->openConnection(settingsFor("Telnet", "1234")));
    EXPECT_EQ(telnet->connects, (std::vector<std::string>{"127.0.0.1:2323"}));
    EXPECT_EQ(link.writes, (std::vector<std::string>{"1234"})); // no line end after the code

    link.arriveNow("stale reply\r\n>");
    link.onWrite = [this](const std::string&) {
        link.arriveAfter(10ms, "ACTIVE\r\n");
        link.arriveAfter(20ms, ">");
    };
    auto before = clock.now;
    EXPECT_EQ(channel->SendDEBUGCmd("AC"), "ACTIVE\r\n>");
    EXPECT_EQ(clock.now - before, 20ms);
}

TEST_F(ChannelTest, TelnetEmptyAccessCodeSendsLineEnd) {
    answerLoginThenCommands("x");
    ASSERT_TRUE(channel->openConnection(settingsFor("Telnet")));
    EXPECT_EQ(link.writes, (std::vector<std::string>{"\r\n"}));
}

TEST_F(ChannelTest, TelnetLoginMarkerSplitAcrossReadsIsStillSeen) {
    telnet->onConnect = [this] {
        link.arriveAfter(10ms, "Enter acc");
        link.arriveAfter(150ms, "ess code:");
    };
    link.onWrite = [this](const std::string&) { link.arriveAfter(5ms, "\r\n>"); };
    EXPECT_TRUE(channel->openConnection(settingsFor("Telnet", "c")));
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(ChannelTest, TelnetBannerInManySmallPacketsDoesNotUseUpTheLoginWait) {
    telnet->onConnect = [this] {
        for (int i = 1; i <= 300; ++i)
            link.arriveAfter(std::chrono::milliseconds(10 * i), "banner line\r\n");
        link.arriveAfter(3010ms, "Enter access code:");
    };
    link.onWrite = [this](const std::string&) { link.arriveAfter(5ms, "\r\n>"); };
    EXPECT_TRUE(channel->openConnection(settingsFor("Telnet", "c")));
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_EQ(link.writes, (std::vector<std::string>{"c"}));
}

TEST_F(ChannelTest, TelnetWithoutLoginPromptTimesOutAndCommitsSettings) {
    link.arriveNow("some banner without the marker");
    auto settings = settingsFor("Telnet");
    store.clearWrites();
    auto before = clock.now;
    EXPECT_FALSE(channel->openConnection(settings));
    EXPECT_EQ(telnet->reads, 101);
    EXPECT_EQ(clock.now - before, 10s); // 100 pauses of 100 ms
    ASSERT_EQ(prompt.messages(), (std::vector<std::string>{
                                     "Timeout waiting for Telnet Client\rTried 127.0.0.1:2323: it "
                                     "connected but never asked for the access code."}));
    EXPECT_EQ(store.writes().size(), 6U);
}

// A controller that closes the session before asking for the access code (one that takes no
// sessions now) fails the login at once: the engine is not held for the login time.
TEST_F(ChannelTest, TelnetSessionClosedBeforeTheLoginFailsAtOnce) {
    telnet->onConnect = [this] { link.hangUpAfter(1ms); };
    const auto before = clock.now;
    EXPECT_FALSE(channel->openConnection(settingsFor("Telnet")));
    EXPECT_LT(clock.now - before, 1s);
    ASSERT_EQ(prompt.boxes.size(), 1U);
}

// The box keeps the code and adds the address and port tried and why, in words.
TEST_F(ChannelTest, TelnetConnectFailureIsReported) {
    const std::pair<OpenFailure, const char*> cases[] = {
        {OpenFailure::Unknown, "it could not be opened."},
        {OpenFailure::Refused, "the connection was refused: nothing listens on that port, or the "
                               "controller's Telnet service is off."},
        {OpenFailure::NoRoute, "no route to that address: check the address and the network."},
        {OpenFailure::TimedOut, "no answer in time: the address may be wrong, or a firewall "
                                "drops the connection."},
        {OpenFailure::HostNotFound, "no host has that address."},
    };
    for (const auto& [failure, words] : cases) {
        prompt.boxes.clear();
        telnet->connectCode = 2;
        telnet->connectFailure = failure;
        EXPECT_FALSE(channel->openConnection(settingsFor("Telnet")));
        EXPECT_EQ(prompt.messages(),
                  (std::vector<std::string>{"Unable to connect.  Error 2\rTried 127.0.0.1:2323: " +
                                            std::string(words)}));
    }
}

TEST_F(ChannelTest, TelnetMissingCommandPromptAfterLoginIsNotAFailure) {
    telnet->onConnect = [this] { link.arriveAfter(1ms, "Enter access code"); };
    EXPECT_TRUE(channel->openConnection(settingsFor("Telnet", "x")));
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(ChannelTest, ClosedTelnetSessionIsReopenedWithFullLoginBeforeTheCommand) {
    answerLoginThenCommands("STANDBY");
    ASSERT_TRUE(channel->openConnection(settingsFor("Telnet", "9")));
    telnet->closed = true;
    EXPECT_EQ(channel->SendDEBUGCmd("AC"), "STANDBY\r\n>");
    EXPECT_EQ(telnet->connects.size(), 2U);
    EXPECT_EQ(telnet->disconnects, 1);
    EXPECT_EQ(link.writes, (std::vector<std::string>{"9", "9", "AC\r"}));
}

TEST_F(ChannelTest, DiscardingTheChannelClosesTheLinkItUses) {
    ASSERT_TRUE(openSerial());
    channel.reset();
    EXPECT_EQ(link.serialCloses, 1);
    EXPECT_EQ(link.telnetDisconnects, 0);
}

TEST_F(ChannelTest, DiscardingATelnetChannelDisconnects) {
    answerLoginThenCommands("x");
    ASSERT_TRUE(channel->openConnection(settingsFor("Telnet")));
    int before = link.telnetDisconnects;
    channel.reset();
    EXPECT_EQ(link.telnetDisconnects, before + 1);
    EXPECT_EQ(link.serialCloses, 0);
}

// --- Keeping in step with a controller whose replies come late or not at all ---

// Each command "Cn" is answered "Rn" + prompt, late by a given time, or not at all.
struct Answer {
    IClock::Millis after;
    bool answered = true;
};

class ChannelInStep : public ChannelTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == "Telnet")
            answerLoginThenCommands("unused");
        ASSERT_TRUE(channel->openConnection(settingsFor(GetParam(), "c")));
        link.writes.clear();
    }

    // Answers command n (counted from 1) as answers[n - 1] says; later ones at once.
    void controller(std::vector<Answer> answers) {
        link.onWrite = [this, answers](const std::string& bytes) {
            if (bytes.empty() || bytes.back() != '\r')
                return;
            const std::size_t n = ++received;
            const Answer a = n <= answers.size() ? answers[n - 1] : Answer{IClock::Millis{5}};
            if (a.answered)
                link.arriveAfter(a.after, "R" + bytes.substr(1, bytes.size() - 2) + "\r\n>");
        };
    }

    // Sends C1..Cn and returns what each got.
    std::vector<std::string> send(int count) {
        std::vector<std::string> replies;
        for (int n = 1; n <= count; ++n)
            replies.push_back(channel->SendDEBUGCmd("C" + std::to_string(n)));
        return replies;
    }

    static std::string own(int n) { return "R" + std::to_string(n) + "\r\n>"; }

    std::size_t received = 0;
};

TEST_P(ChannelInStep, ALateReplyIsNeverHandedToTheNextCommand) {
    // Every reply 6 s after its command: past the 5 s of silence, so each arrives while the
    // next command waits.
    controller(std::vector<Answer>(6, Answer{6s}));
    const std::vector<std::string> replies = send(6);
    // C1 gives up; C2 drops R1, the prompt it owes, and then hears its own reply in time;
    // and so on. No command ever holds another's reply.
    EXPECT_EQ(replies, (std::vector<std::string>{"", own(2), "", own(4), "", own(6)}));
    EXPECT_EQ(channel->owedPrompts(), 0);
}

TEST_P(ChannelInStep, AReplyThatNeverComesCostsAtMostOneMore) {
    struct Case {
        int unanswered; // C1..Cn are never answered
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // C2's reply pays what C1 owes; C3 waits for quiet before it goes out, then all is
        // in step again.
        {1, {"", "", own(3), own(4), own(5)}},
        {3, {"", "", "", "", own(5), own(6)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unanswered);
        received = 0;
        std::vector<Answer> answers(static_cast<std::size_t>(c.unanswered), Answer{0ms, false});
        controller(answers);
        auto before = clock.now;
        EXPECT_EQ(send(static_cast<int>(c.expected.size())), c.expected);
        EXPECT_EQ(channel->owedPrompts(), 0);
        // Each silent command costs its 5 s; the command after the uncertain one waits 5 s
        // more before it is sent.
        EXPECT_LE(clock.now - before, std::chrono::seconds(5 * (c.unanswered + 1) + 5 + 1));
    }
}

TEST_P(ChannelInStep, ATrickleBeyondTheCeilingIsNotHandedToTheNextCommand) {
    // R1 trickles a character a second, 70 s in all; R2 comes a second after it.
    link.onWrite = [this](const std::string& bytes) {
        if (bytes.empty() || bytes.back() != '\r')
            return;
        if (++received == 1) {
            const std::string reply = "R1" + std::string(66, '.') + "\n>";
            for (std::size_t i = 0; i < reply.size(); ++i)
                link.arriveAfter(std::chrono::seconds(i + 1), std::string(1, reply[i]));
        } else {
            link.arriveAfter(11s, own(2)); // C2 goes out when C1 gives up, 60 s in
        }
    };
    auto before = clock.now;
    const std::string first = channel->SendDEBUGCmd("C1");
    EXPECT_EQ(clock.now - before, frmDebug::kMaxCommandWait);
    EXPECT_EQ(first.substr(0, 3), "R1.");
    before = clock.now;
    const std::string second = channel->SendDEBUGCmd("C2");
    EXPECT_LE(clock.now - before, frmDebug::kMaxCommandWait);
    EXPECT_EQ(second, own(2));
}

TEST_P(ChannelInStep, WaitingForAnOwedPromptNeverHoldsTheNextCommandPastTheCeiling) {
    // C1 hears nothing in time; R1 comes while C2 waits, and then R2 trickles a character a
    // second for 70 s. C2 took an owed prompt and gives up at the ceiling, uncertain.
    std::vector<IClock::Millis> sent;
    link.onWrite = [&](const std::string& bytes) {
        if (bytes.empty() || bytes.back() != '\r')
            return;
        sent.push_back(clock.now);
        if (++received == 2) {
            link.arriveAfter(1s, own(1));
            const std::string r2 = "R2" + std::string(66, '.') + "\n>";
            for (std::size_t i = 0; i < r2.size(); ++i)
                link.arriveAfter(std::chrono::seconds(i + 2), std::string(1, r2[i]));
        } else if (received == 3) {
            link.arriveAfter(15s, own(3)); // after R2, in order
        }
    };
    EXPECT_EQ(send(3), (std::vector<std::string>{"", "R2" + std::string(57, '.'), own(3)}));
    ASSERT_EQ(sent.size(), 3U);
    // C3 goes out when C2 gives up, not when R2's prompt finally comes.
    EXPECT_LE(sent[2] - sent[1], frmDebug::kMaxCommandWait);
}

INSTANTIATE_TEST_SUITE_P(BothLinks, ChannelInStep, ::testing::Values("Serial", "Telnet"));

// How many sends of the command the controller hangs up on.
class ChannelSessionDrop : public ChannelTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChannelSessionDrop, ASessionClosedUnderACommandIsReopenedAndTheCommandSentOnce) {
    const int drops = GetParam();
    answerLoginThenCommands("unused");
    ASSERT_TRUE(channel->openConnection(settingsFor("Telnet", "7")));
    int sends = 0;
    link.onWrite = [&](const std::string& bytes) {
        if (bytes.empty() || bytes.back() != '\r') {
            link.arriveAfter(5ms, "\r\n>"); // the access code of a new login
            return;
        }
        if (++sends <= drops) {
            link.arriveAfter(10ms, "MB 2 par");
            link.hangUpAfter(20ms);
        } else {
            link.arriveAfter(10ms, "ok\r\n>");
        }
    };
    auto before = clock.now;
    // Once: a fresh session answers it. Twice: given up with what the second session said.
    EXPECT_EQ(channel->SendDEBUGCmd("MB 2"), drops == 1 ? "ok\r\n>" : "MB 2 par");
    EXPECT_EQ(telnet->connects.size(), 2U);
    EXPECT_EQ(std::count(link.writes.begin(), link.writes.end(), "MB 2\r"), 2);
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_LT(clock.now - before, 1s); // the hang-up is seen at once, not after the silence
}

INSTANTIATE_TEST_SUITE_P(Drops, ChannelSessionDrop, ::testing::Values(1, 2));

TEST_F(ChannelTest, ARefusedAccessCodeFailsAtOnceWithABox) {
    telnet->onConnect = [this] { link.arriveAfter(10ms, "Enter access code: "); };
    link.onWrite = [this](const std::string&) {
        link.arriveAfter(20ms, "\r\nInvalid access");
        link.arriveAfter(30ms, " code\r\nEnter access");
        link.arriveAfter(40ms, " code: ");
    };
    auto before = clock.now;
    EXPECT_FALSE(channel->openConnection(settingsFor("Telnet", "wrong")));
    EXPECT_LT(clock.now - before, 1s);
    ASSERT_EQ(prompt.boxes.size(), 1U);
    EXPECT_EQ(prompt.boxes[0].message, "The access code was refused.\rTried 127.0.0.1:2323: the "
                                       "controller asked for the access code again.");
    EXPECT_EQ(prompt.boxes[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(prompt.boxes[0].title, "Tessivar");
    EXPECT_EQ(link.telnetDisconnects, 1);
}

TEST_F(ChannelTest, TheSocketIsGivenTheDecimalAddressAndAnyTcpPort) {
    answerLoginThenCommands("x");
    auto settings = settingsFor("Telnet", "c");
    settings->TelnetAddress("127.0.0.010"); // as stored by an older dialog
    settings->TelnetPort(40000);
    ASSERT_TRUE(channel->openConnection(settings));
    EXPECT_EQ(telnet->connects, (std::vector<std::string>{"127.0.0.10:40000"}));
}

TEST_F(ChannelTest, ASerialDeviceThatGoesAwayIsReportedOnceAndReopenedWhenBack) {
    ASSERT_TRUE(openSerial());
    link.onWrite = [this](const std::string&) { link.arriveAfter(1ms, "ok\r\n>"); };
    ASSERT_EQ(channel->SendDEBUGCmd("AC"), "ok\r\n>");

    serial->lose();
    serial->opens = false;
    auto before = clock.now;
    EXPECT_EQ(channel->SendDEBUGCmd("AC"), "");
    EXPECT_EQ(channel->SendDEBUGCmd("AC"), "");
    EXPECT_EQ(clock.now, before); // nothing to wait on
    EXPECT_EQ(prompt.messages(),
              (std::vector<std::string>{"DEBUG Serial COM Port Error.\rUnable to open DEBUG "
                                        "COM3\rTried COM3: it could not be opened."}));

    serial->opens = true;
    EXPECT_EQ(channel->SendDEBUGCmd("AC"), "ok\r\n>");
    EXPECT_EQ(prompt.boxes.size(), 1U);
}

TEST_F(ChannelTest, UnopenedChannelSendsNothing) {
    float timeout = 0;
    EXPECT_EQ(channel->SendDEBUGCmd("AC", timeout), "");
    EXPECT_EQ(timeout, 5.0F);
    EXPECT_TRUE(link.writes.empty());
}

// --- How each command ended: answered, met by silence, or never sent ---

using Outcome = ICommandChannel::Outcome;

// What the controller sends after one command line: each part after its delay from the line.
using Arrivals = std::vector<std::pair<IClock::Millis, std::string>>;

struct OutcomeCase {
    const char* name;
    // Bytes already waiting before the first command goes out.
    std::string waiting;
    std::vector<Arrivals> perCommand;
    std::vector<Outcome> expected;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

Arrivals trickle() {
    Arrivals a;
    for (int i = 1; i <= 100; ++i)
        a.emplace_back(std::chrono::seconds(4 * i), ".");
    return a;
}

const OutcomeCase kOutcomeCases[] = {
    {"PromptedReply", "", {{{10ms, "C1\r\nok\r\n>"}}}, {Outcome::Answered}},
    // Part of a reply and then nothing: it could be part of anything, so it tells nothing.
    {"ReplyWithoutPrompt", "", {{{1s, "C1\r\npar"}}}, {Outcome::Cut}},
    {"Silence", "", {{}}, {Outcome::Silent}},
    // What was waiting belonged to no command: this one still heard nothing.
    {"StaleInputThenSilence", "old\r\n>", {{}}, {Outcome::Silent}},
    // C1's reply comes 6 s late, while C2 waits: C2 drops it as C1's and hears nothing of its
    // own, but the controller is plainly talking.
    {"LateReplyDuringTheNextCommand",
     "",
     {{{6s, "R1\r\n>"}}, {}},
     {Outcome::Silent, Outcome::Busy}},
    {"TwoSilences", "", {{}, {}}, {Outcome::Silent, Outcome::Silent}},
    {"TrickleCutAtTheCeiling", "", {trickle()}, {Outcome::Cut}},
};

class ChannelOutcome : public ChannelTest,
                       public ::testing::WithParamInterface<std::tuple<const char*, OutcomeCase>> {
};

TEST_P(ChannelOutcome, EachCommandSaysWhetherTheControllerSpoke) {
    const char* type = std::get<0>(GetParam());
    const OutcomeCase& c = std::get<1>(GetParam());
    if (std::string(type) == "Telnet")
        answerLoginThenCommands("unused");
    ASSERT_TRUE(channel->openConnection(settingsFor(type, "c")));
    std::size_t sent = 0;
    link.onWrite = [&](const std::string& bytes) {
        if (bytes.empty() || bytes.back() != '\r' || sent >= c.perCommand.size())
            return;
        for (const auto& [after, text] : c.perCommand[sent])
            link.arriveAfter(after, text);
        ++sent;
    };
    if (!c.waiting.empty())
        link.arriveNow(c.waiting);

    std::vector<Outcome> outcomes;
    for (std::size_t n = 1; n <= c.expected.size(); ++n) {
        channel->SendDEBUGCmd("C" + std::to_string(n));
        outcomes.push_back(channel->lastOutcome());
        EXPECT_EQ(channel->lastFailure(), "");
    }
    EXPECT_EQ(outcomes, c.expected);
    EXPECT_TRUE(prompt.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ChannelOutcome,
                         ::testing::Combine(::testing::Values("Serial", "Telnet"),
                                            ::testing::ValuesIn(kOutcomeCases)),
                         [](const auto& named) {
                             return std::string(std::get<0>(named.param)) +
                                    std::get<1>(named.param).name;
                         });

// How the link is gone when a command comes, and what the command may have written.
enum class Loss {
    NeverOpened,
    SerialDeviceGone,
    TelnetCannotReconnect,
    TelnetAccessCodeRefusedOnReconnect,
    TelnetDropsUnderTheCommandAndCannotReconnect,
};

struct LossCase {
    const char* name;
    Loss loss;
    std::string failure;
    // The command line went out before the link failed under it.
    bool lineWritten = false;
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

const LossCase kLossCases[] = {
    {"NeverOpened", Loss::NeverOpened, ""},
    {"SerialDeviceGone", Loss::SerialDeviceGone,
     "DEBUG Serial COM Port Error.\rUnable to open DEBUG COM3\rTried COM3: it could not be "
     "opened."},
    {"TelnetCannotReconnect", Loss::TelnetCannotReconnect,
     "Unable to connect.  Error 1\rTried 127.0.0.1:2323: it could not be opened."},
    {"TelnetAccessCodeRefusedOnReconnect", Loss::TelnetAccessCodeRefusedOnReconnect,
     "The access code was refused.\rTried 127.0.0.1:2323: the controller asked for the access "
     "code again."},
    {"TelnetDropsUnderTheCommandAndCannotReconnect",
     Loss::TelnetDropsUnderTheCommandAndCannotReconnect,
     "Unable to connect.  Error 3\rTried 127.0.0.1:2323: it could not be opened.", true},
};

// Quiet: the link was established once, and its failures are the supervisor's to report: a
// command that finds the link gone fails at once as dropped, and only the supervisor's
// attempt (reconnect) opens a Telnet session again.
class ChannelWithoutLink : public ChannelTest,
                           public ::testing::WithParamInterface<std::tuple<LossCase, bool>> {
protected:
    void loseLink(Loss loss) {
        switch (loss) {
        case Loss::NeverOpened:
            return;
        case Loss::SerialDeviceGone:
            ASSERT_TRUE(openSerial());
            serial->lose();
            serial->opens = false;
            return;
        case Loss::TelnetCannotReconnect:
            answerLoginThenCommands("x");
            ASSERT_TRUE(channel->openConnection(settingsFor("Telnet", "c")));
            telnet->closed = true;
            telnet->connectCode = 1;
            return;
        case Loss::TelnetAccessCodeRefusedOnReconnect:
            answerLoginThenCommands("x");
            ASSERT_TRUE(channel->openConnection(settingsFor("Telnet", "c")));
            telnet->closed = true;
            link.onWrite = [this](const std::string&) {
                link.arriveAfter(5ms, "\r\nEnter access code: ");
            };
            return;
        case Loss::TelnetDropsUnderTheCommandAndCannotReconnect:
            answerLoginThenCommands("x");
            ASSERT_TRUE(channel->openConnection(settingsFor("Telnet", "c")));
            link.onWrite = [this](const std::string& bytes) {
                if (bytes.empty() || bytes.back() != '\r')
                    return;
                link.hangUpAfter(10ms);
                telnet->connectCode = 3;
            };
            return;
        }
    }
};

TEST_P(ChannelWithoutLink, ACommandWithNoLinkIsNotSentAndBoxedOnlyWhenNotQuiet) {
    const auto& [c, quiet] = GetParam();
    loseLink(c.loss);
    channel->setQuietReopen(quiet);
    prompt.boxes.clear();
    link.writes.clear();
    const bool viaTelnet = c.loss != Loss::NeverOpened && c.loss != Loss::SerialDeviceGone;
    const std::size_t connectsBefore = telnet->connects.size();
    float timeout = 0;
    EXPECT_EQ(channel->SendDEBUGCmd("AC", timeout), "");
    EXPECT_EQ(timeout, 5.0F);
    const bool dropped = quiet && c.loss != Loss::NeverOpened;
    EXPECT_EQ(channel->lastOutcome(), dropped ? Outcome::Dropped : Outcome::NotSent);
    EXPECT_EQ(channel->lastFailure(),
              dropped && viaTelnet ? std::string(kReasonSessionClosed) : c.failure);
    EXPECT_EQ(std::count(link.writes.begin(), link.writes.end(), "AC\r"), c.lineWritten ? 1 : 0);
    // Once established, the command does not open the session again and go out twice.
    if (dropped && viaTelnet) {
        EXPECT_EQ(telnet->connects.size(), connectsBefore);
    }
    std::vector<std::string> boxes;
    if (!quiet && !c.failure.empty())
        boxes.push_back(c.failure);
    EXPECT_EQ(prompt.messages(), boxes);
    // The supervisor's attempt opens it again, quietly once established, and fails as the
    // command used to.
    if (dropped && viaTelnet) {
        EXPECT_FALSE(channel->reconnect());
        EXPECT_EQ(channel->lastFailure(), c.failure);
        EXPECT_TRUE(prompt.boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Losses, ChannelWithoutLink,
                         ::testing::Combine(::testing::ValuesIn(kLossCases), ::testing::Bool()),
                         [](const auto& named) {
                             return std::string(std::get<0>(named.param).name) +
                                    (std::get<1>(named.param) ? "Quiet" : "Boxed");
                         });

TEST_F(ChannelTest, QuietReopeningStillBoxesAFailedOpenFromTheDialog) {
    channel->setQuietReopen(true);
    serial->opens = false;
    EXPECT_FALSE(openSerial());
    telnet->connectCode = 2;
    EXPECT_FALSE(channel->openConnection(settingsFor("Telnet")));
    EXPECT_EQ(prompt.messages(),
              (std::vector<std::string>{
                  "DEBUG Serial COM Port Error.\rUnable to open DEBUG COM3\rTried COM3: it could "
                  "not be opened.",
                  "Unable to connect.  Error 2\rTried 127.0.0.1:2323: it could not be opened."}));
}

TEST_F(ChannelTest, ACommandThatFindsItsLinkAgainClearsTheLastFailure) {
    ASSERT_TRUE(openSerial());
    channel->setQuietReopen(true);
    serial->lose();
    serial->opens = false;
    channel->SendDEBUGCmd("AC");
    ASSERT_FALSE(channel->lastFailure().empty());
    serial->opens = true;
    link.onWrite = [this](const std::string&) { link.arriveAfter(1ms, "ok\r\n>"); };
    EXPECT_EQ(channel->SendDEBUGCmd("AC"), "ok\r\n>");
    EXPECT_EQ(channel->lastOutcome(), Outcome::Answered);
    EXPECT_EQ(channel->lastFailure(), "");
}

// --- The program ending while a command waits ---

// Where the command is waiting when the program ends.
enum class Waiting { ForItsReply, ToGoOutAfterAnUncertainGiveUp, ForTheLoginOfAReopenedSession };

class ChannelAbandoned : public ChannelTest, public ::testing::WithParamInterface<Waiting> {
protected:
    // The next wait on the link is woken a second in by the program ending.
    void endProgramDuringTheNextWait() {
        link.onWait = [this](IClock::Millis) {
            clock.advance(1s);
            abandoned = true;
            return true;
        };
    }

    std::atomic<bool> abandoned{false};
};

TEST_P(ChannelAbandoned, TheWaitEndsAtOnceAndNothingIsWrittenAfterwards) {
    channel->setAbandonFlag(&abandoned);
    switch (GetParam()) {
    case Waiting::ForItsReply:
        ASSERT_TRUE(openSerial());
        break;
    case Waiting::ToGoOutAfterAnUncertainGiveUp:
        // C1 hears nothing; its reply comes while C2 waits, and C2 hears nothing of its own:
        // C3 waits before it goes out for the prompt C2 may still owe.
        ASSERT_TRUE(openSerial());
        link.onWrite = [this](const std::string& bytes) {
            if (bytes == "C2\r")
                link.arriveAfter(1s, "R1\r\n>");
        };
        channel->SendDEBUGCmd("C1");
        channel->SendDEBUGCmd("C2");
        ASSERT_EQ(channel->owedPrompts(), 1);
        break;
    case Waiting::ForTheLoginOfAReopenedSession:
        answerLoginThenCommands("x");
        ASSERT_TRUE(channel->openConnection(settingsFor("Telnet", "c")));
        channel->setQuietReopen(true);
        telnet->closed = true;
        telnet->onConnect = nullptr; // the new session never asks for the access code
        break;
    }
    link.writes.clear();
    link.waits.clear();
    endProgramDuringTheNextWait();
    const bool lineGoesOut = GetParam() == Waiting::ForItsReply;

    auto before = clock.now;
    // A session that went is opened again only by the link supervisor's attempt.
    if (GetParam() == Waiting::ForTheLoginOfAReopenedSession)
        EXPECT_FALSE(channel->reconnect());
    else
        EXPECT_EQ(channel->SendDEBUGCmd("C3"), "");
    EXPECT_EQ(clock.now - before, 1s) << "the silence or login time was not slept out";
    EXPECT_EQ(link.waits.size(), 1U);
    EXPECT_EQ(link.writes,
              lineGoesOut ? std::vector<std::string>{"C3\r"} : std::vector<std::string>{});
    if (GetParam() == Waiting::ToGoOutAfterAnUncertainGiveUp) {
        EXPECT_EQ(channel->lastOutcome(), Outcome::NotSent);
    }

    // Every command after it gives up before it starts.
    link.writes.clear();
    before = clock.now;
    float timeout = 0;
    EXPECT_EQ(channel->SendDEBUGCmd("C4", timeout), "");
    EXPECT_EQ(timeout, 5.0F);
    EXPECT_EQ(channel->lastOutcome(), Outcome::NotSent);
    EXPECT_EQ(clock.now, before);
    EXPECT_EQ(link.waits.size(), 1U);
    channel->turnOffVerbose();
    EXPECT_EQ(link.writes, std::vector<std::string>{});
    EXPECT_TRUE(prompt.boxes.empty());
    // Verbose on is how the program leaves the controller: it still goes out.
    channel->turnOnVerbose();
    EXPECT_EQ(link.writes, std::vector<std::string>{"\x16"});
}

INSTANTIATE_TEST_SUITE_P(Waits, ChannelAbandoned,
                         ::testing::Values(Waiting::ForItsReply,
                                           Waiting::ToGoOutAfterAnUncertainGiveUp,
                                           Waiting::ForTheLoginOfAReopenedSession),
                         [](const auto& named) {
                             switch (named.param) {
                             case Waiting::ForItsReply:
                                 return "ForItsReply";
                             case Waiting::ToGoOutAfterAnUncertainGiveUp:
                                 return "ToGoOutAfterAnUncertainGiveUp";
                             case Waiting::ForTheLoginOfAReopenedSession:
                                 return "ForTheLoginOfAReopenedSession";
                             }
                             return "";
                         });

} // namespace
} // namespace tessivar
