// The endpoint on the wire, over loopback, in the clear, over TLS, and over TLS with basic
// auth: it answers as the handlers say; rubbish and oversized requests get an error; and
// clients that trickle, idle, or send headers without end neither hold it nor keep a
// well-behaved scraper waiting, and are cut off at their deadline.

#include "service/Credentials.h"
#include "service/HttpEndpoint.h"
#include "service/MonitorHttp.h"
#include "service/WireClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tessivar {
namespace {

using namespace std::chrono_literals;
using service::HttpEndpoint;
using testing::ClientTls;
using testing::TestAuthority;
using testing::WireClient;
using Clock = std::chrono::steady_clock;

enum class Guard { Clear, Tls, TlsAndAuth };

std::string guardName(const ::testing::TestParamInfo<Guard>& info) {
    switch (info.param) {
    case Guard::Clear:
        return "Clear";
    case Guard::Tls:
        return "Tls";
    case Guard::TlsAndAuth:
        break;
    }
    return "TlsAndAuth";
}

std::string base64(const std::string& in) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                           static_cast<unsigned char>(in[i + 1]) << 8 |
                           static_cast<unsigned char>(in[i + 2]);
        for (int shift : {18, 12, 6, 0})
            out += kDigits[(v >> shift) & 63];
    }
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size())
            v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < in.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

constexpr const char* kUser = "prometheus";
constexpr const char* kPassword = "scrape me, 5 s";

class Endpoint : public ::testing::TestWithParam<Guard> {
protected:
    static void SetUpTestSuite() {
        authority_ = std::make_unique<TestAuthority>("endpoint test authority");
        serverPair_ = authority_->issue("monitor", true);
        // The lowest cost bcrypt takes keeps the tests quick; the check is the same.
        hash_ = service::bcryptHash(kPassword, 4);
    }
    static void TearDownTestSuite() { authority_.reset(); }

    // Deadlines short enough for a test to wait them out.
    static HttpEndpoint::Limits quick() {
        HttpEndpoint::Limits limits;
        limits.requestDeadline = 500ms;
        limits.answerDeadline = 500ms;
        return limits;
    }

    service::WebConfig webConfig() const {
        service::WebConfig web;
        if (GetParam() != Guard::Clear) {
            service::TlsSettings tls;
            tls.certificate = serverPair_.certificate;
            tls.key = serverPair_.key;
            tls.priorities = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";
            web.tls = tls;
        }
        if (GetParam() == Guard::TlsAndAuth)
            web.users[kUser] = hash_;
        return web;
    }

    void start(HttpEndpoint::Limits limits = quick()) {
        endpoint = std::make_unique<HttpEndpoint>(state, webConfig(), limits);
        const auto failed = endpoint->listen({"127.0.0.1", 0});
        ASSERT_FALSE(failed) << *failed;
        ASSERT_NE(endpoint->port(), 0);
    }

    const ClientTls* tls() const { return GetParam() == Guard::Clear ? nullptr : &clientTls_; }
    std::unique_ptr<WireClient> client(WireClient::Millis patience = 5000ms,
                                       const char* source = nullptr) const {
        return std::make_unique<WireClient>(endpoint->port(), tls(), patience, source);
    }
    // The header lines a well-behaved client sends besides its request line.
    std::string headers() const {
        std::string out = "Host: 127.0.0.1\r\n";
        if (GetParam() == Guard::TlsAndAuth)
            out += "Authorization: Basic " + base64(std::string(kUser) + ":" + kPassword) + "\r\n";
        return out;
    }
    WireClient::Response ask(const std::string& method, const std::string& target,
                             WireClient::Millis patience = 5000ms) const {
        const auto c = client(patience);
        EXPECT_TRUE(c->connected()) << c->tlsError();
        c->send(method + " " + target + " HTTP/1.1\r\n" + headers() + "\r\n");
        return c->response(method == "HEAD");
    }

    service::PublishedState state;
    std::unique_ptr<HttpEndpoint> endpoint;
    ClientTls clientTls_{authority_ ? authority_->certificate() : std::string(), std::nullopt};

    static std::unique_ptr<TestAuthority> authority_;
    static testing::PemPair serverPair_;
    static std::string hash_;
};

std::unique_ptr<TestAuthority> Endpoint::authority_;
testing::PemPair Endpoint::serverPair_;
std::string Endpoint::hash_;

