#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tessivar {

// Why a link could not be opened, as far as the platform can tell.
enum class OpenFailure {
    Unknown,
    Refused,      // nothing listens on that address and port
    NoRoute,      // the network cannot reach the address
    TimedOut,     // no answer at all within the wait
    HostNotFound, // the address names no host
    DeviceMissing,
    DeviceBusy,   // another program holds the device
    NoPermission, // the user may not open the device
};

// The result of opening the serial port: a raised platform error carries its number and
// description; otherwise the caller reads isOpen(), and a port that did not open says why
// and which device it tried.
struct SerialOpenResult {
    bool platformError = false;
    int errorNumber = 0;
    std::string errorDescription;
    OpenFailure failure = OpenFailure::Unknown;
    std::string device;
};

// The serial link to the frame controller. Reads never wait; waitForData sleeps on the
// device so that a command waiting for a reply costs no processor time.
class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    // settings: speed then ",N,8,1", for example "38400,N,8,1".
    virtual SerialOpenResult open(std::int16_t portNumber, const std::string& settings) = 0;
    virtual bool isOpen() = 0;
    virtual std::size_t bytesWaiting() = 0;
    virtual std::string readAll() = 0;
    // Throws away anything received and not yet read.
    virtual void clearInput() = 0;
    virtual void write(const std::string& bytes) = 0;
    // Sleeps until data is waiting or the time is up; true when data is waiting.
    virtual bool waitForData(std::chrono::milliseconds timeout) = 0;
    virtual void close() = 0;
};

// The Telnet link: the client speaks the protocol; callers see only data bytes.
class ITelnetClient {
public:
    virtual ~ITelnetClient() = default;
    // 0 on success, otherwise a non-zero code naming the failure.
    virtual int connect(const std::string& host, std::uint16_t port) = 0;
    // Why the last connect failed, in the platform's terms.
    virtual OpenFailure lastConnectFailure() const { return OpenFailure::Unknown; }
    virtual void send(const std::string& bytes) = 0;
    // What has arrived, at most maxBytes; empty when nothing has. Never waits.
    virtual std::string read(std::size_t maxBytes) = 0;
    // Reads what is pending (kept for read()) and reports whether the session has ended.
    // Right after send(), or after the link was just found empty, read() and isClosed() may
    // each answer once from that without asking the link again: a caller that expects more
    // waits with waitForData, which does ask.
    virtual bool isClosed() = 0;
    // Sleeps until data has arrived, the session closes or the time is up; true when data is
    // waiting. On a session already closed it sleeps out the time.
    virtual bool waitForData(std::chrono::milliseconds timeout) = 0;
    virtual void disconnect() = 0;
};

} // namespace tessivar
