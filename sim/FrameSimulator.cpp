/*
 * Runs simulated frame controllers on a shared I/O thread and serves each one over Telnet, a
 * plain-text control port and a pseudo-terminal. Impl owns one frame with its connections and
 * listeners, and Loop runs poll(2) rounds across every attached Impl, calling prepare, watch and
 * serve on each in the same order. Incoming bytes lose their Telnet commands, pass the access-code
 * gate and become commands. Replies are built from the frame under the Impl mutex and queued as
 * timed chunks shaped by the link faults. Drills from the control port leave link actions in
 * pending, which the I/O thread applies.
 */
#include "sim/FrameSimulator.h"

#include "sim/Controller.h"
#include "sim/Drills.h"
#include "sim/FrameModel.h"
#include "sim/ReplyPlan.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace tessivar::sim {

namespace {

using Clock = std::chrono::steady_clock;

// Telnet protocol bytes: IAC starts a command, SB and SE bracket a subnegotiation, and WILL and DO
// offer or request an option.
constexpr unsigned char kIac = 255;
constexpr unsigned char kSe = 240;
constexpr unsigned char kSb = 250;
constexpr unsigned char kWill = 251;
constexpr unsigned char kDo = 253;
constexpr unsigned char kOptEcho = 1;
constexpr unsigned char kOptSga = 3;
// Longest command line or typed access code that is kept; further characters are dropped until the
// line ends.
constexpr std::size_t kMaxLine = 4096;
// Per-connection cap on queued output bytes (1 MiB). Past it, new replies are discarded rather
// than held.
constexpr std::size_t kMaxQueued = 1 << 20;

const char* kBanner = "Frame controller (simulated)\r\nEnter access code: ";

enum class ConnKind { Telnet, Serial, Control };
enum class IacState { Data, Iac, Option, Sub, SubIac };

// A piece of output together with the earliest time it may go out; a connection's chunks are
// always queued with non-decreasing due times.
struct Chunk {
    std::string bytes;
    Clock::time_point due;
};

struct Conn {
    int fd = -1;
    ConnKind kind = ConnKind::Telnet;
    std::string name;
    bool loggedIn = false;
    std::string login;
    // Set after a login so the CR or LF that follows the access code is not read as an empty first
    // command.
    bool swallowLineEnd = false;
    // Remembers a CR so that a following LF (or a NUL, as Telnet sends after CR) does not end a
    // second line.
    bool lastWasCr = false;
    bool verbose = true;
    std::string line;
    IacState iac = IacState::Data;
    std::deque<Chunk> out;
    // Bytes still waiting in out, checked against kMaxQueued.
    std::size_t queued = 0;
    WirePacer pacer{0};
    // Set when the last write would have blocked, so the next round also polls for POLLOUT.
    bool wantWritable = false;
    // Marked here and closed by reap() at the end of the round, so pointers in polled stay valid
    // while the round runs.
    bool dead = false;
};

// Builds its text from errno, so it must be called before anything else can change errno.
std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

void setNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int listenOn(const std::string& address, std::uint16_t port, std::uint16_t& bound);

// Free ports below `limit`, tried from a starting point that differs between processes so that
// simulators started side by side rarely collide.
int listenBelow(const std::string& address, std::uint16_t limit, std::uint16_t& bound) {
    // Example: for a limit of 30000, low is 20000 and span is 10000. A process with pid 3 starts
    // at (3 × 7919) % 10000 = 3757, tries port 23757 first, and wraps around through the rest of
    // the span.
    const int low = limit > 20000 ? 20000 : 1024;
    const int span = limit - low;
    if (span <= 0) {
        throw std::runtime_error("no ports to choose from below " + std::to_string(limit));
    }
    const int first =
        static_cast<int>((static_cast<unsigned>(getpid()) * 7919u) % static_cast<unsigned>(span));
    for (int i = 0; i < span; ++i) {
        const auto candidate = static_cast<std::uint16_t>(low + (first + i) % span);
        try {
            return listenOn(address, candidate, bound);
        } catch (const std::runtime_error&) {
            // Only a taken port moves on to the next candidate. listenOn restores errno after its
            // close() for exactly this check, and any other failure, such as a bad address, ends
            // the search.
            if (errno != EADDRINUSE) {
                throw;
            }
        }
    }
    throw std::runtime_error("no free port below " + std::to_string(limit));
}

// Port 0 lets the system choose. getsockname then reports the port actually bound through `bound`.
int listenOn(const std::string& address, std::uint16_t port, std::uint16_t& bound) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + address);
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error(errnoText("socket"));
    }
    const int one = 1;
    // Lets a restarted simulator bind again at once to a port whose old connections are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
        const int saved = errno;
        const std::string why =
            errnoText("cannot listen on " + address + ":" + std::to_string(port));
        close(fd);
        // close() may overwrite errno, and listenBelow reads it after the throw to tell a taken
        // port from other failures.
        errno = saved;
        throw std::runtime_error(why);
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    bound = ntohs(addr.sin_port);
    return fd;
}