TEST_P(Endpoint, AnswersOnTheWireAsTheHandlersSay) {
    state.publishMetrics(state.addFrame("studio A"),
                         std::make_shared<const FrameMetrics>("studio A"));
    start();
    const auto once = [this](const std::string& method, const std::string& target) {
        const auto c = client();
        EXPECT_TRUE(c->connected()) << c->tlsError();
        c->send(method + " " + target + " HTTP/1.1\r\n" + headers() + "\r\n");
        auto r = c->response(method == "HEAD");
        // One request a connection: the endpoint closes it after the answer (and after a
        // HEAD's head: nothing of a body follows).
        EXPECT_TRUE(c->closedByPeer()) << method << " " << target;
        return r;
    };
    const auto metrics = once("GET", "/metrics");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.header("Content-Type"), service::kExpositionType);
    EXPECT_EQ(metrics.header(service::kRunHeader), state.identity().run);
    const std::string frame = state.metrics();
    EXPECT_EQ(metrics.body.substr(0, frame.size()), frame);
    // The exposition is written as the client takes it: chunked, its length known only at
    // its end; a HEAD's head is a GET's.
    EXPECT_EQ(metrics.header("Transfer-Encoding"), "chunked");
    EXPECT_NE(metrics.body.find("# TYPE process_start_time_seconds gauge"), std::string::npos);
    const auto head = once("HEAD", "/metrics");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(head.header("Content-Type"), service::kExpositionType);
    EXPECT_TRUE(head.body.empty());
    const auto refused = once("DELETE", "/events");
    EXPECT_EQ(refused.status, 405);
    EXPECT_EQ(refused.header("Allow"), "GET, HEAD");
    EXPECT_EQ(once("GET", "/events?since=abc").status, 400);
    EXPECT_EQ(once("GET", "/nothing").status, 404);
    EXPECT_EQ(once("GET", "/events?since=0&limit=5").status, 200);
}

TEST_P(Endpoint, RubbishAndOversizedRequestsGetAnErrorAndTheEndpointGoesOn) {
    start();
    const std::string host = headers();
    const std::string huge(20000, 'a');
    const std::string justUnder(8000, 'a');
    std::string manyHeaders;
    for (int i = 0; i < 3000; ++i)
        manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    const std::string big(40000, 'b');
    // status 0: dropped at once without an answer, as the library does with a first line
    // that is not a request line at all.
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"not HTTP", "GARBAGE\r\n\r\n", 0},
        {"no Host", "GET /metrics HTTP/1.1\r\n\r\n", 400},
        {"no version", "GET /metrics\r\n" + host + "\r\n", 400},
        {"a header line of 40 kB",
         "GET /metrics HTTP/1.1\r\n" + host + "X-Big: " + big + "\r\n\r\n", 431},
        {"3000 header lines", "GET /metrics HTTP/1.1\r\n" + host + manyHeaders + "\r\n", 431},
        {"a path of 20 kB", "GET /" + huge + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"a path just under 8 KiB", "GET /" + justUnder + " HTTP/1.1\r\n" + host + "\r\n", 404},
        {"a body", "POST /metrics HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 405},
        {"a body announced as huge",
         "GET /metrics HTTP/1.1\r\n" + host + "Content-Length: 100000000000\r\n\r\n", 200},
        {"an unknown method", "BREW /metrics HTTP/1.1\r\n" + host + "\r\n", 405},
        {"binary", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), 0},
    };
    for (const auto& c : cases) {
        const auto wire = client();
        ASSERT_TRUE(wire->connected()) << c.what;
        wire->send(c.request);
        const auto r = wire->response();
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.head;
        EXPECT_TRUE(wire->closedByPeer()) << c.what;
        EXPECT_EQ(ask("GET", "/healthz").status, 503) << "after " << c.what;
    }
}

// What a hostile client does on its connection, for as long as the endpoint lets it (at
// most a few seconds); what it tells is whether, and after how long, the endpoint cut it off.
struct HostileResult {
    bool cut = false;
    Clock::duration after{};
    std::size_t bytesSent = 0;
};

struct Hostile {
    const char* what;
    int count;
    // false: a raw TCP connection, which over TLS is a handshake never made
    bool handshake;
    std::function<void(WireClient&, HostileResult&)> behave;
};

constexpr auto kLongestHostility = 6s;

std::vector<Hostile> hostileClients(const std::string& host) {
    const auto slowly = [host](WireClient& c, HostileResult& r) {
        const std::string start = "GET /metrics HTTP/1.1\r\n" + host + "X-Slow: ";
        if (!c.send(start))
            return;
        r.bytesSent = start.size();
        const auto began = Clock::now();
        while (Clock::now() - began < kLongestHostility) {
            if (!c.send("a"))
                return;
            ++r.bytesSent;
            std::this_thread::sleep_for(50ms);
        }
    };
    const auto endless = [host](WireClient& c, HostileResult& r) {
        if (!c.send("GET /metrics HTTP/1.1\r\n" + host))
            return;
        const std::string line = "X-Again: " + std::string(100, 'b') + "\r\n";
        const auto began = Clock::now();
        while (Clock::now() - began < kLongestHostility) {
            if (!c.send(line))
                return;
            r.bytesSent += line.size();
        }
    };
    const auto idle = [](WireClient&, HostileResult&) {};
    return {
        {"slowloris", 4, true, slowly},
        {"idle", 40, true, idle},
        {"idle before any handshake", 40, false, idle},
        {"endless headers", 4, true, endless},
    };
}

