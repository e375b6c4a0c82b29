// Several simulated frames in one process: each answers from its own description and drills on
// its own ports, one I/O thread serves them all, and a slow or stopped frame holds up no other.
// The library through the test rig, and tessivar-framesim as scripts run it, over real sockets.

#include "SimClient.h"
#include "sim/FrameSimulator.h"
#include "support/FramesimProcess.h"
#include "support/SimulatedFrames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tessivar::sim {
namespace {

using tessivar::testing::frameDescription;
using tessivar::testing::FramesimProcess;
using tessivar::testing::SimulatedFrames;
using tessivar::testing::TempDir;
using testing::framePath;
using testing::LinkClient;

// Expected start of the FT reply from a frame built from small.json; every FT check compares only
// this prefix, using rfind at position 0.
const std::string kSmallType = "Frame Type: 7 64x64 HD frame\r\n";
// The same FT prefix for a frame built from demo.json, which tells a demo frame from a small one.
const std::string kDemoType = "Frame Type: 7 128x128 HD/SD multirate frame\r\n";

// Counts the entries of a directory; directory_iterator leaves out "." and "..", so for
// /proc/self/fd the result is the number of open descriptors.
std::size_t entriesIn(const char* folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

// The simulator's threads, by their name: a tool's own (a sanitizer's) are not counted.
std::size_t threadsNow() {
    std::size_t n = 0;
    // Each entry under /proc/self/task is one thread of this process; its comm file holds the
    // thread's name on one line, compared whole with the simulator's thread name.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name == sim::SimulatorThread::kThreadName ? 1 : 0;
    }
    return n;
}

std::size_t descriptorsNow() {
    // The listing itself holds a descriptor open while it runs, alike in every call, so only the
    // difference between two counts means anything, as the tests use it.
    return entriesIn("/proc/self/fd");
}

LinkClient session(std::uint16_t port) {
    // A Telnet session that is past login and ready for commands.
    LinkClient c = LinkClient::tcp(port);
    c.login();
    return c;
}

// A drill line through a frame's control port.
std::string drill(std::uint16_t controlPort, const std::string& line) {
    // Each drill opens a fresh control connection, so drills share no session state; the reply is
    // read through its newline, which is why callers expect "OK\n".
    LinkClient control = LinkClient::tcp(controlPort);
    control.send(line + "\n");
    return control.readUntil("\n");
}

bool refused(std::uint16_t port) {
    // LinkClient::tcp throws std::runtime_error when the connection fails; a client that does
    // connect is dropped at once. Any other exception type escapes.
    try {
        LinkClient::tcp(port);
        return false;
    } catch (const std::runtime_error&) {
        return true;
    }
}

// `count` consecutive ports that are free now, on loopback.
std::uint16_t freePortBlock(int count) {
    // The start depends on the process id, so test processes run side by side probe different
    // ranges: pid 1000 gives 131000 % 20000 = 11000, so the search starts at 31000.
    const int start = 20000 + static_cast<int>((static_cast<unsigned>(getpid()) * 131u) % 20000u);
    for (int base = start; base + count < 60000; base += count) {
        std::vector<int> held;
        bool free = true;
        // Binding stops at the first port that fails, and the whole block is then skipped by
        // stepping base by count. The failing socket is also kept so that it gets closed.
        for (int k = 0; k < count && free; ++k) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<std::uint16_t>(base + k));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            free = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            held.push_back(fd);
        }
        // All probe sockets are closed before returning, so the block is only free at the moment
        // of the check, and the program must bind it soon after.
        for (int fd : held) {
            close(fd);
        }
        if (free) {
            return static_cast<std::uint16_t>(base);
        }
    }
    throw std::runtime_error("no block of free ports");
}

// ---- the library, through the rig ----