// Non-printing bytes and the backslash itself become \xNN, so each logged command stays on one
// line and reads back unambiguously. For example, a CR is written as \x0D.
std::string escapeForLog(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 32 || c >= 127 || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Doubles every 0xFF byte, as Telnet requires, so that reply data is never read by the client as a
// command.
std::string telnetEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        out += c;
        if (static_cast<unsigned char>(c) == kIac) {
            out += c;
        }
    }
    return out;
}

} // namespace

// The I/O thread: one poll(2) over every listener and connection of the simulators it serves.
// Simulators join and leave between two rounds only, so a round never reaches one that left.
struct SimulatorThread::Loop {
    // Opens the non-blocking wake pipe that wake() writes to, so that poll returns early.
    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // Thread-safe; the thread starts with the first simulator and ends with the last.
    void attach(FrameSimulator::Impl* site);
    // Returns once the thread no longer touches the simulator.
    void detach(FrameSimulator::Impl* site);
    std::size_t serving() const;
    // Ends the wait of the current round (a drill's actions, a change of simulators).
    void wake() const;

private:
    void change(FrameSimulator::Impl* site, bool join);
    void applyChanges();
    void run();

    // Both ends of the wake pipe. fds[0] of every round polls the read end.
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    // One attach or detach at a time; guards count_ and thread_.
    mutable std::mutex lifecycle_;
    std::size_t count_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    // Joins and leaves waiting for the thread's next round.
    std::mutex changesMutex_;
    std::condition_variable changesApplied_;
    // Pending joins (true) and leaves (false), in the order they were posted. The I/O thread
    // applies them all at the start of its next round.
    std::vector<std::pair<FrameSimulator::Impl*, bool>> changes_;
    // Tickets: posted_ counts changes asked for and applied_ counts changes done, so each caller
    // can wait for its own change.
    std::uint64_t posted_ = 0;
    std::uint64_t applied_ = 0;
    // The thread's own while it runs; the first attach fills it before the thread starts.
    std::vector<FrameSimulator::Impl*> sites_;
};

struct FrameSimulator::Impl {
    // created is the zero point of every logged command's time.
    explicit Impl(Frame f) : frame(std::move(f)), created(Clock::now()) {}

    // Guards frame, log, pending actions, the log output, options and loop.
    mutable std::mutex mutex;
    Frame frame;
    Clock::time_point created;
    // The newest commands only (options.keptCommands): an embedded simulator in a demo left
    // running for days must not grow without bound. The --log file keeps everything.
    std::deque<LoggedCommand> log;
    // Where every command is also written. It is closed by closeAll only when ownsLogOut is set,
    // that is, when start opened a file itself.
    std::FILE* logOut = nullptr;
    bool ownsLogOut = false;
    // Drill actions waiting for the I/O thread. They are merged under the mutex and taken whole by
    // applyPending.
    DrillActions pending;

    // Set by start() before the I/O thread first sees the simulator.
    SimulatorOptions options;
    bool isRunning = false;
    // The thread serving the simulator while it runs.
    std::shared_ptr<SimulatorThread::Loop> loop;
    int telnetListen = -1;
    int controlListen = -1;
    int ptySlave = -1;
    // Path of the symbolic link start made to the pseudo-terminal, removed again by closeAll.
    std::string symlinkMade;
    std::list<Conn> conns; // touched by the I/O thread only once it runs
    // Numbers Telnet sessions in log names, such as telnet:1 and telnet:2. It only grows while the
    // simulator lives.
    int telnetSessions = 0;
    // This round's pollfd entries: from pollFrom on, the listeners and then polled.
    std::size_t pollFrom = 0;
    std::vector<Conn*> polled;

    void logCommand(const std::string& link, const std::string& command) {
        // Caller holds the mutex.
        const double t = std::chrono::duration<double>(Clock::now() - created).count();
        log.push_back({t, link, command});
        while (log.size() > options.keptCommands) {
            log.pop_front();
        }
        if (logOut != nullptr) {
            // With several named simulators sharing one log file, each entry reads as name/link,
            // for example "studioA/telnet:2".
            const std::string shown = options.name.empty() ? link : options.name + "/" + link;
            std::fprintf(logOut, "%.6f %s %s\n", t, shown.c_str(), escapeForLog(command).c_str());
            std::fflush(logOut);
        }
    }