TEST_P(Endpoint, HostileClientsNeitherHoldTheEndpointNorDelayAScrape) {
    start();
    for (const Hostile& kind : hostileClients(headers())) {
        std::vector<HostileResult> results(static_cast<std::size_t>(kind.count));
        std::vector<std::thread> clients;
        std::atomic<int> ready{0};
        for (auto& result : results)
            clients.emplace_back([&, &result = result] {
                WireClient c(endpoint->port(), kind.handshake ? tls() : nullptr, 8000ms);
                ready.fetch_add(1);
                if (!c.connected())
                    return;
                const auto began = Clock::now();
                kind.behave(c, result);
                // What the endpoint does once the client has done its worst: it must have
                // cut the connection, or cut it now.
                result.cut = c.closedByPeer();
                result.after = Clock::now() - began;
            });
        while (ready.load() < kind.count)
            std::this_thread::sleep_for(1ms);

        // A scraper that comes meanwhile is answered at once, every time.
        for (int scrape = 0; scrape < 10; ++scrape) {
            const auto r = ask("GET", "/healthz", 1000ms);
            EXPECT_EQ(r.status, 503) << kind.what << ", scrape " << scrape;
        }
        for (std::thread& t : clients)
            t.join();
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_TRUE(results[i].cut) << kind.what << " " << i << " was not cut off";
            EXPECT_LT(results[i].after, 3s) << kind.what << " " << i << " held its connection";
            // A connection's memory is bounded: what the client pushed before it was cut is
            // what the system's buffers took, not what the endpoint kept.
            EXPECT_LT(results[i].bytesSent, 8U << 20) << kind.what << " " << i;
        }
    }
}

TEST_P(Endpoint, StoppingClosesEveryConnectionAtOnceWhateverTheClientsDo) {
    HttpEndpoint::Limits limits = quick();
    limits.requestDeadline = 60s;
    limits.answerDeadline = 60s;
    start(limits);
    std::vector<std::unique_ptr<WireClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(client(5000ms));
        ASSERT_TRUE(clients.back()->connected());
        clients.back()->send(i % 2 == 0 ? "GET /metrics HTTP/1.1\r\nHo" : "");
    }
    const auto began = Clock::now();
    const std::uint16_t port = endpoint->port();
    endpoint->stop();
    EXPECT_LT(Clock::now() - began, 1s);
    for (auto& c : clients)
        EXPECT_TRUE(c->closedByPeer());
    // The port is free again: nothing of the endpoint is left listening.
    HttpEndpoint again(state, webConfig(), quick());
    EXPECT_FALSE(again.listen({"127.0.0.1", port}));
}

// One address cannot take every connection: beyond its share it is refused at once, while a
// client from another address is served.
TEST_P(Endpoint, OneAddressCannotTakeEveryConnection) {
    HttpEndpoint::Limits limits = quick();
    limits.perAddress = 8;
    limits.requestDeadline = 10s;
    start(limits);
    std::vector<std::unique_ptr<WireClient>> crowd;
    for (int i = 0; i < 8; ++i) {
        crowd.push_back(
            std::make_unique<WireClient>(endpoint->port(), nullptr, 5000ms, "127.0.0.2"));
        ASSERT_TRUE(crowd.back()->connected()) << i;
    }
    // The accepting thread counts a connection once it has taken it from the backlog.
    std::this_thread::sleep_for(200ms);
    WireClient extra(endpoint->port(), nullptr, 2000ms, "127.0.0.2");
    const auto began = Clock::now();
    EXPECT_TRUE(extra.closedByPeer());
    EXPECT_LT(Clock::now() - began, 1s);
    EXPECT_EQ(ask("GET", "/healthz", 1000ms).status, 503);
}

INSTANTIATE_TEST_SUITE_P(Guards, Endpoint,
                         ::testing::Values(Guard::Clear, Guard::Tls, Guard::TlsAndAuth), guardName);

