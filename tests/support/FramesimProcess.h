#pragma once
// tessivar-framesim run as its own process, as scripts and benchmarks run it: started with
// the given arguments, its listener lines read from its standard output into each frame's
// ports, ended with SIGTERM when the object goes. Every wait is bounded.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tessivar::testing {

struct FramePorts {
    std::uint16_t telnetPort = 0;
    std::uint16_t controlPort = 0;
    std::string serialDevice;
};

// The listener lines by frame number: "frame K telnet port N", "frame K control port N",
// "frame K serial device PATH"; a single frame's lines carry no "frame K" and are frame 1.
// Other lines (the command log) are skipped.
inline std::map<int, FramePorts> parseListenerLines(const std::string& output) {
    std::map<int, FramePorts> frames;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        int frame = 1;
        std::string what = first;
        if (first == "frame") {
            if (!(words >> frame >> what)) {
                continue;
            }
        }
        std::string kind;
        std::string value;
        std::string rest;
        if (!(words >> kind >> value) || (words >> rest)) {
            continue;
        }
        if (what == "telnet" && kind == "port") {
            frames[frame].telnetPort = static_cast<std::uint16_t>(std::stoul(value));
        } else if (what == "control" && kind == "port") {
            frames[frame].controlPort = static_cast<std::uint16_t>(std::stoul(value));
        } else if (what == "serial" && kind == "device") {
            frames[frame].serialDevice = value;
        }
    }
    return frames;
}

class FramesimProcess {
public:
    // Starts the program; throws when it cannot be started.
    FramesimProcess(const std::string& program, const std::vector<std::string>& arguments) {
        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        std::vector<char*> argv;
        std::vector<std::string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) {
            throw std::runtime_error("fork");
        }
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }

    FramesimProcess(const FramesimProcess&) = delete;
    FramesimProcess& operator=(const FramesimProcess&) = delete;
    ~FramesimProcess() {
        if (!exitCode_ && pid_ > 0) {
            kill(pid_, SIGTERM);
            waitExit(std::chrono::seconds(10));
            if (!exitCode_) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        close(out_);
        close(err_);
    }

    pid_t pid() const { return pid_; }

    // Which listeners a frame must have printed to count as up.
    struct Listeners {
        bool telnet = true;
        bool control = false;
        bool serial = false;
    };

    // Reads standard output until `frames` frames have printed the listeners asked for, the
    // program ends, or the limit passes; the ports so far.
    std::map<int, FramePorts>
    waitForFrames(std::size_t frames, Listeners need,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            const auto found = parseListenerLines(output_);
            std::size_t up = 0;
            for (const auto& [number, ports] : found) {
                up += (!need.telnet || ports.telnetPort != 0) &&
                      (!need.control || ports.controlPort != 0) &&
                      (!need.serial || !ports.serialDevice.empty());
            }
            if (up >= frames || !read(out_, output_, deadline)) {
                return found;
            }
        }
    }

    // Waits (bounded) for the program to end by itself: its exit code, or none.
    std::optional<int> waitExit(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!exitCode_) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                break;
            }
            // Keep the pipes drained so that a chatty program cannot block on them.
            read(out_, output_, std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
            read(err_, errors_, std::chrono::steady_clock::now());
        }
        return exitCode_;
    }

    // What it wrote so far (standard error: all of it once it has ended).
    const std::string& output() const { return output_; }
    std::string errors() {
        while (read(err_, errors_, std::chrono::steady_clock::now())) {
        }
        return errors_;
    }

private:
    // One read into `into` if something comes before the deadline; false at the end or on
    // timeout.
    static bool read(int fd, std::string& into, std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) {
            return false;
        }
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            return false;
        }
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string output_;
    std::string errors_;
    std::optional<int> exitCode_;
};

} // namespace tessivar::testing