    void wake() const {
        // Caller holds the mutex.
        if (loop) {
            loop->wake();
        }
    }

    // Lines other than "log" and "clearlog" go to runDrill. When the simulator is not running, the
    // link actions the drill asks for are discarded and only its result text is returned.
    std::string control(const std::string& line) {
        std::string trimmed = line;
        // Trailing CR, LF and spaces are dropped, so "log \r\n" still matches "log".
        while (!trimmed.empty() &&
               (trimmed.back() == '\r' || trimmed.back() == '\n' || trimmed.back() == ' ')) {
            trimmed.pop_back();
        }
        std::lock_guard lock(mutex);
        if (trimmed == "log") {
            std::ostringstream out;
            for (const auto& e : log) {
                char t[32];
                std::snprintf(t, sizeof t, "%.6f", e.seconds);
                out << t << ' ' << e.link << ' ' << escapeForLog(e.command) << '\n';
            }
            return out.str() + "OK";
        }
        if (trimmed == "clearlog") {
            log.clear();
            return "OK";
        }
        DrillActions actions;
        std::string result = runDrill(frame, trimmed, actions);
        if (isRunning) {
            // Actions from several drills in one round accumulate: a pending drop stays set, and
            // garbage and notices are appended in order.
            pending.dropNow = pending.dropNow || actions.dropNow;
            pending.garbage += actions.garbage;
            pending.notices.insert(pending.notices.end(), actions.notices.begin(),
                                   actions.notices.end());
            // Wakes the I/O thread so the actions take effect without waiting for traffic or a
            // timer.
            wake();
        }
        return result;
    }

    // ---- I/O thread ----

    void enqueue(Conn& c, std::string bytes, Clock::time_point due) {
        if (bytes.empty()) {
            return;
        }
        if (c.kind == ConnKind::Telnet) {
            bytes = telnetEscape(bytes);
        }
        if (c.queued + bytes.size() > kMaxQueued) {
            // The connection stays open; only this reply is lost.
            return; // nobody is reading (an unopened pseudo-terminal); drop rather than grow
        }
        if (!c.out.empty()) {
            // A chunk never goes out before one queued ahead of it. For example, if a trickled
            // reply's last byte is due at now+50ms, a login message enqueued for now is pushed to
            // now+50ms.
            due = std::max(due, c.out.back().due);
        }
        c.queued += bytes.size();
        c.out.push_back({std::move(bytes), due});
    }

    void sendReply(Conn& c, std::string reply, const LinkFaults& faults) {
        const auto now = Clock::now();
        // planReply turns the fault settings into timed writes, for example a delay, per-character
        // trickle or a late prompt. Each write is queued relative to the same starting time.
        for (auto& w : planReply(std::move(reply), faults)) {
            enqueue(c, std::move(w.bytes), now + w.at);
        }
    }

    void onCommand(Conn& c, const std::string& command) {
        std::string reply;
        LinkFaults faults;
        {
            std::lock_guard lock(mutex);
            logCommand(c.name, command);
            // Countdown example: with dropAfter 2, the first command takes it to 1 and the second
            // to 0, and both are answered. The third finds 0, sets linkDead and gets no answer.
            if (frame.faults.dropAfter == 0) {
                frame.faults.dropAfter = -1;
                frame.faults.linkDead = true;
            } else if (frame.faults.dropAfter > 0) {
                --frame.faults.dropAfter;
            }
            if (frame.faults.linkDead) {
                // Every session goes with the link; a pseudo-terminal cannot hang up, so its
                // commands go unanswered instead.
                for (Conn& other : conns) {
                    if (other.kind == ConnKind::Telnet) {
                        other.dead = true;
                    }
                }
                return;
            }
            if (frame.faults.dropNext) {
                // A pseudo-terminal cannot hang up: its command is lost instead.
                frame.faults.dropNext = false;
                // Only a Telnet session is closed. A serial command is just consumed with no
                // reply.
                c.dead = c.kind == ConnKind::Telnet;
                return;
            }
            reply = respond(frame, command);
            // The faults are copied under the lock so the reply is planned and queued without
            // holding the mutex.
            faults = frame.faults;
        }
        sendReply(c, std::move(reply), faults);
    }

    void onVerbose(Conn& c, char ch) {
        {
            std::lock_guard lock(mutex);
            logCommand(c.name, std::string(1, ch));
        }
        // Each connection keeps its own verbose flag, which decides whether drill notices reach
        // it.
        c.verbose = ch == kVerboseOn;
    }