TEST(ManyFrames, EachFrameAnswersFromItsOwnDescriptionAndTakesItsOwnDrills) {
    // Frames are indexed from 0 here, so controlPort(1) drills the demo frame and controlPort(2)
    // drills the second small frame, matching rows 2 and 3 of expected.
    SimulatedFrames frames({frameDescription("small.json"), frameDescription("demo.json"),
                            frameDescription("small.json")});
    ASSERT_EQ(drill(frames.controlPort(1), "state STANDBY"), "OK\n");
    ASSERT_EQ(drill(frames.controlPort(2), "offline output 1"), "OK\n");

    struct Expected {
        std::string type;
        std::string state;
        bool outputCardAnswers;
    };
    const std::vector<Expected> expected{
        {kSmallType, "ACTIVE", true},
        {kDemoType, "STANDBY", true},
        {kSmallType, "ACTIVE", false},
    };
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        LinkClient c = session(frames.telnetPort(k));
        EXPECT_EQ(c.command("FT").rfind(expected[k].type, 0), 0u);
        EXPECT_EQ(c.command("AC"), expected[k].state + "\r\n>");
        // The third frame's output card 1 was taken offline, so its OB 1 reply carries "comm
        // error" and the flag is false.
        EXPECT_EQ(c.command("OB 1").find("comm error") == std::string::npos,
                  expected[k].outputCardAnswers);
    }
}

TEST(ManyFrames, OneThreadServesSixtyFourFrames) {
    const std::size_t threadsBefore = threadsNow();
    const std::size_t descriptorsBefore = descriptorsNow();
    // All 64 frames go on one shared thread: the thread count must rise by exactly one, whatever
    // threads a sanitizer adds.
    auto frames = SimulatedFrames::copies(frameDescription("small.json"), 64);
    EXPECT_EQ(frames.serving(), 64u);
    EXPECT_EQ(threadsNow(), threadsBefore + 1);
    // Two listeners a frame and the thread's wake-up pipe: nothing else per frame.
    EXPECT_LE(descriptorsNow(), descriptorsBefore + 2 * 64 + 2);

    // Every frame at once, each with a session of its own, as a facility's monitor has them.
    std::vector<LinkClient> sessions;
    // All sessions are opened and all commands sent before any reply is read, so the single thread
    // has to serve every frame's pending command, not one at a time.
    for (std::size_t k = 0; k < frames.size(); ++k) {
        sessions.push_back(session(frames.telnetPort(k)));
    }
    for (auto& c : sessions) {
        c.send("AC\r");
    }
    for (std::size_t k = 0; k < sessions.size(); ++k) {
        EXPECT_EQ(sessions[k].readUntil("\n>"), "ACTIVE\r\n>") << "frame " << k + 1;
    }
    // Stopping the last frame ends the shared thread, so the thread count returns to where it was
    // before the frames started.
    frames.stop();
    EXPECT_EQ(frames.serving(), 0u);
    EXPECT_EQ(threadsNow(), threadsBefore);
}

// A reply held back by a drill is a timer of the shared thread, never a wait: the other frames
// answer meanwhile.
TEST(ManyFrames, AFrameThatIsSlowOrSilentHoldsUpNoOther) {
    // Each slow drill gets a fresh pair of frames. A 30 s delay or a trickle would stall frame 1
    // if frame 0's held AC reply blocked the thread, so frame 1 answering proves the hold is only
    // a timer.
    for (const char* slow : {"delay 30000", "trickle 3000", "silent on"}) {
        SCOPED_TRACE(slow);
        SimulatedFrames frames({frameDescription("small.json"), frameDescription("demo.json")});
        ASSERT_EQ(frames.control(0, slow), "OK");
        LinkClient held = session(frames.telnetPort(0));
        held.send("AC\r");
        LinkClient other = session(frames.telnetPort(1));
        EXPECT_EQ(other.command("AC"), "ACTIVE\r\n>");
        EXPECT_EQ(other.command("FT").rfind(kDemoType, 0), 0u);
    }
}

