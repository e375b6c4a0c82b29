#include "service/HttpEndpoint.h"

#include "service/Credentials.h"
#include "service/MonitorHttp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gnutls/gnutls.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tessivar::service {

namespace {

using Clock = std::chrono::steady_clock;

// A request target longer than this is refused with 414, as a request line over 8 KiB.
constexpr std::size_t kLongestTarget = 8 * 1024;
constexpr const char* kRealm = "tessivar-monitor";

// Every connection's deadline, kept by a thread of its own: the library's own timeout counts
// from a connection's last byte, so a client that sends one byte a second would never meet
// it. A connection past its deadline has its socket shut down; the library then sees the
// connection end as if the client had gone, and closes it on its own thread.
class Deadlines {
public:
    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void opened(const void* connection, int fd, Clock::time_point due) {
        {
            std::lock_guard lock(mutex_);
            entries_[connection] = Entry{fd, due};
        }
        wake_.notify_all();
    }
    void answering(const void* connection, Clock::time_point due) {
        {
            std::lock_guard lock(mutex_);
            const auto entry = entries_.find(connection);
            if (entry == entries_.end())
                return;
            entry->second.due = due;
        }
        wake_.notify_all();
    }
    // The library tells this before it closes the socket, so a socket number the system
    // hands to a new connection is never shut down for an old one.
    void closed(const void* connection) {
        std::lock_guard lock(mutex_);
        entries_.erase(connection);
    }
    void targetTooLong(const void* connection) {
        std::lock_guard lock(mutex_);
        if (const auto entry = entries_.find(connection); entry != entries_.end())
            entry->second.targetTooLong = true;
    }
    bool isTargetTooLong(const void* connection) const {
        std::lock_guard lock(mutex_);
        const auto entry = entries_.find(connection);
        return entry != entries_.end() && entry->second.targetTooLong;
    }

private:
    struct Entry {
        int fd = -1;
        Clock::time_point due;
        bool cut = false;
        bool targetTooLong = false;
    };

    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            for (auto& [connection, entry] : entries_) {
                if (entry.cut)
                    continue;
                if (entry.due <= now) {
                    ::shutdown(entry.fd, SHUT_RDWR);
                    entry.cut = true;
                } else {
                    next = std::min(next, entry.due);
                }
            }
            if (next == Clock::time_point::max())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, next);
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::unordered_map<const void*, Entry> entries_;
    bool stopping_ = false;
    std::thread thread_;
};

// The listening socket, made here rather than by the library: it would also share the port
// with any other process that asks (SO_REUSEPORT), and two monitors given the same port by
// mistake would then split the scrapes between their frames. Only a quick restart's leftover
// connections may share it.
struct Listener {
    int fd = -1;
    std::uint16_t port = 0;
    std::string error;
};

Listener openListener(const ListenAddress& address, int backlog) {
    Listener out;
    const bool v6 = address.host.find(':') != std::string::npos;
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(address.port);
        if (inet_pton(AF_INET6, address.host.c_str(), &a->sin6_addr) != 1)
            return {-1, 0, "\"" + address.host + "\" is no IPv6 address"};
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_port = htons(address.port);
        if (inet_pton(AF_INET, address.host.c_str(), &a->sin_addr) != 1)
            return {-1, 0, "\"" + address.host + "\" is no IPv4 address"};
        length = sizeof *a;
    }
    const auto failed = [&](int fd) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return Listener{-1, 0,
                        "cannot listen on " + address.host + ":" + std::to_string(address.port) +
                            ": " + std::strerror(error)};
    };
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failed(fd);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (v6)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        ::listen(fd, backlog) != 0)
        return failed(fd);
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0)
        return failed(fd);
    out.fd = fd;
    out.port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                        : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return out;
}

// A body that is written as the client takes it, its start first: the library asks for the
// next piece whenever the connection can take more.
struct StreamedBody {
    std::string start;
    std::size_t at = 0;
    std::shared_ptr<BodySource> source;

    static ssize_t read(void* cls, std::uint64_t, char* out, std::size_t max) {
        auto* self = static_cast<StreamedBody*>(cls);
        std::size_t given = std::min(max, self->start.size() - self->at);
        std::memcpy(out, self->start.data() + self->at, given);
        self->at += given;
        given += self->source->read(out + given, max - given);
        return given == 0 ? MHD_CONTENT_READER_END_OF_STREAM : static_cast<ssize_t>(given);
    }
    static void free(void* cls) { delete static_cast<StreamedBody*>(cls); }
};