    void acceptLogin(Conn& c) {
        c.loggedIn = true;
        c.login.clear();
        c.swallowLineEnd = true;
        // Access is granted with the controller's prompt, so the client can send its first command
        // at once.
        enqueue(c, "\r\nAccess granted\r\n>", Clock::now());
    }

    void rejectLogin(Conn& c) {
        c.login.clear();
        enqueue(c,
                std::string("\r\nInvalid access code\r\n") + "Enter access code: ", Clock::now());
    }

    void onData(Conn& c, const std::string& data) {
        // An empty access code accepts any line end, including an empty line.
        const std::string& code = options.accessCode;
        for (char ch : data) {
            const bool lineEnd = ch == '\r' || ch == '\n';
            // Skipped bytes: NUL, the LF of a CR LF pair, and any line end right after a login. A
            // NUL directly after CR keeps lastWasCr set, so CR NUL LF still counts as one line
            // end.
            if (ch == '\0' || (ch == '\n' && c.lastWasCr) || (c.swallowLineEnd && lineEnd)) {
                c.lastWasCr = ch == '\r' || (ch == '\0' && c.lastWasCr);
                continue;
            }
            c.swallowLineEnd = false;
            c.lastWasCr = ch == '\r';
            if (!c.loggedIn) {
                if (lineEnd) {
                    if (code.empty() || c.login == code) {
                        acceptLogin(c);
                    } else {
                        rejectLogin(c);
                    }
                } else if (c.login.size() < kMaxLine) {
                    c.login += ch;
                    // The console sends a non-empty code with no line end at all.
                    if (!code.empty() && c.login == code) {
                        acceptLogin(c);
                    }
                }
                continue;
            }
            if (ch == kVerboseOff || ch == kVerboseOn) {
                onVerbose(c, ch);
            } else if (lineEnd) {
                // The command is moved out before onCommand, which may queue output and mark the
                // connection dead.
                const std::string command = std::move(c.line);
                c.line.clear();
                onCommand(c, command);
                if (c.dead) {
                    // A dead connection takes no further commands from the same read.
                    return;
                }
            } else if (c.line.size() < kMaxLine) {
                c.line += ch;
            }
        }
        // A wrong code typed without a line end is refused once the read holds no more of it.
        if (!c.loggedIn && !code.empty() && !c.login.empty() && code.rfind(c.login, 0) != 0) {
            rejectLogin(c);
        }
    }

    std::string stripTelnet(Conn& c, const char* buf, std::size_t n) {
        std::string data;
        for (std::size_t i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(buf[i]);
            // State lives in the connection, so a command split across two reads is still removed
            // whole.
            switch (c.iac) {
            case IacState::Data:
                if (b == kIac) {
                    c.iac = IacState::Iac;
                } else {
                    data += static_cast<char>(b);
                }
                break;
            case IacState::Iac:
                // IAC IAC is a literal 0xFF data byte.
                if (b == kIac) {
                    data += static_cast<char>(b);
                    c.iac = IacState::Data;
                } else if (b >= kWill) {
                    c.iac = IacState::Option;
                } else if (b == kSb) {
                    c.iac = IacState::Sub;
                } else {
                    c.iac = IacState::Data;
                }
                break;
            case IacState::Option:
                c.iac = IacState::Data;
                break;
            case IacState::Sub:
                // Subnegotiation bytes are dropped until IAC SE; an IAC followed by anything else
                // stays inside the subnegotiation.
                c.iac = b == kIac ? IacState::SubIac : IacState::Sub;
                break;
            case IacState::SubIac:
                c.iac = b == kSe ? IacState::Data : IacState::Sub;
                break;
            }
        }
        return data;
    }

    void onControlData(Conn& c, const std::string& data) {
        for (char ch : data) {
            if (ch == '\n') {
                std::string l = std::move(c.line);
                c.line.clear();
                // Accepts both LF and CR LF line ends from control clients.
                if (!l.empty() && l.back() == '\r') {
                    l.pop_back();
                }
                // Blank lines get no reply, so a client can send an empty line without getting an
                // extra "OK" or error back.
                if (l.find_first_not_of(' ') == std::string::npos) {
                    continue;
                }
                // control() takes the mutex itself; this thread holds nothing when it calls it.
                enqueue(c, control(l) + "\n", Clock::now());
            } else if (c.line.size() < kMaxLine) {
                c.line += ch;
            }
        }
    }

