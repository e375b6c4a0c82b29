// The endpoint on the wire, over loopback: answers as the handlers say, and clients that send
// rubbish, too much, nothing at all, or come in crowds get an error or are dropped while the
// endpoint goes on answering.

#include "service/HttpEndpoint.h"
#include "service/MonitorHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using namespace std::chrono_literals;

// A blocking TCP client whose reads give up after a few seconds.
class RawClient {
public:
    explicit RawClient(std::uint16_t port, std::chrono::seconds patience = 5s) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{static_cast<time_t>(patience.count()), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // False when the peer has closed meanwhile.
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // One response: its head, and the body its Content-Length announces (none for HEAD).
    // Empty when the peer closed or said nothing in time.
    struct Response {
        int status = 0;
        std::string head;
        std::string body;
    };
    Response response(bool head = false) {
        Response r;
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!fill())
                return r;
        r.head = buffer_.substr(0, end + 2);
        buffer_.erase(0, end + 4);
        r.status = std::stoi(r.head.substr(9, 3));
        std::size_t length = 0;
        if (auto at = r.head.find("Content-Length: "); at != std::string::npos && !head)
            length = std::stoul(r.head.substr(at + 16));
        while (buffer_.size() < length)
            if (!fill())
                return r;
        r.body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return r;
    }
    // Whether the peer closes the connection (rather than the wait running out).
    bool closedByPeer() {
        char c;
        for (;;) {
            const ssize_t n = ::recv(fd_, &c, 1, 0);
            if (n == 0)
                return true;
            if (n < 0)
                return errno == ECONNRESET;
        }
    }

private:
    bool fill() {
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

class Endpoint : public ::testing::Test {
protected:
    void start(service::HttpEndpoint::Limits limits = {}) {
        endpoint = std::make_unique<service::HttpEndpoint>(state, limits);
        const auto failed = endpoint->listen({"127.0.0.1", 0});
        ASSERT_FALSE(failed) << *failed;
        ASSERT_NE(endpoint->port(), 0);
    }
    int healthStatus() {
        RawClient c(endpoint->port());
        c.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        return c.response().status;
    }

    service::PublishedState state;
    std::unique_ptr<service::HttpEndpoint> endpoint;
};

TEST_F(Endpoint, AnswersOnTheWireAsTheHandlersSay) {
    state.publishMetrics(std::make_shared<const FrameMetrics>("studio A"));
    start();
    const auto ask = [this](const std::string& request, bool head = false) {
        RawClient c(endpoint->port());
        EXPECT_TRUE(c.connected());
        c.send(request);
        auto r = c.response(head);
        // One request a connection: the endpoint closes it after the answer (and after a
        // HEAD's head: nothing of a body follows).
        EXPECT_TRUE(c.closedByPeer()) << request;
        return r;
    };
    const auto metrics = ask("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_NE(metrics.head.find(std::string("Content-Type: ") + service::kExpositionType),
              std::string::npos)
        << metrics.head;
    EXPECT_EQ(metrics.body, *state.metrics());
    EXPECT_EQ(ask("HEAD /metrics HTTP/1.1\r\nHost: x\r\n\r\n", true).status, 200);
    const auto refused = ask("DELETE /events HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(refused.status, 405);
    EXPECT_NE(refused.head.find("Allow: GET, HEAD"), std::string::npos) << refused.head;
    EXPECT_EQ(ask("GET /events?since=abc HTTP/1.1\r\nHost: x\r\n\r\n").status, 400);
    EXPECT_EQ(ask("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n").status, 404);
}

TEST_F(Endpoint, RubbishAndOversizedRequestsGetAnErrorOrAreDroppedAndTheEndpointGoesOn) {
    start();
    const std::string huge(20000, 'a');
    const struct {
        const char* what;
        std::string request;
        int status; // 0: dropped without an answer
    } cases[] = {
        {"not HTTP", "GARBAGE\r\n\r\n", 400},
        {"unknown method", "BREW /metrics HTTP/1.1\r\n\r\n", 400},
        {"no version", "GET /metrics\r\n\r\n", 400},
        {"a header line of 20 kB", "GET /metrics HTTP/1.1\r\nX-Big: " + huge + "\r\n\r\n", 400},
        {"a path of 20 kB", "GET /" + huge + " HTTP/1.1\r\n\r\n", 414},
        {"a body", "POST /metrics HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", 405},
        {"a body announced as huge",
         "GET /metrics HTTP/1.1\r\nContent-Length: 100000000000\r\n\r\n", 200},
        {"binary", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), 400},
    };
    for (const auto& c : cases) {
        RawClient client(endpoint->port());
        ASSERT_TRUE(client.connected()) << c.what;
        client.send(c.request);
        const auto r = client.response();
        if (c.status == 0)
            EXPECT_TRUE(r.head.empty()) << c.what;
        else
            EXPECT_EQ(r.status, c.status) << c.what << ": " << r.head;
        EXPECT_EQ(healthStatus(), 503) << "after " << c.what;
    }
}

TEST_F(Endpoint, AClientThatSendsNothingIsDropped) {
    service::HttpEndpoint::Limits limits;
    limits.keepAlive = 1s;
    limits.readTimeout = 1s;
    start(limits);
    RawClient idle(endpoint->port(), 5s);
    ASSERT_TRUE(idle.connected());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(idle.closedByPeer());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 4s);

    // One that stops half-way through its head, too.
    RawClient half(endpoint->port(), 5s);
    half.send("GET /metrics HTTP/1.1\r\nHost:");
    EXPECT_TRUE(half.closedByPeer());
    EXPECT_EQ(healthStatus(), 503);
}

// More clients at once than there are workers and places to wait (the rest wait in the
// system's backlog): every one is answered.
TEST_F(Endpoint, ACrowdOfClientsIsAnsweredByAFewWorkers) {
    service::HttpEndpoint::Limits limits;
    limits.workers = 2;
    limits.waiting = 2;
    start(limits);
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 10; ++i) {
        crowd.push_back(std::make_unique<RawClient>(endpoint->port()));
        ASSERT_TRUE(crowd.back()->connected()) << i;
        crowd.back()->send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    for (std::size_t i = 0; i < crowd.size(); ++i) {
        EXPECT_EQ(crowd[i]->response().status, 503) << i;
        crowd[i].reset(); // a closed connection frees its worker
    }
}

TEST_F(Endpoint, AnAddressInUseIsRefusedWithTheReason) {
    start();
    service::HttpEndpoint second(state);
    const auto failed = second.listen({"127.0.0.1", endpoint->port()});
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->find("cannot listen on 127.0.0.1:" + std::to_string(endpoint->port())),
              std::string::npos)
        << *failed;
    EXPECT_NE(failed->find("in use"), std::string::npos) << *failed;
}

} // namespace
} // namespace tessivar
