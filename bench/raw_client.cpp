// The peer the console's link is measured against: the least a client can do to send the
// controller a list of commands, one at a time, over Telnet on loopback or over a serial
// device. Blocking send and receive on one descriptor, low delay on the socket, no Telnet
// option handling (the simulator offers none unless asked), nothing else.
//
//   tessivar_raw_client (--port N | --serial DEVICE [--baud B]) --commands FILE [--repeat K]
//
// Logs in (Telnet: an empty access code), switches verbose mode off, then sends every line of
// FILE K times, each waiting for its reply's prompt (line feed then ">"). Prints one line per
// command sent, "OUT IN": the bytes of the command line and of its reply.

#include "BenchClient.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace bench = tessivar::bench;

constexpr const char* kProgram = "tessivar_raw_client";

[[noreturn]] void die(const std::string& why) {
    bench::die(kProgram, why);
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            die("write failed");
        done += static_cast<std::size_t>(n);
    }
}

// Reads until `marker` has arrived; returns everything read.
std::string readUntil(int fd, const char* marker) {
    std::string got;
    char buffer[4096];
    while (got.find(marker) == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            die("the controller closed the link");
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

int connectTcp(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        die("cannot connect to port " + std::to_string(port));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    readUntil(fd, "Enter access code");
    sendAll(fd, "\r\n");
    readUntil(fd, ">");
    return fd;
}

speed_t speedFor(int baud) {
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B38400;
    }
}

int openSerial(const std::string& device, int baud) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        die("cannot open " + device);
    termios line{};
    ::tcgetattr(fd, &line);
    ::cfmakeraw(&line);
    ::cfsetspeed(&line, speedFor(baud));
    ::tcsetattr(fd, TCSANOW, &line);
    ::tcflush(fd, TCIOFLUSH);
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    const bench::ClientOptions options = bench::parseClientOptions(kProgram, argc, argv);
    std::vector<std::string> commands = bench::readCommands(kProgram, options.commands);
    for (std::string& command : commands)
        command += "\r";
    const int repeat = options.repeat;

    const int fd = options.device.empty() ? connectTcp(options.port)
                                          : openSerial(options.device, options.baud);
    sendAll(fd, "\x14"); // verbose off; the controller does not answer it

    std::vector<std::size_t> replyBytes;
    replyBytes.reserve(commands.size() * static_cast<std::size_t>(repeat));
    for (int r = 0; r < repeat; ++r)
        for (const std::string& command : commands) {
            sendAll(fd, command);
            replyBytes.push_back(readUntil(fd, "\n>").size());
        }
    ::close(fd);

    std::size_t n = 0;
    for (int r = 0; r < repeat; ++r)
        for (const std::string& command : commands)
            std::printf("%zu %zu\n", command.size(), replyBytes[n++]);
    return 0;
}