    void readFrom(Conn& c) {
        char buf[4096];
        const ssize_t n = read(c.fd, buf, sizeof buf);
        // EAGAIN and EINTR only mean nothing is ready now; EOF or any other error ends a Telnet or
        // control connection.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // The serial connection is never marked dead by a read, so the pseudo-terminal remains
            // for the next program that opens it.
            if (c.kind != ConnKind::Serial) {
                c.dead = true;
            }
            return;
        }
        if (n < 0) {
            return;
        }
        const auto len = static_cast<std::size_t>(n);
        if (c.kind == ConnKind::Control) {
            onControlData(c, std::string(buf, len));
        } else if (c.kind == ConnKind::Telnet) {
            onData(c, stripTelnet(c, buf, len));
        } else {
            onData(c, std::string(buf, len));
        }
    }

    // Writes what is due; returns when the connection next needs attention (max() if never).
    Clock::time_point writeTo(Conn& c, bool& wantWritable) {
        wantWritable = false;
        const auto now = Clock::now();
        while (!c.out.empty()) {
            Chunk& front = c.out.front();
            // Nothing may be written before its due time, and the pacer is told the line is idle
            // meanwhile.
            if (front.due > now) {
                c.pacer.idle();
                return front.due;
            }
            // The serial connection's pacer limits bytes to what its baud rate would carry by now.
            // Other connections use WirePacer{0} from the Conn default.
            const std::size_t allowed = c.pacer.allowance(now, front.bytes.size());
            if (allowed == 0) {
                return c.pacer.nextAt();
            }
            const ssize_t n = c.kind == ConnKind::Serial
                                  ? write(c.fd, front.bytes.data(), allowed)
                                  : send(c.fd, front.bytes.data(), allowed, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    // The socket or pseudo-terminal is full: the next poll waits for POLLOUT
                    // before trying again.
                    wantWritable = true;
                    return Clock::time_point::max();
                }
                if (c.kind != ConnKind::Serial) {
                    c.dead = true;
                }
                return Clock::time_point::max();
            }
            const auto written = static_cast<std::size_t>(n);
            c.queued -= written;
            c.pacer.sent(written);
            // A partial write leaves the rest of the chunk at the front, keeping it in order.
            front.bytes.erase(0, written);
            if (front.bytes.empty()) {
                c.out.pop_front();
            }
        }
        c.pacer.idle();
        return Clock::time_point::max();
    }

    void acceptOn(int listenFd, ConnKind kind) {
        // A failed accept, for example one the client gave up on already, is ignored and the
        // listener is polled again next round.
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        Conn c;
        c.fd = fd;
        c.kind = kind;
        if (kind == ConnKind::Telnet) {
            {
                std::lock_guard lock(mutex);
                // A dead link takes the call and hangs up before the banner.
                if (frame.faults.linkDead) {
                    close(fd);
                    return;
                }
                // A new session starts from the frame's verbose setting, not from what other
                // sessions switched to.
                c.verbose = frame.verbose;
            }
            c.name = "telnet:" + std::to_string(++telnetSessions);
            conns.push_back(std::move(c));
            Conn& added = conns.back();
            if (options.telnetNegotiation) {
                const std::string offer{
                    static_cast<char>(kIac), static_cast<char>(kWill), static_cast<char>(kOptEcho),
                    static_cast<char>(kIac), static_cast<char>(kWill), static_cast<char>(kOptSga),
                    static_cast<char>(kIac), static_cast<char>(kDo),   static_cast<char>(kOptSga)};
                // Pushed straight onto out instead of through enqueue, which would double the IAC
                // bytes and spoil the negotiation.
                added.out.push_back({offer, Clock::now()}); // raw: not escaped
                added.queued += offer.size();
            }
            enqueue(added, kBanner, Clock::now());
        } else {
            c.name = "control";
            conns.push_back(std::move(c));
        }
    }

    void applyPending() {
        DrillActions actions;
        {
            std::lock_guard lock(mutex);
            // Swapping takes the actions out exactly once, so prepare and serve in the same round
            // cannot both send them.
            std::swap(actions, pending);
        }
        const auto now = Clock::now();
        for (Conn& c : conns) {
            if (c.kind == ConnKind::Control) {
                continue;
            }
            // Drops only Telnet sessions; the serial connection and control connections stay.
            if (actions.dropNow && c.kind == ConnKind::Telnet) {
                c.dead = true;
                continue;
            }
            // Sessions still at the access-code prompt get neither garbage nor notices.
            if (!c.loggedIn) {
                continue;
            }
            enqueue(c, actions.garbage, now);
            if (c.verbose) {
                for (const auto& notice : actions.notices) {
                    enqueue(c, notice + "\r\n", now);
                }
            }
        }
    }

    // The I/O thread's round, in three steps. Writes what is due and says when the simulator
    // next needs attention (max() if only when something arrives).
    Clock::time_point prepare() {
        // Pending drill output is queued before writing, so it goes out in this same round.
        applyPending();
        auto next = Clock::time_point::max();
        for (Conn& c : conns) {
            // Each connection's next due time or pacing time narrows the poll timeout for the
            // whole round.
            next = std::min(next, writeTo(c, c.wantWritable));
        }
        reap();
        return next;
    }

    // Adds what to wait for: the listeners, then every connection.
    void watch(std::vector<pollfd>& fds) {
        // Records where this simulator's entries begin, since other simulators' entries come
        // before and after it in the same vector.
        pollFrom = fds.size();
        // A listener that was not opened is left out. serve skips it in the same way, so the
        // indices stay in step.
        for (int l : {telnetListen, controlListen}) {
            if (l >= 0) {
                fds.push_back({l, POLLIN, 0});
            }
        }
        polled.clear();
        for (Conn& c : conns) {
            fds.push_back({c.fd, static_cast<short>(POLLIN | (c.wantWritable ? POLLOUT : 0)), 0});
            polled.push_back(&c);
        }
    }

    // Takes calls and reads what arrived, as the wait reported it.
    void serve(const std::vector<pollfd>& fds) {
        // A drill finished before a command was sent must act before that command's reply.
        applyPending();
        std::size_t i = pollFrom;
        for (int l : {telnetListen, controlListen}) {
            if (l >= 0) {
                if (fds[i].revents & POLLIN) {
                    // A new connection is not in polled, so it is first read in the next round.
                    acceptOn(l, l == telnetListen ? ConnKind::Telnet : ConnKind::Control);
                }
                ++i;
            }
        }
        for (Conn* c : polled) {
            // A connection marked dead earlier in this round, for example by another session's
            // command killing the link, is not read again.
            if (!c->dead && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                readFrom(*c);
            }
            ++i;
        }
        // Closes connections that died while serving, for example by a drop, an EOF or a read
        // error.
        reap();
    }

    void reap() {
        for (auto it = conns.begin(); it != conns.end();) {
            if (it->dead) {
                close(it->fd);
                it = conns.erase(it);
            } else {
                ++it;
            }
        }
    }

    void closeAll() {
        for (Conn& c : conns) {
            close(c.fd);
        }
        conns.clear();
        polled.clear();
        // Each descriptor is set to -1 after closing so that a later closeAll does not close it a
        // second time.
        for (int* fd : {&telnetListen, &controlListen, &ptySlave}) {
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
        }
        if (!symlinkMade.empty()) {
            unlink(symlinkMade.c_str());
            symlinkMade.clear();
        }
        if (logOut != nullptr && ownsLogOut) {
            std::fclose(logOut);
        }
        logOut = nullptr;
        ownsLogOut = false;
    }

    SimulatorEndpoints start(const SimulatorOptions& opts,
                             std::shared_ptr<SimulatorThread::Loop> thread) {
        {
            std::lock_guard lock(mutex);
            if (isRunning) {
                throw std::runtime_error("the simulator is already running");
            }
            // Options are set before any listener opens, since openSerial reads serialBaud and the
            // I/O thread reads accessCode.
            options = opts;
        }
        SimulatorEndpoints ends;
        try {
            // Port 0 with freePortBelow set searches below that limit. Otherwise the given port is
            // used, and 0 leaves the choice to the system.
            auto listener = [&](std::uint16_t port, std::uint16_t& bound) {
                return port == 0 && opts.freePortBelow != 0
                           ? listenBelow(opts.bindAddress, opts.freePortBelow, bound)
                           : listenOn(opts.bindAddress, port, bound);
            };
            if (opts.telnetPort) {
                telnetListen = listener(*opts.telnetPort, ends.telnetPort);
            }
            if (opts.controlPort) {
                controlListen = listener(*opts.controlPort, ends.controlPort);
            }
            // A link path alone also asks for the pseudo-terminal.
            if (opts.serial || !opts.serialLink.empty()) {
                ends.serialDevice = openSerial(opts.serialLink);
            }
            if (opts.logStream != nullptr) {
                logOut = opts.logStream;
            } else if (opts.logFile == "-") {
                logOut = stdout;
            } else if (!opts.logFile.empty()) {
                logOut = std::fopen(opts.logFile.c_str(), "a");
                if (logOut == nullptr) {
                    throw std::runtime_error(errnoText("cannot open log " + opts.logFile));
                }
                ownsLogOut = true;
            }
        } catch (...) {
            // Undoes whatever was opened before the failure: listeners, the pseudo-terminal, the
            // symlink and a log file.
            closeAll();
            throw;
        }
        {
            std::lock_guard lock(mutex);
            isRunning = true;
            // isRunning and loop are set before attach, so a drill sent as soon as the thread runs
            // already gets queued and woken.
            loop = thread;
        }
        try {
            // Attaching hands conns to the I/O thread; from here on only that thread touches them.
            thread->attach(this);
        } catch (...) {
            std::lock_guard lock(mutex);
            isRunning = false;
            loop.reset();
            closeAll();
            throw;
        }
        return ends;
    }

    std::string openSerial(const std::string& link) {
        int master = -1;
        char name[256] = {};
        // The slave end stays open in ptySlave until closeAll, and the master end becomes the
        // serial connection.
        if (openpty(&master, &ptySlave, name, nullptr, nullptr) != 0) {
            throw std::runtime_error(errnoText("openpty"));
        }
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(ptySlave, F_SETFD, FD_CLOEXEC);
        termios raw{};
        tcgetattr(ptySlave, &raw);
        // Raw mode keeps the terminal from echoing or translating line ends, so the bytes reach
        // onData exactly as the client sent them.
        cfmakeraw(&raw);
        cfsetispeed(&raw, B38400);
        cfsetospeed(&raw, B38400);
        tcsetattr(ptySlave, TCSANOW, &raw);
        setNonBlocking(master);
        Conn c;
        c.fd = master;
        c.kind = ConnKind::Serial;
        c.name = "serial";
        // Output is paced at options.serialBaud, independent of the nominal 38400 set on the
        // terminal.
        c.pacer = WirePacer(options.serialBaud);
        // The serial connection skips the access-code prompt.
        c.loggedIn = true;
        {
            std::lock_guard lock(mutex);
            c.verbose = frame.verbose;
        }
        conns.push_back(std::move(c));
        if (!link.empty()) {
            struct stat st {};
            if (lstat(link.c_str(), &st) == 0) {
                // An existing symbolic link at the path is replaced; any other file there is left
                // alone and start fails.
                if (!S_ISLNK(st.st_mode)) {
                    throw std::runtime_error(link + " exists and is not a symbolic link");
                }
                unlink(link.c_str());
            }
            if (symlink(name, link.c_str()) != 0) {
                throw std::runtime_error(errnoText("cannot link " + link));
            }
            symlinkMade = link;
        }
        return name;
    }

    void stop() {
        std::shared_ptr<SimulatorThread::Loop> served;
        {
            std::lock_guard lock(mutex);
            // The mutex is not held across detach, because the I/O thread takes it during its
            // rounds and detach waits for that thread.
            served = loop;
        }
        if (served) {
            served->detach(this);
        }
        std::lock_guard lock(mutex);
        if (isRunning) {
            // closeAll runs only after detach, when the I/O thread no longer reads conns or the
            // listeners.
            closeAll();
        }
        isRunning = false;
        loop.reset();
        // Drill actions never delivered are dropped, so a later start does not replay them.
        pending = DrillActions{};
    }
};

