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

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "tessivar_raw_client: %s\n", why.c_str());
    std::exit(1);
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
    int port = 0;
    int baud = 38400;
    int repeat = 1;
    std::string device;
    std::string commandFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--port")
            port = std::atoi(value.c_str());
        else if (flag == "--serial")
            device = value;
        else if (flag == "--baud")
            baud = std::atoi(value.c_str());
        else if (flag == "--commands")
            commandFile = value;
        else if (flag == "--repeat")
            repeat = std::atoi(value.c_str());
        else
            die("unknown option " + flag);
    }
    std::vector<std::string> commands;
    std::ifstream in(commandFile);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            commands.push_back(line + "\r");
    if (commands.empty() || (port == 0 && device.empty()))
        die("usage: (--port N | --serial DEVICE [--baud B]) --commands FILE [--repeat K]");

    const int fd = device.empty() ? connectTcp(port) : openSerial(device, baud);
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