TEST(ManyFrames, StoppingOneLeavesTheOthersAndTheLastOneEndsTheThread) {
    const std::size_t threadsBefore = threadsNow();
    SimulatorOptions options;
    options.telnetPort = 0;
    std::vector<FrameSimulator> frames;
    std::vector<std::uint16_t> ports;
    // The thread handle is owned through unique_ptr so that it can be released while frames still
    // run on the thread.
    auto thread = std::make_unique<SimulatorThread>();
    for (int k = 0; k < 3; ++k) {
        frames.push_back(FrameSimulator::fromFile(framePath("small.json")));
        // telnetPort 0 lets each start pick any free port, so each frame's actual port is taken
        // from start's result.
        ports.push_back(frames.back().start(options, *thread).telnetPort);
    }
    LinkClient kept = session(ports[2]);

    // Stopping the middle frame drops it from the thread's count and closes its listener, while
    // frame 0 and the open session on frame 2 still get answers.
    frames[1].stop();
    EXPECT_FALSE(frames[1].running());
    EXPECT_EQ(thread->serving(), 2u);
    EXPECT_TRUE(refused(ports[1]));
    EXPECT_EQ(session(ports[0]).command("AC"), "ACTIVE\r\n>");
    EXPECT_EQ(kept.command("AC"), "ACTIVE\r\n>");

    // Back on the same thread, on a new port.
    ports[1] = frames[1].start(options, *thread).telnetPort;
    // A restarted frame on the same thread adds no thread; the count stays one above the start.
    EXPECT_EQ(session(ports[1]).command("AC"), "ACTIVE\r\n>");
    EXPECT_EQ(threadsNow(), threadsBefore + 1);

    // The handle may go first: the running frames keep the thread.
    thread.reset();
    // With the handle gone, the thread lives on as long as frames run on it; the last stop ends it
    // and closes the kept session.
    EXPECT_EQ(kept.command("AC"), "ACTIVE\r\n>");
    for (auto& frame : frames) {
        frame.stop();
    }
    EXPECT_EQ(threadsNow(), threadsBefore);
    EXPECT_TRUE(kept.waitClosed());
}

// Each frame's garbage reaches its own sessions only.
TEST(ManyFrames, DrillsStayWithTheirFrame) {
    SimulatedFrames frames({frameDescription("small.json"), frameDescription("small.json")});
    LinkClient first = session(frames.telnetPort(0));
    LinkClient second = session(frames.telnetPort(1));
    // Only frame 0 is drilled. Its reply must be longer than the plain reply and still end with
    // it; frame 1's session sees the plain reply alone.
    ASSERT_EQ(frames.control(0, "garbage 40"), "OK");
    const std::string noisy = first.command("AC");
    EXPECT_GT(noisy.size(), std::string("ACTIVE\r\n>").size());
    EXPECT_TRUE(noisy.ends_with("ACTIVE\r\n>")) << noisy;
    EXPECT_EQ(second.command("AC"), "ACTIVE\r\n>");
}

TEST(ManyFrames, TheTextLogNamesEachFrameAndTheKeptLogsStayApart) {
    TempDir dir;
    SimulatorOptions shared;
    shared.logFile = dir.file("commands.log");
    // Both frames write to one text log, where each line names its frame, counted from 1, and its
    // link, as in " 1/telnet:1 AC". Each frame's own commandLog holds only its own command.
    SimulatedFrames frames({frameDescription("small.json"), frameDescription("demo.json")}, shared);
    session(frames.telnetPort(0)).command("AC");
    session(frames.telnetPort(1)).command("FT");
    frames.stop();

    std::ifstream in(shared.logFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(" 1/telnet:1 AC\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" 2/telnet:1 FT\n"), std::string::npos) << text.str();
    for (std::size_t k = 0; k < 2; ++k) {
        const auto kept = frames.frame(k).commandLog();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].link, "telnet:1");
        EXPECT_EQ(kept[0].command, k == 0 ? "AC" : "FT");
    }
}

TEST(ManyFrames, TheKeptLogHoldsTheNewestCommandsItIsAllowed) {
    // Five commands go to a frame keeping 0, 3 or 10. The log holds min(kept, 5), the newest last:
    // with 3 kept, that is OB 3, OB 4, OB 5, since 5 - 3 + 1 = 3.
    for (const std::size_t kept : {std::size_t{0}, std::size_t{3}, std::size_t{10}}) {
        SCOPED_TRACE(kept);
        SimulatorOptions options;
        options.keptCommands = kept;
        SimulatedFrames frames({frameDescription("small.json")}, options);
        for (int k = 1; k <= 5; ++k) {
            frames.frame(0).handleCommand("OB " + std::to_string(k));
        }
        const auto log = frames.frame(0).commandLog();
        ASSERT_EQ(log.size(), std::min<std::size_t>(kept, 5));
        if (!log.empty()) {
            EXPECT_EQ(log.back().command, "OB 5");
            EXPECT_EQ(log.front().command, "OB " + std::to_string(5 - log.size() + 1));
        }
    }
}