SimulatorThread::Loop::Loop() {
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error(errnoText("pipe"));
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
}

// Stops and joins the thread if it is still running, then closes both ends of the wake pipe.
SimulatorThread::Loop::~Loop() {
    // Every simulator has left (each holds the loop while it runs), so the thread has ended;
    // this only makes sure.
    if (thread_.joinable()) {
        stopping_ = true;
        wake();
        thread_.join();
    }
    close(wakeRead_);
    close(wakeWrite_);
}

void SimulatorThread::Loop::wake() const {
    const char c = 1;
    // The result is ignored: a full pipe already holds a pending wake-up.
    [[maybe_unused]] const auto n = write(wakeWrite_, &c, 1);
}

std::size_t SimulatorThread::Loop::serving() const {
    std::lock_guard lock(lifecycle_);
    return count_;
}

void SimulatorThread::Loop::attach(FrameSimulator::Impl* site) {
    std::lock_guard lock(lifecycle_);
    if (!thread_.joinable()) {
        // The first simulator goes into sites_ directly, before the thread exists, so no change
        // needs posting.
        sites_.assign(1, site);
        // Cleared because a previous detach of the last simulator left it set.
        stopping_ = false;
        thread_ = std::thread([this] {
            // Named, so that a process (and its tests) can tell the simulator's thread from
            // its own and its tools' threads.
            pthread_setname_np(pthread_self(), kThreadName);
            run();
        });
    } else {
        change(site, true);
    }
    ++count_;
}