// What a connection is given of a streamed body at a time.
constexpr std::size_t kStreamBlock = 32 * 1024;

MHD_Response* makeResponse(HttpResponse& answer) {
    if (answer.source) {
        auto* body = new StreamedBody{std::move(answer.body), 0, std::move(answer.source)};
        MHD_Response* response = MHD_create_response_from_callback(
            MHD_SIZE_UNKNOWN, kStreamBlock, &StreamedBody::read, body, &StreamedBody::free);
        if (response == nullptr)
            delete body;
        return response;
    }
    // The body is handed over, not copied.
    auto* body = new std::string(std::move(answer.body));
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), [](void* held) { delete static_cast<std::string*>(held); },
        body);
    if (response == nullptr)
        delete body;
    return response;
}

MHD_Result queue(MHD_Connection* connection, HttpResponse answer, bool challenge) {
    MHD_Response* response = makeResponse(answer);
    if (response == nullptr)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    // One request a connection: nothing waits between scrapes, and a connection's deadline
    // is its one request's.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued =
        challenge ? MHD_queue_basic_auth_fail_response(connection, kRealm, response)
                  : MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    MHD_destroy_response(response);
    return queued;
}

// An answer the endpoint gives before the request reaches the handlers; it names the run as
// theirs do.
HttpResponse plainAnswer(int status, const std::string& text, const PublishedState& state) {
    HttpResponse r;
    r.status = status;
    r.body = text + "\n";
    r.headers.emplace_back(kRunHeader, state.identity().run);
    return r;
}

MHD_Result collectArgument(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* query = static_cast<std::multimap<std::string, std::string>*>(cls);
    query->emplace(key != nullptr ? key : "", value != nullptr ? value : "");
    return MHD_YES;
}

} // namespace

struct HttpEndpoint::Server {
    Server(const PublishedState& s, const WebConfig& w, Limits l) : state(s), web(w), limits(l) {}

    const PublishedState& state;
    const WebConfig& web;
    Limits limits;
    std::unique_ptr<BasicAuthCheck> auth;
    Deadlines deadlines;
    MHD_Daemon* daemon = nullptr;

    static void connectionEvent(void* cls, MHD_Connection* connection, void**,
                                MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Server*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (info == nullptr)
                return;
            // A TLS handshake is a few small writes each way: held back for an
            // acknowledgement that is itself held back, each costs 40 ms.
            const int yes = 1;
            ::setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            self->deadlines.opened(connection, info->connect_fd,
                                   Clock::now() + self->limits.requestDeadline);
        } else {
            self->deadlines.closed(connection);
        }
    }

    // Told the request target as soon as the request line is in, before its headers.
    static void* requestLine(void* cls, const char* target, MHD_Connection* connection) {
        auto* self = static_cast<Server*>(cls);
        if (target != nullptr && std::strlen(target) > kLongestTarget)
            self->deadlines.targetTooLong(connection);
        return nullptr;
    }

    // A client certificate as client_auth_type asks; the reason it is refused, if it is.
    std::optional<std::string> refusedCertificate(MHD_Connection* connection) const {
        if (!web.tls || web.tls->clientAuth == ClientAuth::None)
            return std::nullopt;
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
        auto* session =
            info != nullptr ? static_cast<gnutls_session_t>(info->tls_session) : nullptr;
        if (session == nullptr)
            return "no TLS session";
        unsigned count = 0;
        if (gnutls_certificate_get_peers(session, &count) == nullptr || count == 0) {
            if (web.tls->clientAuth == ClientAuth::RequireAndVerify)
                return "a client certificate is required";
            return std::nullopt;
        }
        unsigned status = 0;
        if (gnutls_certificate_verify_peers2(session, &status) < 0 || status != 0)
            return "the client certificate is not one the configured authority signed, or "
                   "it is not valid now";
        return std::nullopt;
    }

    bool credentialsGood(MHD_Connection* connection) {
        char* password = nullptr;
        char* user = MHD_basic_auth_get_username_password(connection, &password);
        const bool good = user != nullptr && password != nullptr && auth->allows(user, password);
        if (password != nullptr) {
            std::memset(password, 0, std::strlen(password));
            MHD_free(password);
        }
        if (user != nullptr)
            MHD_free(user);
        return good;
    }

    static MHD_Result request(void* cls, MHD_Connection* connection, const char* url,
                              const char* method, const char*, const char*, std::size_t*, void**) {
        auto* self = static_cast<Server*>(cls);
        // The request's head is in: from here the answer has its own deadline. A body is
        // never read; the library closes the connection after the answer instead.
        self->deadlines.answering(connection, Clock::now() + self->limits.answerDeadline);
        if (self->deadlines.isTargetTooLong(connection))
            return queue(connection,
                         plainAnswer(414, "the request line is over 8 KiB", self->state), false);
        if (const auto refused = self->refusedCertificate(connection))
            return queue(connection, plainAnswer(403, *refused, self->state), false);
        const std::string path = url != nullptr ? url : "";
        if (self->web.asksCredentials(path) && !self->credentialsGood(connection))
            return queue(connection,
                         plainAnswer(401,
                                     "credentials are needed: basic auth with a user of the "
                                     "monitor's web configuration",
                                     self->state),
                         true);
        HttpRequest in{method != nullptr ? method : "", path, {}};
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collectArgument, &in.query);
        return queue(connection, answerRequest(in, self->state), false);
    }
};