// ---- the program ----

std::string program() {
    // The program under test, named by the TESSIVAR_FRAMESIM macro.
    return TESSIVAR_FRAMESIM;
}

TEST(FramesimProgram, PrintsEachFramesPortsInOrderAndServesEachFrame) {
    // --copies 2 follows both --frame options, giving 4 frames in order: small, small, demo, demo.
    // That is why frame 4 is the demo frame put into STANDBY.
    FramesimProcess sim(program(),
                        {"--frame", framePath("small.json"), "--frame", framePath("demo.json"),
                         "--copies", "2", "--control-port", "0", "--log", "/dev/null"});
    const auto frames = sim.waitForFrames(4, {.telnet = true, .control = true});
    ASSERT_EQ(frames.size(), 4u) << sim.output() << sim.errors();

    // Nothing but the listener lines, frame by frame.
    const std::regex line("frame ([1-4]) (telnet|control) port [0-9]+");
    std::istringstream lines(sim.output());
    std::string l;
    std::vector<std::string> order;
    while (std::getline(lines, l)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        order.push_back(m[1].str() + " " + m[2].str());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"1 telnet", "1 control", "2 telnet", "2 control",
                                               "3 telnet", "3 control", "4 telnet", "4 control"}));

    ASSERT_EQ(drill(frames.at(4).controlPort, "state STANDBY"), "OK\n");
    const std::vector<std::pair<std::string, std::string>> expected{{kSmallType, "ACTIVE"},
                                                                    {kSmallType, "ACTIVE"},
                                                                    {kDemoType, "ACTIVE"},
                                                                    {kDemoType, "STANDBY"}};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        LinkClient c = session(frames.at(k).telnetPort);
        EXPECT_EQ(c.command("FT").rfind(expected[k - 1].first, 0), 0u);
        EXPECT_EQ(c.command("AC"), expected[k - 1].second + "\r\n>");
    }
}

// With a single frame the listener lines carry no "frame N" prefix.
TEST(FramesimProgram, OneFrameSpeaksAsItAlwaysHas) {
    FramesimProcess sim(program(), {"--frame", framePath("small.json"), "--control-port", "0",
                                    "--log", "/dev/null"});
    const auto frames = sim.waitForFrames(1, {.telnet = true, .control = true});
    ASSERT_EQ(frames.size(), 1u) << sim.output() << sim.errors();
    EXPECT_TRUE(
        std::regex_match(sim.output(), std::regex("telnet port [0-9]+\ncontrol port [0-9]+\n")))
        << sim.output();
    EXPECT_EQ(session(frames.at(1).telnetPort).command("AC"), "ACTIVE\r\n>");
}

TEST(FramesimProgram, OneLogFileNamesEachFrame) {
    TempDir dir;
    const std::string log = dir.file("commands.log");
    {
        FramesimProcess sim(program(),
                            {"--frame", framePath("small.json"), "--copies", "2", "--log", log});
        const auto frames = sim.waitForFrames(2, {.telnet = true});
        ASSERT_EQ(frames.size(), 2u) << sim.output() << sim.errors();
        session(frames.at(2).telnetPort).command("FT");
        session(frames.at(1).telnetPort).command("AC");
    }
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        // Everything up to and including the first space on each line is dropped, so only
        // "frame/link command" is compared. Lines follow the order the commands were given, frame
        // 2 first.
        lines.push_back(l.substr(l.find(' ') + 1));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"2/telnet:1 FT", "1/telnet:1 AC"}));
}