// Credentials on every path but the ones the configuration leaves open; anything short of a
// configured user with its password is 401 with the challenge a client answers.
TEST(EndpointAuth, CredentialsAreAskedOnEveryPathButTheOnesLeftOpen) {
    service::PublishedState state;
    service::WebConfig web;
    web.users[kUser] = service::bcryptHash(kPassword, 4);
    web.openPaths.insert("/healthz");
    HttpEndpoint endpoint(state, web);
    ASSERT_FALSE(endpoint.listen({"127.0.0.1", 0}));
    const std::string good = "Basic " + base64(std::string(kUser) + ":" + kPassword);
    const struct {
        const char* path;
        std::string authorization; // empty: none sent
        int status;
    } cases[] = {
        {"/metrics", "", 401},
        {"/events", "", 401},
        {"/metrics", good, 200},
        {"/events", good, 200},
        {"/metrics", "Basic " + base64(std::string(kUser) + ":wrong"), 401},
        {"/metrics", "Basic " + base64(std::string("grafana:") + kPassword), 401},
        {"/metrics", "Basic " + base64(kUser), 401},
        {"/metrics", "Basic !!!!", 401},
        {"/metrics", "Bearer " + base64(std::string(kUser) + ":" + kPassword), 401},
        {"/healthz", "", 503},
        {"/healthz", "Basic " + base64(std::string(kUser) + ":wrong"), 503},
        {"/nothing", "", 401},
    };
    for (const auto& c : cases) {
        WireClient client(endpoint.port());
        std::string request = std::string("GET ") + c.path + " HTTP/1.1\r\nHost: x\r\n";
        if (!c.authorization.empty())
            request += "Authorization: " + c.authorization + "\r\n";
        client.send(request + "\r\n");
        const auto r = client.response();
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.authorization;
        EXPECT_EQ(r.header("WWW-Authenticate"),
                  c.status == 401 ? "Basic realm=\"tessivar-monitor\"" : "")
            << c.path << " " << c.authorization;
        EXPECT_EQ(r.header(service::kRunHeader), state.identity().run) << c.path;
    }
}

// A client certificate as client_auth_type says: required and from the configured authority,
// or checked only when one is shown.
TEST(EndpointAuth, ClientCertificatesAreCheckedAsTheConfigurationSays) {
    TestAuthority authority("server and clients");
    // An authority of the same name with a key of its own: a client shows its certificate to
    // a server that asks for that name's, and only the signature tells them apart.
    TestAuthority stranger("server and clients");
    const testing::PemPair server = authority.issue("monitor", true);
    const testing::PemPair ours = authority.issue("prometheus", false);
    const testing::PemPair theirs = stranger.issue("prometheus", false);
    const struct {
        service::ClientAuth mode;
        std::optional<testing::PemPair> shown;
        int status; // 0: no answer
    } cases[] = {
        {service::ClientAuth::RequireAndVerify, std::nullopt, 403},
        {service::ClientAuth::RequireAndVerify, ours, 200},
        {service::ClientAuth::RequireAndVerify, theirs, 403},
        {service::ClientAuth::VerifyIfGiven, std::nullopt, 200},
        {service::ClientAuth::VerifyIfGiven, ours, 200},
        {service::ClientAuth::VerifyIfGiven, theirs, 403},
        {service::ClientAuth::None, theirs, 200},
    };
    service::PublishedState state;
    for (const auto& c : cases) {
        service::WebConfig web;
        service::TlsSettings tls;
        tls.certificate = server.certificate;
        tls.key = server.key;
        tls.priorities = "NORMAL";
        tls.clientAuth = c.mode;
        if (c.mode != service::ClientAuth::None)
            tls.clientCa = authority.certificate();
        web.tls = tls;
        HttpEndpoint endpoint(state, web);
        ASSERT_FALSE(endpoint.listen({"127.0.0.1", 0}));
        const ClientTls client{authority.certificate(), c.shown};
        WireClient wire(endpoint.port(), &client);
        const std::string who = !c.shown                                   ? "none"
                                : c.shown->certificate == ours.certificate ? "ours"
                                                                           : "a stranger's";
        ASSERT_TRUE(wire.connected()) << wire.tlsError() << " " << who;
        wire.send("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(wire.response().status, c.status)
            << "mode " << static_cast<int>(c.mode) << ", certificate " << who;
    }
}

TEST(EndpointAddress, AnAddressInUseIsRefusedWithTheReason) {
    service::PublishedState state;
    HttpEndpoint first(state);
    ASSERT_FALSE(first.listen({"127.0.0.1", 0}));
    HttpEndpoint second(state);
    const auto failed = second.listen({"127.0.0.1", first.port()});
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->find("cannot listen on 127.0.0.1:" + std::to_string(first.port())),
              std::string::npos)
        << *failed;
    EXPECT_NE(failed->find("in use"), std::string::npos) << *failed;
}

} // namespace
} // namespace tessivar
