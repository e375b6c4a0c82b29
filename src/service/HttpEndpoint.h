#pragma once
// The monitor's HTTP endpoint: cpp-httplib's server on threads of its own, answering from the
// published state only (MonitorHttp). The frame engine and the monitor's own thread never
// wait for it, and it never waits for them.
//
// A client cannot hold the endpoint for long or make it grow: a request's line and each
// header line are bounded by the library, a body is refused, a connection that sends nothing
// for a moment is closed, a few workers answer and a few accepted connections wait for them;
// beyond that new connections wait in the system's backlog.

#include "service/MonitorOptions.h"
#include "service/PublishedState.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tessivar::service {

class HttpEndpoint {
public:
    struct Limits {
        std::size_t workers = 4;
        // Accepted connections waiting for a worker.
        std::size_t waiting = 16;
        // A request's bytes, and a response's, may pause this long.
        std::chrono::seconds readTimeout{2};
        std::chrono::seconds writeTimeout{2};
        // A connection that has not sent its request yet is closed after this.
        std::chrono::seconds keepAlive{2};
        // The library waits for a kept-alive connection's next request by waking every few
        // milliseconds: a scraper that keeps its connection between scrapes would cost the
        // monitor more than the scrapes do. One request a connection, the connection closed
        // after its answer, costs a scraper a loopback or LAN connect.
        std::size_t requestsPerConnection = 1;
    };

    explicit HttpEndpoint(const PublishedState& state);
    HttpEndpoint(const PublishedState& state, Limits limits);
    ~HttpEndpoint();
    HttpEndpoint(const HttpEndpoint&) = delete;
    HttpEndpoint& operator=(const HttpEndpoint&) = delete;

    // Binds and starts serving; the reason when the address cannot be had.
    std::optional<std::string> listen(const ListenAddress& address);
    // The port bound (the system's choice when 0 was asked).
    std::uint16_t port() const { return port_; }
    // Stops accepting, lets the connections being answered finish and ends the threads.
    void stop();

    struct Pool;

private:
    const PublishedState& state_;
    Limits limits_;
    std::shared_ptr<Pool> pool_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

} // namespace tessivar::service
