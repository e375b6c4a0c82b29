#include "service/HttpEndpoint.h"

#include "service/MonitorHttp.h"

#include <httplib.h>

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace tessivar::service {

// The connections accepted and not yet answered, shared by the library's task queue and the
// endpoint, which must wake the accepting thread when it stops.
struct HttpEndpoint::Pool {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable room;
    std::deque<std::function<void()>> jobs;
    std::size_t waiting = 0;
    bool stopping = false;
    // The endpoint stops: the accepting thread no longer waits for room.
    bool released = false;

    void release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        room.notify_all();
    }
};

namespace {

// The library's default queue grows without bound and starts a thread per core; this one has
// a fixed number of workers and a bounded wait, and holds the accepting thread when it is full,
// so what waits beyond that waits in the system's listen backlog, not in this process.
class BoundedQueue : public httplib::TaskQueue {
public:
    BoundedQueue(std::shared_ptr<HttpEndpoint::Pool> pool, std::size_t workers)
        : pool_(std::move(pool)) {
        for (std::size_t i = 0; i < workers; ++i)
            threads_.emplace_back([this] { run(); });
    }
    ~BoundedQueue() override = default;

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(pool_->mutex);
        pool_->room.wait(lock,
                         [this] { return pool_->jobs.size() < pool_->waiting || pool_->released; });
        pool_->jobs.push_back(std::move(fn));
        pool_->work.notify_one();
    }

    // Once the listening socket is closed a job only closes its connection, so what is queued
    // is run out before the workers end.
    void shutdown() override {
        {
            std::lock_guard lock(pool_->mutex);
            pool_->stopping = true;
        }
        pool_->work.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(pool_->mutex);
                pool_->work.wait(lock, [this] { return !pool_->jobs.empty() || pool_->stopping; });
                if (pool_->jobs.empty())
                    return;
                job = std::move(pool_->jobs.front());
                pool_->jobs.pop_front();
            }
            pool_->room.notify_one();
            job();
        }
    }

    std::shared_ptr<HttpEndpoint::Pool> pool_;
    std::vector<std::thread> threads_;
};

} // namespace

HttpEndpoint::HttpEndpoint(const PublishedState& state) : HttpEndpoint(state, Limits{}) {}

HttpEndpoint::HttpEndpoint(const PublishedState& state, Limits limits)
    : state_(state), limits_(limits), pool_(std::make_shared<Pool>()) {
    pool_->waiting = limits_.waiting;
}

HttpEndpoint::~HttpEndpoint() {
    stop();
}

std::optional<std::string> HttpEndpoint::listen(const ListenAddress& address) {
    if (server_)
        return "the endpoint is already listening";
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [pool = pool_, workers = limits_.workers] {
        return new BoundedQueue(pool, workers);
    };
    server->set_read_timeout(limits_.readTimeout);
    server->set_write_timeout(limits_.writeTimeout);
    server->set_keep_alive_timeout(limits_.keepAlive.count());
    server->set_keep_alive_max_count(limits_.requestsPerConnection);
    // Nothing here takes a body.
    server->set_payload_max_length(0);
    // Every request is answered here, before the library's routing: one place decides every
    // path and method, and no request reaches a handler that could read a body.
    server->set_pre_routing_handler([this](const httplib::Request& in, httplib::Response& out) {
        HttpRequest request{in.method, in.path, {in.params.begin(), in.params.end()}};
        const HttpResponse answer = answerRequest(request, state_);
        out.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            out.set_header(name, value);
        out.set_content(answer.body, answer.contentType);
        return httplib::Server::HandlerResponse::Handled;
    });
    server->set_exception_handler(
        [](const httplib::Request&, httplib::Response& out, std::exception_ptr) {
            out.status = 500;
            out.set_content("the endpoint failed to answer\n", "text/plain; charset=utf-8");
        });
    if (address.host.find(':') != std::string::npos)
        server->set_address_family(AF_INET6);
    // The library's own options also share the port with any other process that asks
    // (SO_REUSEPORT): two monitors given the same port by mistake would then split the scrapes
    // between their frames. Only a quick restart's leftover connections may share it.
    server->set_socket_options([](int sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    errno = 0;
    int port = address.port;
    if (port == 0)
        port = server->bind_to_any_port(address.host);
    else if (!server->bind_to_port(address.host, port))
        port = -1;
    if (port < 0) {
        const std::string why = errno != 0 ? std::strerror(errno) : "the address is not usable";
        return "cannot listen on " + address.host + ":" + std::to_string(address.port) + ": " + why;
    }
    port_ = static_cast<std::uint16_t>(port);
    server_ = std::move(server);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([server = server_.get(), ended] {
        server->listen_after_bind();
        ended->store(true);
    });
    // The library's stop() only acts on a server that runs: until it does, a stop would be
    // lost and the thread never end.
    while (!server_->is_running() && !ended->load())
        std::this_thread::yield();
    return std::nullopt;
}

void HttpEndpoint::stop() {
    if (!server_)
        return;
    server_->stop();
    pool_->release();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
}

} // namespace tessivar::service
