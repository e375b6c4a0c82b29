/*
 * Tests QtTelnetClient against ScriptedPeer, a loopback listener whose thread runs one script on
 * the first connection it accepts. The client must refuse every option the peer offers and double
 * IAC in what it sends. It must undouble IAC in what it receives and drop commands, including ones
 * split across reads. The tests also cover read sizes, silent and closing peers, connect failure
 * codes, a fresh parser on reconnect, TCP_NODELAY and a send bigger than the kernel buffer. Each
 * test waits on the peer with join before checking what the peer received.
 */
#include "platform/QtTelnetClient.h"

#include "platform/QtTestApp.h"
#include "platform/TestPeers.h"

#include <gtest/gtest.h>

#include <netinet/tcp.h>

#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackListener;

// Telnet protocol bytes.
constexpr char IAC = '\xff';
constexpr char WILL = '\xfb';
constexpr char WONT = '\xfc';
constexpr char DO = '\xfd';
constexpr char DONT = '\xfe';
constexpr char ECHO_ = '\x01';
constexpr char SGA = '\x03';
constexpr char TTYPE = '\x18';

// Lets a command sequence containing IAC be spelled as a list of chars and joined to text with +.
std::string bytes(std::initializer_list<char> list) {
    return std::string(list);
}

// A Telnet service that runs one script against the first connection, on its own thread.
class ScriptedPeer {
public:
    // The thread starts in the initializer list and calls accept on listener_. listener_ is
    // declared before thread_, so it is already built by then.
    explicit ScriptedPeer(std::function<void(int fd)> script)
        : thread_([this, script = std::move(script)] {
              const int fd = listener_.accept();
              // When accept fails, the script is skipped and the thread just ends.
              if (fd < 0)
                  return;
              script(fd);
              ::close(fd);
          }) {}
    // Joining here keeps the script's references to test locals valid, because the peer is
    // declared after them and is destroyed first.
    ~ScriptedPeer() { join(); }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::int16_t port() const { return listener_.port(); }
    // Safe to call twice. Tests call it so that the script's writes to peerReceived are finished
    // before they read that string.
    void join() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    LoopbackListener listener_;
    std::thread thread_;
};

class QtTelnetClientTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureQtApplication(); }

    // Data the client delivers until `count` bytes have come or the peer goes quiet.
    std::string receive(std::size_t count) {
        // Stops on the first wait of kGuardMs that finds nothing, so fewer than count bytes can
        // come back.
        std::string got;
        while (got.size() < count &&
               client.waitForData(std::chrono::milliseconds(testing::kGuardMs)))
            got += client.read(2048);
        return got;
    }

    QtTelnetClient client;
};

TEST_F(QtTelnetClientTest, RefusesOptionsAndCarriesExactDataBothWays) {
    std::string peerReceived;
    ScriptedPeer peer([&](int fd) {
        // The peer offers WILL ECHO and DO TTYPE, then sends text with a doubled IAC. Data is 17
        // text bytes plus one 0xff, CR, LF and '>': 21.
        testing::writeAllTo(fd, bytes({IAC, WILL, ECHO_, IAC, DO, TTYPE}) + "Enter access code" +
                                    bytes({IAC, IAC, '\r', '\n', '>'}));
        peerReceived = testing::readUntil(fd, "B\r");
    });
    ASSERT_EQ(client.connect("127.0.0.1", peer.port()), 0);
    EXPECT_FALSE(client.isClosed());

    EXPECT_EQ(receive(21), "Enter access code\xff\r\n>");
    // The single IAC here must go out doubled, reaching the peer as A IAC IAC B CR.
    client.send(bytes({'A', IAC, 'B', '\r'}));
    peer.join();

    // The refusals go out while the offer is decoded, before the data sent afterwards.
    EXPECT_EQ(peerReceived,
              bytes({IAC, DONT, ECHO_, IAC, WONT, TTYPE}) + bytes({'A', IAC, IAC, 'B', '\r'}));
}