void SimulatorThread::Loop::detach(FrameSimulator::Impl* site) {
    std::lock_guard lock(lifecycle_);
    if (!thread_.joinable()) {
        // With no thread running there is nothing to leave.
        return;
    }
    change(site, false);
    // The last simulator to leave stops the thread and joins it, so the next attach starts a fresh
    // one.
    if (--count_ == 0) {
        stopping_ = true;
        wake();
        thread_.join();
    }
}

// Blocks until the I/O thread has applied this change. Because applyChanges runs only at the start
// of a round, a detached simulator is never touched again once this returns.
void SimulatorThread::Loop::change(FrameSimulator::Impl* site, bool join) {
    std::unique_lock lock(changesMutex_);
    changes_.emplace_back(site, join);
    const std::uint64_t ticket = ++posted_;
    wake();
    // Example: two leaves post tickets 5 and 6, one round applies both and applied_ goes from 4 to
    // 6, so both waiters return.
    changesApplied_.wait(lock, [&] { return applied_ >= ticket; });
}

void SimulatorThread::Loop::applyChanges() {
    std::lock_guard lock(changesMutex_);
    if (changes_.empty()) {
        return;
    }
    for (const auto& [site, join] : changes_) {
        if (join) {
            sites_.push_back(site);
        } else {
            sites_.erase(std::remove(sites_.begin(), sites_.end(), site), sites_.end());
        }
    }
    applied_ += changes_.size();
    changes_.clear();
    changesApplied_.notify_all();
}

