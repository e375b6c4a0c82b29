#pragma once
// The monitor's HTTP endpoint: GNU libmicrohttpd on threads of its own, answering from the
// published state only (MonitorHttp). The frame engine and the monitor's own thread never
// wait for it, and it never waits for them.
//
// A client cannot hold it or make it grow. Connections are served by a couple of threads
// that wait on all of them at once, so one that sends slowly or not at all holds no thread;
// each has a fixed amount of memory for its request (a request line or headers beyond it get
// 414 or 431); a connection has a deadline for its whole request, TLS handshake included,
// and one for its answer, whatever trickle of bytes it keeps up; and the connections at once,
// and from one address, are bounded. Each connection is closed after its answer.
//
// With a web configuration it speaks TLS and asks for basic auth (WebConfig).

#include "service/MonitorOptions.h"
#include "service/PublishedState.h"
#include "service/WebConfig.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace tessivar::service {

class HttpEndpoint {
public:
    struct Limits {
        // Threads that serve every connection between them.
        unsigned threads = 2;
        unsigned connections = 256;
        unsigned perAddress = 64;
        // From the connection's accept to the end of its request's head.
        std::chrono::milliseconds requestDeadline{2000};
        // From the end of the request's head to the last byte of the answer.
        std::chrono::milliseconds answerDeadline{2000};
        // A connection's memory for its request and the head of its answer.
        std::size_t connectionMemory = 32 * 1024;
        int backlog = 128;
    };

    explicit HttpEndpoint(const PublishedState& state);
    HttpEndpoint(const PublishedState& state, WebConfig web);
    HttpEndpoint(const PublishedState& state, WebConfig web, Limits limits);
    ~HttpEndpoint();
    HttpEndpoint(const HttpEndpoint&) = delete;
    HttpEndpoint& operator=(const HttpEndpoint&) = delete;

    // Binds and starts serving; the reason when the address cannot be had.
    std::optional<std::string> listen(const ListenAddress& address);
    // The port bound (the system's choice when 0 was asked).
    std::uint16_t port() const { return port_; }
    bool secure() const { return web_.tls.has_value(); }
    // Closes every connection, answered or not, and ends the threads.
    void stop();

    struct Server;

private:
    const PublishedState& state_;
    WebConfig web_;
    Limits limits_;
    std::unique_ptr<Server> server_;
    std::uint16_t port_ = 0;
};

} // namespace tessivar::service
