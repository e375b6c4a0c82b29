#pragma once
// What the bench's clients share: their command line, the command file and the process's
// processor time. No project code, so the raw client stays the least a client can do.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tessivar::bench {

[[noreturn]] inline void die(const char* program, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    std::exit(1);
}

struct ClientOptions {
    int port = 0;         // --port N: Telnet on loopback
    std::string device;   // --serial DEVICE
    int baud = 38400;     // --baud B
    std::string commands; // --commands FILE: one command a line
    int repeat = 1;       // --repeat K
    int silentWait = 0;   // --silent-wait CONTROL_PORT (the channel client only)
};

inline ClientOptions parseClientOptions(const char* program, int argc, char** argv) {
    ClientOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--port")
            o.port = std::atoi(value);
        else if (flag == "--serial")
            o.device = value;
        else if (flag == "--baud")
            o.baud = std::atoi(value);
        else if (flag == "--commands")
            o.commands = value;
        else if (flag == "--repeat")
            o.repeat = std::atoi(value);
        else if (flag == "--silent-wait")
            o.silentWait = std::atoi(value);
        else
            die(program, "unknown option " + flag);
    }
    if (o.port == 0 && o.device.empty())
        die(program, "usage: (--port N | --serial DEVICE [--baud B]) --commands FILE "
                     "[--repeat K]");
    return o;
}

inline std::vector<std::string> readCommands(const char* program, const std::string& path) {
    std::vector<std::string> commands;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            commands.push_back(line);
    if (commands.empty())
        die(program, "no commands in " + path);
    return commands;
}

// User and system time of this process, in seconds.
inline double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace tessivar::bench