HttpEndpoint::HttpEndpoint(const PublishedState& state) : HttpEndpoint(state, {}, Limits{}) {}

HttpEndpoint::HttpEndpoint(const PublishedState& state, WebConfig web)
    : HttpEndpoint(state, std::move(web), Limits{}) {}

HttpEndpoint::HttpEndpoint(const PublishedState& state, WebConfig web, Limits limits)
    : state_(state), web_(std::move(web)), limits_(limits) {}

HttpEndpoint::~HttpEndpoint() {
    stop();
}

std::optional<std::string> HttpEndpoint::listen(const ListenAddress& address) {
    if (server_)
        return "the endpoint is already listening";
    const Listener listener = openListener(address, limits_.backlog);
    if (listener.fd < 0)
        return listener.error;

    auto server = std::make_unique<Server>(state_, web_, limits_);
    if (!web_.users.empty())
        server->auth = std::make_unique<BasicAuthCheck>(web_.users);
    server->deadlines.start();

    // The library's own timeout is the backstop of the deadlines: whole seconds of silence.
    const auto silence = std::chrono::ceil<std::chrono::seconds>(
        std::max(limits_.requestDeadline, limits_.answerDeadline));
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_LISTEN_SOCKET, listener.fd, nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, std::max(1U, limits_.threads), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, limits_.connections, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.perAddress, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(silence.count()), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(limits_.connectionMemory),
         nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Server::connectionEvent),
         server.get()},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Server::requestLine),
         server.get()},
        // HTTP/1.1 without a Host header, or with blanks in a header's name, is refused.
        {MHD_OPTION_STRICT_FOR_CLIENT, 1, nullptr},
    };
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC;
    if (address.host.find(':') != std::string::npos)
        flags |= MHD_USE_IPv6;
    if (web_.tls) {
        flags |= MHD_USE_TLS;
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, web_.tls->certificate.data()});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, web_.tls->key.data()});
        options.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, web_.tls->priorities.data()});
        if (!web_.tls->clientCa.empty())
            options.push_back({MHD_OPTION_HTTPS_MEM_TRUST, 0, web_.tls->clientCa.data()});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});

    server->daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Server::request, server.get(),
                                      MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
    if (server->daemon == nullptr) {
        ::close(listener.fd);
        server->deadlines.stop();
        return "the HTTP server did not start on " + address.host + ":" +
               std::to_string(listener.port) + (web_.tls ? " (TLS)" : "");
    }
    port_ = listener.port;
    server_ = std::move(server);
    return std::nullopt;
}

void HttpEndpoint::stop() {
    if (!server_)
        return;
    // The library closes every connection and the listening socket, and tells each closing
    // before the deadlines' thread goes.
    MHD_stop_daemon(server_->daemon);
    server_->deadlines.stop();
    server_.reset();
}

} // namespace tessivar::service
