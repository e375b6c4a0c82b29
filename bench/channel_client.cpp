// The console's own command channel (frmDebug over the real Telnet client or serial port)
// driven the way the raw peer is, so the two can be timed side by side against one
// simulator.
//
//   tessivar_channel_client (--port N | --serial DEVICE [--baud B]) --commands FILE
//                           [--repeat K]
//   tessivar_channel_client --port N --silent-wait CONTROL_PORT
//
// The first form logs in, switches verbose mode off and sends every line of FILE K times.
// The second asks the simulator to fall silent, sends one command, which waits out the
// silence timeout, and prints "CPU_SECONDS WALL_SECONDS" of that wait.

#include "common/Clock.h"
#include "common/FileSystem.h"
#include "common/OperatorPrompt.h"
#include "common/SettingsStore.h"
#include "link/clsConnectionData.h"
#include "link/frmDebug.h"
#include "platform/QtSerialPort.h"
#include "platform/QtTelnetClient.h"

#include "BenchClient.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tessivar;

constexpr const char* kProgram = "tessivar_channel_client";

[[noreturn]] void die(const std::string& why) {
    bench::die(kProgram, why);
}

// A box the bench would have to close: printed instead, so a failure is seen.
class StderrPrompt : public IOperatorPrompt {
public:
    PromptAnswer ask(const std::string& message, PromptButtons, PromptIcon, const std::string&,
                     PromptAnswer) override {
        std::fprintf(stderr, "tessivar_channel_client: box: %s\n", message.c_str());
        return PromptAnswer::Ok;
    }
    int choose(const std::string&, const std::string& message, const std::string&,
               const std::string&) override {
        std::fprintf(stderr, "tessivar_channel_client: box: %s\n", message.c_str());
        return -1;
    }
    int pick(const std::string&, const std::string& message, const std::vector<std::string>&,
             const std::string&, const std::string&) override {
        std::fprintf(stderr, "tessivar_channel_client: box: %s\n", message.c_str());
        return -1;
    }
};

// One line to the simulator's fault drill port, waiting for its answer.
void drill(int controlPort, const std::string& line) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(controlPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        die("cannot reach the control port");
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        die("cannot send a drill");
    std::string answer;
    char buffer[256];
    while (answer.find('\n') == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (answer.rfind("OK", 0) != 0)
        die("drill \"" + line + "\" answered " + answer);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the console's sockets live beside an event dispatcher
    const bench::ClientOptions options = bench::parseClientOptions(kProgram, argc, argv);
    MemorySettingsStore store;
    StderrPrompt prompt;
    SystemClock clock;
    StdFileSystem files("/tmp");
    if (options.device.empty()) {
        store.write("Parms", "ConnectType", "Telnet");
        store.write("Parms", "TelnetAddress", "127.0.0.1");
        store.write("Parms", "TelnetPort", std::to_string(options.port));
    } else {
        store.write("Ports", "COM9", options.device);
        store.write("Parms", "ConnectType", "Serial");
        store.write("Parms", "COMPort", "9");
        store.write("Parms", "DEBUGBaudRate", std::to_string(options.baud));
    }
    frmDebug channel(std::make_unique<QtSerialPort>(store), std::make_unique<QtTelnetClient>(),
                     prompt, clock, files);
    if (!channel.openConnection(std::make_shared<clsConnectionData>(store)))
        die("the link did not open");
    channel.turnOffVerbose();

    if (options.silentWait != 0) {
        drill(options.silentWait, "silent on");
        const double cpuBefore = bench::cpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        const std::string reply = channel.SendDEBUGCmd("RC I,A");
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = bench::cpuSeconds() - cpuBefore;
        drill(options.silentWait, "silent off");
        if (!reply.empty())
            die("the silent controller answered");
        std::printf("%.6f %.6f\n", cpu, wall);
        return 0;
    }

    const std::vector<std::string> commands = bench::readCommands(kProgram, options.commands);
    std::size_t answered = 0;
    for (int r = 0; r < options.repeat; ++r)
        for (const std::string& command : commands)
            if (channel.SendDEBUGCmd(command).find("\n>") != std::string::npos)
                ++answered;
    if (answered != commands.size() * static_cast<std::size_t>(options.repeat))
        die("some commands were not answered");
    return 0;
}
