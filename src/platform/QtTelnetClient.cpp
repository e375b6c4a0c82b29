#include "platform/QtTelnetClient.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace tessivar {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnectWaitMs = 5000;
constexpr std::chrono::milliseconds kWriteWait{2000};
constexpr int kDisconnectWaitMs = 1000;
constexpr std::size_t kReadBlock = 4096;

// No option is supported: libtelnet answers every WILL with DONT and every DO with WONT.
const telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};

// Milliseconds for poll, rounded up so a wait never ends just before its deadline.
int pollMs(Clock::duration left) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 1'000'000'000));
}

bool wouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

QtTelnetClient::QtTelnetClient(std::shared_ptr<LinkWake> wake) : wake_(std::move(wake)) {
    resetProtocol();
}

QtTelnetClient::~QtTelnetClient() {
    socket_.abort();
    if (telnet_)
        telnet_free(telnet_);
}

void QtTelnetClient::resetProtocol() {
    // Each session starts with fresh negotiation state.
    if (telnet_)
        telnet_free(telnet_);
    telnet_ = telnet_init(kNoOptions, &QtTelnetClient::onTelnetEvent, 0, this);
    data_.clear();
    unsent_.clear();
    framing_ = Framing::Data;
    skipRead_ = skipClosedCheck_ = false;
}

void QtTelnetClient::onTelnetEvent(telnet_t*, telnet_event_t* event, void* self) {
    auto* client = static_cast<QtTelnetClient*>(self);
    switch (event->type) {
    case TELNET_EV_DATA:
        client->data_.append(event->data.buffer, event->data.size);
        break;
    case TELNET_EV_SEND:
        client->unsent_.append(event->data.buffer, event->data.size);
        break;
    default:
        // Negotiation is answered by libtelnet itself; warnings and errors concern only the
        // protocol stream, and the data around them is still delivered.
        break;
    }
}

bool QtTelnetClient::connected() const {
    return socket_.state() == QAbstractSocket::ConnectedState;
}

int QtTelnetClient::descriptor() const {
    return static_cast<int>(socket_.socketDescriptor());
}

int QtTelnetClient::connect(const std::string& host, std::uint16_t port) {
    socket_.abort();
    resetProtocol();
    lastFailure_ = OpenFailure::Unknown;
    if (port == 0)
        return static_cast<int>(QAbstractSocket::UnsupportedSocketOperationError) + 1;
    // Unbuffered, so the socket never takes data off the descriptor by itself (its event
    // loop notifier only signals): the session reads and writes the descriptor directly.
    socket_.connectToHost(QString::fromStdString(host), port,
                          QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (socket_.waitForConnected(kConnectWaitMs)) {
        // Each command is a small write that waits for its reply, and the verbose-off
        // character is never answered: with Nagle's algorithm the next command would wait for
        // the controller's delayed acknowledgement (some 40 ms).
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return 0;
    }
    const auto error = socket_.error();
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        lastFailure_ = OpenFailure::Refused;
        break;
    case QAbstractSocket::NetworkError:
        lastFailure_ = OpenFailure::NoRoute;
        break;
    case QAbstractSocket::HostNotFoundError:
        lastFailure_ = OpenFailure::HostNotFound;
        break;
    case QAbstractSocket::SocketTimeoutError:
        lastFailure_ = OpenFailure::TimedOut;
        break;
    default:
        // A wait that ran out before the socket said anything is a time-out as well.
        lastFailure_ = socket_.state() == QAbstractSocket::ConnectingState ? OpenFailure::TimedOut
                                                                           : OpenFailure::Unknown;
        break;
    }
    socket_.abort();
    // The error values start at -1 (unknown); keep every failure non-zero.
    return error == QAbstractSocket::UnknownSocketError ? -1 : static_cast<int>(error) + 1;
}

void QtTelnetClient::endSession() {
    socket_.abort();
    unsent_.clear();
}

void QtTelnetClient::flush() {
    // Written at once when the kernel takes it, as it does for a command line; otherwise the
    // wait for room is bounded so a peer that stops reading cannot hold the caller. What is
    // still unsent then goes out with the next write or read.
    std::optional<Clock::time_point> deadline;
    std::size_t done = 0;
    while (done < unsent_.size() && connected()) {
        const ssize_t n = ::send(descriptor(), unsent_.data() + done, unsent_.size() - done,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !wouldBlock(errno)) {
            endSession(); // the link failed; isClosed() reports it
            return;
        }
        const Clock::time_point now = Clock::now();
        if (!deadline)
            deadline = now + kWriteWait;
        if (now >= *deadline)
            break;
        pollfd room{descriptor(), POLLOUT, 0};
        ::poll(&room, 1, pollMs(*deadline - now));
    }
    unsent_.erase(0, done);
}

