// tessivar-framesim: a simulated frame controller for demos, integration tests, benchmarks and
// fault rehearsal.

#include "sim/FrameSimulator.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Ends with the drill heading and no list, because the help option prints
// FrameSimulator::controlHelp() straight after it, so the drill list comes from the simulator
// itself.
const char* kUsage = R"(usage: tessivar-framesim --frame FILE [--frame FILE ...] [options]

Simulates the frame controller of one routing frame described by FILE (JSON; see
sim/frames/*.json). On start it prints one line per listener ("telnet port N",
"serial device PATH", "control port N") and runs until SIGINT or SIGTERM. Every command
received is logged with a monotonic time stamp.

Several frames (--frame more than once, or --copies) are served by one process, each with
its own controller and listeners, numbered from 1 in the order given. Each listener line
then starts with its frame's number ("frame 2 telnet port N"), and the log names the frame
("2/telnet:1"). A non-zero port is the first frame's; the next frames take the ports after
it. --serial-link PATH gives frame K the link PATH-K.

  --frame FILE          frame description (required; repeatable)
  --copies N            serve N frames of each description (default 1)
  --telnet-port N       Telnet listener on port N (0: any free port); when neither a Telnet
                        nor a serial link is asked for, Telnet listens on any free port
  --access-code CODE    access code the Telnet login asks for (default: none, any line)
  --telnet-negotiate    offer Telnet options (WILL ECHO, WILL/DO SUPPRESS-GO-AHEAD)
  --serial              serial link over a pseudo-terminal
  --serial-link PATH    serial link, with a symbolic link PATH to its device
  --baud N              pace serial output at N bits/s (10 bits a character)
  --pace                pace serial output at 38400 bits/s
  --control-port N      fault drill control port (0: any free port); send "help" to it
  --bind ADDR           address the TCP listeners bind to (default 127.0.0.1)
  --log FILE            command log file (default: standard output)
  -h, --help            this text

Fault drills (one per line on the control port, each answered "OK" or "ERROR: ..."):
)";

// Every flag here consumes the next argument, and main checks this list before advancing i so a
// trailing flag cannot read past argv.
bool needsValue(const std::string& flag) {
    return flag == "--frame" || flag == "--copies" || flag == "--telnet-port" ||
           flag == "--access-code" || flag == "--serial-link" || flag == "--baud" ||
           flag == "--control-port" || flag == "--bind" || flag == "--log";
}

std::uint16_t port(const std::string& flag, const std::string& value) {
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // strtol leaves end at the start for an empty string and returns 0, so the empty check keeps
    // "" from passing as port 0. The *end test rejects trailing text such as "80x", and "-1" fails
    // the lower bound.
    if (value.empty() || *end != '\0' || n < 0 || n > 65535) {
        throw std::invalid_argument(flag + " needs a port number 0..65535");
    }
    return static_cast<std::uint16_t>(n);
}

// Caps --copies and also the total of descriptions times copies, so with both at most 4096 the
// product in main stays well inside a long.
constexpr long kMostFrames = 4096;

// Frame `number`'s (from 1) listeners when several frames share the command line.
tessivar::sim::SimulatorOptions frameOptions(const tessivar::sim::SimulatorOptions& shared,
                                             long number) {
    // Works on a copy, so the shared options keep the first frame's ports for every later call.
    auto options = shared;
    const auto after = [number](std::optional<std::uint16_t>& port, const char* flag) {
        if (port && *port != 0) {
            // Frame N takes the given port plus N-1: --telnet-port 2300 gives frame 3 port 2302.
            // Port 0 is left alone so every frame picks its own free port.
            const long chosen = *port + number - 1;
            // With --control-port 65535, frame 2 would need 65536, so the whole command line is
            // refused instead of wrapping to port 0.
            if (chosen > 65535) {
                throw std::invalid_argument(std::string(flag) + " leaves frame " +
                                            std::to_string(number) + " no port below 65536");
            }
            port = static_cast<std::uint16_t>(chosen);
        }
    };
    after(options.telnetPort, "--telnet-port");
    after(options.controlPort, "--control-port");
    if (!options.serialLink.empty()) {
        // A link given as /tmp/frame becomes /tmp/frame-1, /tmp/frame-2 and so on, so frames never
        // replace each other's link.
        options.serialLink += "-" + std::to_string(number);
    }
    // Only the name differs in the text log; the kept log and commandLog() still show just the
    // link.
    options.name = std::to_string(number);
    return options;
}

std::string readFrameFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw tessivar::sim::FrameError("cannot read frame description " + path);
    }
    std::ostringstream text;
    // Streaming rdbuf copies the whole file in one step, byte for byte because of the binary mode.
    text << in.rdbuf();
    return text.str();
}

void printEndpoints(const tessivar::sim::SimulatorEndpoints& ends, const std::string& prefix) {
    if (ends.telnetPort != 0) {
        std::printf("%stelnet port %u\n", prefix.c_str(), static_cast<unsigned>(ends.telnetPort));
    }
    if (!ends.serialDevice.empty()) {
        std::printf("%sserial device %s\n", prefix.c_str(), ends.serialDevice.c_str());
    }
    if (ends.controlPort != 0) {
        std::printf("%scontrol port %u\n", prefix.c_str(), static_cast<unsigned>(ends.controlPort));
    }
}

// Each frame holds a listener or two and its sessions: dozens of frames may need more than
// the usual 1024 descriptors, and poll(2) has no limit of its own.
void allowAllDescriptors() {
    rlimit limit{};
    // Only the soft limit is raised, and only up to the hard limit. A failed get or set is ignored
    // and leaves the process with its usual limit.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace tessivar::sim;
    std::vector<std::string> frameFiles;
    long copies = 1;
    SimulatorOptions options;
    std::vector<SimulatorOptions> perFrame;
    // Defaults the text log to standard output, which the usage text promises; the library default
    // would keep it in memory only.
    options.logFile = "-";
    bool pace = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string flag = argv[i];
            if (flag == "--help" || flag == "-h") {
                std::cout << kUsage << FrameSimulator::controlHelp() << "\n";
                return 0;
            }
            // Checked before any ++i, so "--frame" as the last argument is reported rather than
            // read past the end.
            if (needsValue(flag) && i + 1 >= argc) {
                throw std::invalid_argument(flag + " needs a value");
            }
            if (flag == "--frame") {
                frameFiles.emplace_back(argv[++i]);
            } else if (flag == "--copies") {
                const std::string v = argv[++i];
                char* end = nullptr;
                copies = std::strtol(v.c_str(), &end, 10);
                if (v.empty() || *end != '\0' || copies < 1 || copies > kMostFrames) {
                    throw std::invalid_argument("--copies needs a count 1.." +
                                                std::to_string(kMostFrames));
                }
            } else if (flag == "--telnet-port") {
                options.telnetPort = port(flag, argv[++i]);
            } else if (flag == "--access-code") {
                options.accessCode = argv[++i];
            } else if (flag == "--telnet-negotiate") {
                options.telnetNegotiation = true;
            } else if (flag == "--serial") {
                options.serial = true;
            } else if (flag == "--serial-link") {
                options.serial = true;
                options.serialLink = argv[++i];
            } else if (flag == "--baud") {
                const std::string v = argv[++i];
                char* end = nullptr;
                const long n = std::strtol(v.c_str(), &end, 10);
                if (v.empty() || *end != '\0' || n < 50 || n > 4000000) {
                    throw std::invalid_argument("--baud needs a rate 50..4000000");
                }
                options.serialBaud = static_cast<unsigned>(n);
            } else if (flag == "--pace") {
                pace = true;
            } else if (flag == "--control-port") {
                options.controlPort = port(flag, argv[++i]);
            } else if (flag == "--bind") {
                options.bindAddress = argv[++i];
            } else if (flag == "--log") {
                options.logFile = argv[++i];
            } else {
                throw std::invalid_argument("unknown option " + flag + " (see --help)");
            }
        }
        if (frameFiles.empty()) {
            throw std::invalid_argument("--frame FILE is required (see --help)");
        }
        if (static_cast<long>(frameFiles.size()) * copies > kMostFrames) {
            throw std::invalid_argument("at most " + std::to_string(kMostFrames) + " frames");
        }
        // Applied after parsing, so an explicit --baud wins over --pace whatever order they came
        // in.
        if (pace && options.serialBaud == 0) {
            options.serialBaud = 38400;
        }
        // Without a Telnet or serial request the frame would have no link at all, so Telnet
        // listens on any free port.
        if (!options.telnetPort && !options.serial) {
            options.telnetPort = 0;
        }
        const long frameCount = static_cast<long>(frameFiles.size()) * copies;
        // A single frame keeps the plain options (no name, full kept log) and runs on its own I/O
        // thread below; perFrame stays empty for it.
        if (frameCount > 1) {
            // The kept logs ("log" drill) share out what one frame would keep.
            options.keptCommands = std::max<std::size_t>(
                1000, options.keptCommands / static_cast<std::size_t>(frameCount));
            for (long number = 1; number <= frameCount; ++number) {
                perFrame.push_back(frameOptions(options, number));
            }
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << "tessivar-framesim: " << e.what() << "\n";
        // Exit status 2 marks a command-line error; failures once running exit with 1.
        return 2;
    }

    // Block the stop signals before the I/O thread starts so only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads started later inherit this mask, so SIGINT and SIGTERM stay pending until sigwait
    // takes them and never interrupt the I/O thread.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (perFrame.empty()) {
        try {
            FrameSimulator sim = FrameSimulator::fromFile(frameFiles.front());
            printEndpoints(sim.start(options), "");
            std::fflush(stdout);
            int received = 0;
            // Returns once a stop signal is pending; which one arrived is not used.
            sigwait(&stopSignals, &received);
            sim.stop();
        } catch (const std::exception& e) {
            std::cerr << "tessivar-framesim: " << e.what() << "\n";
            return 1;
        }
        return 0;
    }

    allowAllDescriptors();
    // One text log stream for every frame; the frames stop before it closes.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(nullptr, std::fclose);
    std::vector<FrameSimulator> frames;
    frames.reserve(perFrame.size());
    try {
        // "-" shares stdout, a path opens one appended file for all frames, and an empty name
        // leaves the stream null so the logs stay in memory.
        std::FILE* stream = options.logFile == "-" ? stdout : nullptr;
        if (!options.logFile.empty() && options.logFile != "-") {
            log.reset(std::fopen(options.logFile.c_str(), "a"));
            if (!log) {
                throw std::runtime_error("cannot open log " + options.logFile + ": " +
                                         std::strerror(errno));
            }
            stream = log.get();
        }
        for (SimulatorOptions& each : perFrame) {
            each.logStream = stream;
        }
        // Declared inside the try and gone before frames are destroyed; a simulator keeps what it
        // needs of the thread until it stops, so this order is allowed.
        SimulatorThread thread;
        // Each description is read once, however many copies it has.
        std::map<std::string, std::string> texts;
        std::vector<SimulatorEndpoints> ends;
        for (const std::string& file : frameFiles) {
            auto text = texts.find(file);
            if (text == texts.end()) {
                text = texts.emplace(file, readFrameFile(file)).first;
            }
            // Copies of one description sit next to each other: "--frame a --frame b --copies 2"
            // numbers a as frames 1 and 2 and b as frames 3 and 4. This matches perFrame's
            // numbering by index.
            for (long copy = 0; copy < copies; ++copy) {
                try {
                    frames.push_back(FrameSimulator::fromJson(text->second));
                } catch (const FrameError& e) {
                    // The rethrow adds the file name, since the copies all share one text and the
                    // parser's message cannot tell which file it came from.
                    throw FrameError(file + ": " + e.what());
                }
            }
        }
        // Frames start one by one; if one fails, the exception leaves the loop and the ones
        // already started are stopped by their destructors.
        for (std::size_t k = 0; k < frames.size(); ++k) {
            try {
                ends.push_back(frames[k].start(perFrame[k], thread));
            } catch (const std::exception& e) {
                // k+1 is the same number the listener lines and the log names use for this frame.
                throw std::runtime_error("frame " + std::to_string(k + 1) + ": " + e.what());
            }
        }
        long number = 0;
        for (const SimulatorEndpoints& end : ends) {
            // Printed only after every frame has started, so a reader of standard output sees no
            // partial list if a later frame fails.
            printEndpoints(end, "frame " + std::to_string(++number) + " ");
        }
        std::fflush(stdout);
        int received = 0;
        sigwait(&stopSignals, &received);
        // Stops every frame explicitly before the log stream and the shared thread go out of
        // scope.
        for (FrameSimulator& frame : frames) {
            frame.stop();
        }
    } catch (const std::exception& e) {
        std::cerr << "tessivar-framesim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