TEST(FramesimProgram, GivenPortsCountUpFromTheFirstFrames) {
    // Six free ports: telnet ports base to base+2 for frames 1 to 3, control ports base+3 to
    // base+5. For example frame 2 gets telnet base+1 and control base+4.
    const std::uint16_t base = freePortBlock(6);
    FramesimProcess sim(program(), {"--frame", framePath("small.json"), "--copies", "3",
                                    "--telnet-port", std::to_string(base), "--control-port",
                                    std::to_string(base + 3), "--log", "/dev/null"});
    const auto frames = sim.waitForFrames(3, {.telnet = true, .control = true});
    ASSERT_EQ(frames.size(), 3u) << sim.output() << sim.errors();
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(frames.at(k).telnetPort, base + k - 1);
        EXPECT_EQ(frames.at(k).controlPort, base + 3 + k - 1);
        EXPECT_EQ(drill(frames.at(k).controlPort, "state SINGLE"), "OK\n");
        EXPECT_EQ(session(frames.at(k).telnetPort).command("AC"), "SINGLE\r\n>");
    }
}

TEST(FramesimProgram, SerialLinksAreNamedByFrame) {
    TempDir dir;
    const std::string link = dir.file("frame-tty");
    FramesimProcess sim(program(),
                        {"--frame", framePath("small.json"), "--frame", framePath("demo.json"),
                         "--serial-link", link, "--log", "/dev/null"});
    const auto frames = sim.waitForFrames(2, {.telnet = false, .serial = true});
    ASSERT_EQ(frames.size(), 2u) << sim.output() << sim.errors();
    for (int k = 1; k <= 2; ++k) {
        // Each frame's serial link is the given name plus "-k", a symlink to that frame's
        // pseudo-terminal. Without Telnet, the reported Telnet port is 0.
        const std::string named = link + "-" + std::to_string(k);
        ASSERT_TRUE(std::filesystem::is_symlink(named)) << named;
        EXPECT_EQ(std::filesystem::read_symlink(named).string(), frames.at(k).serialDevice);
        EXPECT_EQ(frames.at(k).telnetPort, 0);
    }
    LinkClient second = LinkClient::pty(link + "-2");
    EXPECT_EQ(second.command("FT").rfind(kDemoType, 0), 0u);
}

TEST(FramesimProgram, RefusesWhatItCannotServe) {
    const std::string small = framePath("small.json");
    // Frame 2's Telnet port is taken by someone else.
    const std::uint16_t base = freePortBlock(2);
    // This socket holds base+1, so frame 2 fails to listen when --telnet-port base gives it that
    // port.
    const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(base + 1));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(holder, 1), 0);

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string says;
    };
    // Exit 2 is used for bad arguments and exit 1 for what fails at run time. Two frames with 2049
    // copies each make 4098, over 4096; a Telnet port of 65535 would give frame 2 port 65536.
    const std::vector<Case> cases{
        {{"--frame", small, "--copies", "0"}, 2, "--copies needs a count 1..4096"},
        {{"--frame", small, "--copies", "3x"}, 2, "--copies needs a count"},
        {{"--frame", small, "--copies"}, 2, "--copies needs a value"},
        {{"--frame", small, "--frame", small, "--copies", "2049"}, 2, "at most 4096 frames"},
        {{"--frame", small, "--copies", "2", "--telnet-port", "65535"},
         2,
         "--telnet-port leaves frame 2 no port below 65536"},
        {{"--frame", small, "--copies", "3", "--control-port", "65534"},
         2,
         "--control-port leaves frame 3 no port below 65536"},
        {{"--frame", small, "--frame", "/nonexistent/frame.json"},
         1,
         "cannot read frame description /nonexistent/frame.json"},
        {{"--frame", small, "--copies", "2", "--telnet-port", std::to_string(base)},
         1,
         "frame 2: cannot listen on 127.0.0.1:" + std::to_string(base + 1)},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) {
            shown += " " + a;
        }
        SCOPED_TRACE(shown);
        FramesimProcess sim(program(), c.arguments);
        EXPECT_EQ(sim.waitExit(), c.exitCode);
        EXPECT_NE(sim.errors().find(c.says), std::string::npos) << sim.errors();
        // A refused run prints no listener line at all, not even for frames that could have been
        // served.
        EXPECT_EQ(sim.output().find("port"), std::string::npos) << sim.output();
    }
    // The blocking socket is closed only after every case has run.
    close(holder);
}

} // namespace
} // namespace tessivar::sim