// Each read asks only for what is still missing, for example 3 and then 1, so no call may return
// more than its argument.
TEST_F(QtTelnetClientTest, ReadReturnsAtMostWhatWasAskedAndKeepsTheRest) {
    ScriptedPeer peer([&](int fd) {
        testing::writeAllTo(fd, "0123456789");
        testing::readToEnd(fd);
    });
    ASSERT_EQ(client.connect("127.0.0.1", peer.port()), 0);
    std::string got;
    while (got.size() < 4 && client.waitForData(std::chrono::milliseconds(testing::kGuardMs)))
        got += client.read(4 - got.size());
    EXPECT_EQ(got, "0123");
    EXPECT_EQ(receive(6), "456789");
    // All ten bytes are taken, so nothing is left to read.
    EXPECT_EQ(client.read(2048), "");
    client.disconnect();
}

TEST_F(QtTelnetClientTest, NegotiationAloneDoesNotEndTheWait) {
    ScriptedPeer peer([&](int fd) {
        testing::writeAllTo(fd, bytes({IAC, WILL, SGA}));
        // The data follows only once the client has answered, so a wait that ended on the
        // negotiation would find nothing to read.
        if (testing::readUntil(fd, bytes({IAC, DONT, SGA})).size() == 3)
            testing::writeAllTo(fd, "\r\n>");
        testing::readToEnd(fd);
    });
    ASSERT_EQ(client.connect("127.0.0.1", peer.port()), 0);
    // The wait must end only when real data arrives, not on the peer's WILL SGA.
    ASSERT_TRUE(client.waitForData(std::chrono::milliseconds(testing::kGuardMs)));
    EXPECT_EQ(client.read(2048), "\r\n>");
    client.disconnect();
}

TEST_F(QtTelnetClientTest, WaitEndsEmptyWhenThePeerIsSilent) {
    ScriptedPeer peer([&](int fd) { testing::readToEnd(fd); });
    ASSERT_EQ(client.connect("127.0.0.1", peer.port()), 0);
    // A silent peer makes the wait end false without marking the connection closed.
    EXPECT_FALSE(client.waitForData(30ms));
    EXPECT_EQ(client.read(2048), "");
    EXPECT_FALSE(client.isClosed());
    client.disconnect();
    EXPECT_TRUE(client.isClosed());
}

TEST_F(QtTelnetClientTest, PeerCloseIsReportedAndLastDataStillRead) {
    ScriptedPeer peer([&](int fd) { testing::writeAllTo(fd, "bye\r\n"); });
    ASSERT_EQ(client.connect("127.0.0.1", peer.port()), 0);
    peer.join();
    // Polls for up to 100 waits of 100 ms for the close to be noticed.
    for (int i = 0; i < 100 && !client.isClosed(); ++i)
        client.waitForData(100ms);
    EXPECT_TRUE(client.isClosed());
    // Data that arrived before the close stays readable after it.
    EXPECT_EQ(client.read(2048), "bye\r\n");
}

TEST_F(QtTelnetClientTest, ASequenceSplitAcrossReadsIsNotTakenForData) {
    std::promise<void> firstPartRead;
    std::string peerReceived;
    ScriptedPeer peer([&](int fd) {
        // The option byte of an offer comes in a later read, right before plain data; then
        // a subnegotiation, after which data goes on.
        testing::writeAllTo(fd, "ab" + bytes({IAC, WILL}));
        // The peer holds back the option byte until the test has read "ab", so the command really
        // is split across two reads.
        firstPartRead.get_future().wait();
        testing::writeAllTo(fd, bytes({ECHO_}) + "cd");
        peerReceived = testing::readUntil(fd, bytes({IAC, DONT, ECHO_}));
        testing::writeAllTo(fd, bytes({IAC, '\xfa', TTYPE, '\x01', IAC, '\xf0'}) + "ef");
        testing::readToEnd(fd);
    });
    ASSERT_EQ(client.connect("127.0.0.1", peer.port()), 0);
    EXPECT_EQ(receive(2), "ab");
    firstPartRead.set_value();
    // The ECHO byte must be taken as the offer's option and the subnegotiation dropped, leaving
    // only "cdef".
    EXPECT_EQ(receive(4), "cdef");
    client.disconnect();
    peer.join();
    EXPECT_EQ(peerReceived, bytes({IAC, DONT, ECHO_}));
}

TEST_F(QtTelnetClientTest, ClosedBeforeConnectingAndNothingToRead) {
    EXPECT_TRUE(client.isClosed());
    EXPECT_EQ(client.read(2048), "");
    client.send("ignored\r"); // must not crash or queue for a later session
}