void QtTelnetClient::send(const std::string& bytes) {
    if (!connected() || bytes.empty())
        return;
    // A command line holds no IAC as a rule: it goes out as it is, without libtelnet walking
    // it byte by byte to escape one. (No option is ever agreed, so nothing else is encoded.)
    if (std::memchr(bytes.data(), TELNET_IAC, bytes.size()) == nullptr)
        unsent_.append(bytes);
    else
        telnet_send(telnet_, bytes.data(), bytes.size());
    flush();
    // The peer has not even been woken yet: the read and the closed-check that follow go
    // straight to the wait.
    foundEmpty();
}

void QtTelnetClient::decode(const char* bytes, std::size_t size) {
    // libtelnet walks every byte; a reply holds no IAC as a rule and, read while the decoder
    // stands between sequences, is all data as it is.
    if (framing_ == Framing::Data && std::memchr(bytes, TELNET_IAC, size) == nullptr) {
        data_.append(bytes, size);
        return;
    }
    telnet_recv(telnet_, bytes, size);
    // Follow where the decoder stands after these bytes. Subnegotiation has forms enough that
    // the session then stays with libtelnet alone.
    for (std::size_t i = 0; i < size && framing_ != Framing::Unknown; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (framing_) {
        case Framing::Data:
            if (byte == TELNET_IAC)
                framing_ = Framing::Iac;
            break;
        case Framing::Iac:
            if (byte == TELNET_SB)
                framing_ = Framing::Unknown;
            else if (byte >= TELNET_WILL && byte <= TELNET_DONT)
                framing_ = Framing::Option;
            else // an escaped IAC or a command of one byte
                framing_ = Framing::Data;
            break;
        case Framing::Option:
            framing_ = Framing::Data;
            break;
        case Framing::Unknown:
            break;
        }
    }
}

void QtTelnetClient::pull() {
    if (!connected())
        return;
    char block[kReadBlock];
    const ssize_t got = ::recv(descriptor(), block, sizeof block, MSG_DONTWAIT);
    if (got < 0 && wouldBlock(errno))
        foundEmpty();
    else
        skipRead_ = skipClosedCheck_ = false;
    if (got > 0)
        decode(block, static_cast<std::size_t>(got));
    else if (got == 0 || (!wouldBlock(errno) && errno != EINTR))
        endSession(); // the peer closed, or the link failed
    // Negotiation answers produced while decoding go out now.
    if (!unsent_.empty())
        flush();
}

void QtTelnetClient::foundEmpty() {
    skipRead_ = skipClosedCheck_ = true;
}

std::string QtTelnetClient::read(std::size_t maxBytes) {
    // The socket is asked only when nothing decoded is left, and not right after it was
    // found empty or a command was sent: that read answers empty, once, and the caller's
    // wait, which polls, finds whatever comes.
    if (data_.empty()) {
        if (skipRead_)
            skipRead_ = false;
        else
            pull();
    }
    // All of it, as it is the rule for a reply: handed over without a copy.
    if (maxBytes >= data_.size())
        return std::exchange(data_, std::string());
    std::string out = data_.substr(0, maxBytes);
    data_.erase(0, maxBytes);
    return out;
}

bool QtTelnetClient::isClosed() {
    // A close is seen by reading: the read finds the end of the stream. Right after the
    // socket was found empty (which rules out an end of stream) or a command was sent, the
    // first check answers from that.
    if (skipClosedCheck_)
        skipClosedCheck_ = false;
    else
        pull();
    return !connected();
}

bool QtTelnetClient::waitForData(std::chrono::milliseconds timeout) {
    if (!data_.empty())
        return true;
    const bool wasConnected = connected();
    Clock::time_point now = Clock::now();
    const Clock::time_point deadline = now + std::max(timeout, std::chrono::milliseconds{0});
    while (now < deadline) {
        if (!connected()) {
            if (wasConnected)
                break; // closed during this wait: the caller learns it at once
            // A closed session would return at once from every wait and turn the caller's
            // loop into a spin; sleep out the time instead.
            pollReadable(-1, wake_.get(), pollMs(deadline - now));
            break;
        }
        // Only here, with nothing to hand out, does the caller sleep on the socket. A read
        // that brings only negotiation leaves data_ empty, and the wait goes on.
        if (pollReadable(descriptor(), wake_.get(), pollMs(deadline - now))) {
            pull();
            if (!data_.empty())
                return true;
        } else if (wake_ && wake_->fired()) {
            break;
        }
        now = Clock::now();
    }
    return !data_.empty();
}

void QtTelnetClient::disconnect() {
    // A program that is ending does not wait for the peer to finish the close.
    const bool ending = wake_ && wake_->fired();
    if (!ending && socket_.state() != QAbstractSocket::UnconnectedState) {
        socket_.disconnectFromHost();
        if (socket_.state() != QAbstractSocket::UnconnectedState)
            socket_.waitForDisconnected(kDisconnectWaitMs);
    }
    socket_.abort();
    data_.clear();
    unsent_.clear();
}

} // namespace tessivar