void SimulatorThread::Loop::run() {
    std::vector<pollfd> fds;
    while (true) {
        // Changes are applied only here, so sites_ stays the same from prepare through serve.
        applyChanges();
        if (stopping_.load()) {
            return;
        }
        auto next = Clock::time_point::max();
        for (FrameSimulator::Impl* site : sites_) {
            next = std::min(next, site->prepare());
        }
        fds.assign(1, pollfd{wakeRead_, POLLIN, 0});
        for (FrameSimulator::Impl* site : sites_) {
            site->watch(fds);
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            // Rounded up, so a wake 2.3 ms away waits 3 ms rather than returning early and
            // spinning. A time already past gives a timeout of 0.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
            timeout = static_cast<int>(std::max<long long>(0, wait.count()));
        }
        // A failed poll, such as one interrupted by a signal, starts the round again without
        // serving.
        if (poll(fds.data(), fds.size(), timeout) < 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            char drain[64];
            // The pipe is non-blocking, so the read loop ends once it is empty. Any number of
            // wakes leaves one round's worth.
            while (read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        for (FrameSimulator::Impl* site : sites_) {
            site->serve(fds);
        }
    }
}

SimulatorThread::SimulatorThread() : loop_(std::make_shared<Loop>()) {}
SimulatorThread::~SimulatorThread() = default;

std::size_t SimulatorThread::serving() const {
    return loop_->serving();
}

FrameSimulator::FrameSimulator(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FrameSimulator::FrameSimulator(FrameSimulator&&) noexcept = default;
// The simulator being replaced is stopped first, so its thread and descriptors are released before
// it is dropped.
FrameSimulator& FrameSimulator::operator=(FrameSimulator&& other) noexcept {
    if (this != &other) {
        if (impl_) {
            impl_->stop();
        }
        impl_ = std::move(other.impl_);
    }
    return *this;
}
FrameSimulator::~FrameSimulator() {
    if (impl_) {
        impl_->stop();
    }
}

FrameSimulator FrameSimulator::fromJson(const std::string& jsonText) {
    return FrameSimulator(std::make_unique<Impl>(parseFrame(jsonText)));
}

FrameSimulator FrameSimulator::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FrameError("cannot read frame description " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return fromJson(text.str());
    } catch (const FrameError& e) {
        // The path is added before the parser's message, which names the offending field.
        throw FrameError(path + ": " + e.what());
    }
}

SimulatorEndpoints FrameSimulator::start(const SimulatorOptions& options) {
    // Without a shared SimulatorThread, the simulator gets a Loop and thread of its own.
    return impl_->start(options, std::make_shared<SimulatorThread::Loop>());
}

SimulatorEndpoints FrameSimulator::start(const SimulatorOptions& options, SimulatorThread& thread) {
    return impl_->start(options, thread.loop_);
}

void FrameSimulator::stop() {
    impl_->stop();
}

bool FrameSimulator::running() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->isRunning;
}

std::string FrameSimulator::control(const std::string& line) {
    return impl_->control(line);
}

// Answers straight from the frame, logged as "direct". The command does not pass through the link
// faults or the drop countdown.
std::string FrameSimulator::handleCommand(const std::string& command) {
    std::lock_guard lock(impl_->mutex);
    impl_->logCommand("direct", command);
    return respond(impl_->frame, command);
}

std::vector<LoggedCommand> FrameSimulator::commandLog() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy, so the caller can read it while the I/O thread keeps logging.
    return {impl_->log.begin(), impl_->log.end()};
}

void FrameSimulator::clearCommandLog() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
}

std::string FrameSimulator::controlHelp() {
    return drillHelp();
}

} // namespace tessivar::sim
