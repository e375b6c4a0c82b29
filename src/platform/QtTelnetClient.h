#pragma once

#include "link/LinkPorts.h"
#include "platform/LinkWake.h"

#include <QTcpSocket>

#include <libtelnet.h>

#include <memory>
#include <string>

namespace tessivar {

// The Telnet link on QTcpSocket, with libtelnet speaking the protocol. Every option the peer
// offers or asks for is refused, IAC bytes are escaped on the way out and unescaped on the
// way in, and callers see only the data bytes.
//
// The socket connects (host lookup, connect timeout, error codes) and owns the descriptor;
// the session then reads and writes the descriptor itself. Nothing here runs the Qt event
// loop or goes through Qt's buffers: a read is one read that does not wait, a write one
// write, and only waitForData sleeps, in poll on the descriptor.
class QtTelnetClient : public ITelnetClient {
public:
    // wake, when given, ends a waitForData early from another thread.
    explicit QtTelnetClient(std::shared_ptr<LinkWake> wake = nullptr);
    ~QtTelnetClient() override;
    QtTelnetClient(const QtTelnetClient&) = delete;
    QtTelnetClient& operator=(const QtTelnetClient&) = delete;

    int connect(const std::string& host, std::uint16_t port) override;
    OpenFailure lastConnectFailure() const override { return lastFailure_; }
    void send(const std::string& bytes) override;
    std::string read(std::size_t maxBytes) override;
    bool isClosed() override;
    bool waitForData(std::chrono::milliseconds timeout) override;
    void disconnect() override;

private:
    static void onTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void resetProtocol();
    bool connected() const;
    int descriptor() const;
    // One read of what the descriptor holds, without waiting, decoded into data_.
    void pull();
    void decode(const char* bytes, std::size_t size);
    // Writes unsent_, waiting a bounded time for room when the kernel's buffer is full.
    void flush();
    void endSession();
    void foundEmpty();

    QTcpSocket socket_;
    std::shared_ptr<LinkWake> wake_;
    telnet_t* telnet_ = nullptr;
    std::string data_;   // decoded data bytes not yet read
    std::string unsent_; // encoded bytes the kernel has not taken yet
    // Where libtelnet's decoder stands: between sequences (Data), after an IAC, before an
    // option byte, or somewhere this client does not follow.
    enum class Framing { Data, Iac, Option, Unknown };
    Framing framing_ = Framing::Data;
    // The socket was just found empty, or a command just went out: the next read() and the
    // next isClosed() each answer from that once instead of asking the socket again.
    bool skipRead_ = false;
    bool skipClosedCheck_ = false;
    OpenFailure lastFailure_ = OpenFailure::Unknown;
};

} // namespace tessivar