TEST_F(QtTelnetClientTest, ConnectFailuresGiveNonZeroCodes) {
    // The port of a listener that has already been destroyed, so nothing listens on it and the
    // connect is refused.
    std::int16_t closedPort = 0;
    {
        LoopbackListener gone;
        closedPort = gone.port();
    }
    EXPECT_NE(client.connect("127.0.0.1", closedPort), 0);
    EXPECT_EQ(client.lastConnectFailure(), OpenFailure::Refused);
    EXPECT_TRUE(client.isClosed());
    // Port 0 and a negative port must fail too.
    EXPECT_NE(client.connect("127.0.0.1", 0), 0);
    EXPECT_NE(client.connect("127.0.0.1", -5), 0);
}

TEST_F(QtTelnetClientTest, ReconnectStartsAFreshSession) {
    {
        ScriptedPeer first([&](int fd) {
            // Ends in the middle of a command sequence: the next session must not inherit it.
            testing::writeAllTo(fd, bytes({'o', 'l', 'd', IAC}));
        });
        ASSERT_EQ(client.connect("127.0.0.1", first.port()), 0);
        first.join();
        for (int i = 0; i < 100 && !client.isClosed(); ++i)
            client.waitForData(100ms);
        ASSERT_TRUE(client.isClosed());
    }
    ScriptedPeer second([&](int fd) {
        // This starts with a doubled IAC that must give one 0xff. An IAC left over from the first
        // session would pair with the first of these and change the result.
        testing::writeAllTo(fd, "\xff\xffnew");
        testing::readToEnd(fd);
    });
    ASSERT_EQ(client.connect("127.0.0.1", second.port()), 0);
    EXPECT_EQ(receive(4), "\xffnew");
    client.disconnect();
}

// This process's socket whose far end is the given loopback port: the client's side of a
// connection to a test peer. -1 when there is none.
int socketConnectedTo(std::int16_t port) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // Only sockets have a peer, so getpeername fails on other descriptors and they are
        // skipped. The port is compared as uint16_t, so a port above 32767 held as a negative
        // int16_t still matches.
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in far{};
        socklen_t length = sizeof far;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&far), &length) == 0 &&
            far.sin_family == AF_INET && ntohs(far.sin_port) == static_cast<std::uint16_t>(port))
            return fd;
    }
    return -1;
}

TEST_F(QtTelnetClientTest, AsksForLowDelaySoNoCommandWaitsForAnAcknowledgement) {
    ScriptedPeer peer([&](int fd) { testing::readToEnd(fd); });
    ASSERT_EQ(client.connect("127.0.0.1", peer.port()), 0);
    const int fd = socketConnectedTo(peer.port());
    ASSERT_GE(fd, 0);
    int noDelay = 0;
    socklen_t length = sizeof noDelay;
    // Reads TCP_NODELAY on the client's own socket, found above.
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    EXPECT_NE(noDelay, 0);
    client.disconnect();
}

TEST_F(QtTelnetClientTest, AWriteLargerThanTheKernelTakesAtOnceArrivesWholeAndEscaped) {
    // Every byte value, IAC included, over more than the kernel's send buffer holds.
    std::string block;
    std::string escapedBlock;
    for (int i = 0; i < 256; ++i) {
        // Because 7 is odd, i*7 % 256 gives each byte value once per block, so each block has one
        // IAC and escapes to 257 bytes.
        const char c = static_cast<char>(i * 7 % 256);
        block += c;
        escapedBlock += c == IAC ? bytes({IAC, IAC}) : std::string(1, c);
    }
    std::string payload;
    std::string expected;
    // (8 << 20) / 256 is 32768 blocks: an 8 MiB payload that is 8421376 bytes once escaped.
    for (int i = 0; i < (8 << 20) / 256; ++i) {
        payload += block;
        expected += escapedBlock;
    }
    std::string peerReceived;
    ScriptedPeer peer([&](int fd) {
        peerReceived = testing::readWhileNot(
            fd, [&](const std::string& got) { return got.size() >= expected.size(); });
    });
    ASSERT_EQ(client.connect("127.0.0.1", peer.port()), 0);
    client.send(payload);
    peer.join();
    EXPECT_EQ(peerReceived.size(), expected.size());
    // Compared inside EXPECT_TRUE, so a mismatch is reported without printing two multi-megabyte
    // strings.
    EXPECT_TRUE(peerReceived == expected);
}

} // namespace
} // namespace tessivar
