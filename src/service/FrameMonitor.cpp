/*
 * Runs one frame's engine and reports on it. start arms the engine and calls attempt; each failed
 * connect is counted, retryDelay gives the wait, and the single-shot retry timer calls attempt
 * again until a connect succeeds. The view's link listener and the connect callback feed tellReady
 * and tellLink, which turn state into texts for the service manager. ending_, set by retire or
 * shutdown, silences those texts and stops further attempts. Keep-alive jobs run on the engine's
 * thread and share an atomic flag with this object, so at most one waits at a time.
 */
#include "service/FrameMonitor.h"

#include "link/LinkSupervisor.h"
#include "link/frmDebug.h"
#include "monitor/clsEventRecorder.h"

#include <algorithm>

namespace tessivar::service {

// Attempts within the table take its step, clamped at both ends. A refused code past the table
// doubles the last step once per extra attempt, at most four times, and never goes above 300 s.
// With a last step of 30 s, refused attempt last+2 gives 30 << 2 = 120 s, and last+9 gives 30 << 4
// = 480, cut to 300.
std::chrono::milliseconds FrameMonitor::backoff(int attempt, bool refused) {
    const auto& steps = LinkSupervisor::kBackoffSeconds;
    const int last = static_cast<int>(steps.size());
    if (refused && attempt > last) {
        const int doublings = std::min(attempt - last, 4);
        return std::min(std::chrono::seconds(steps.back() << doublings), std::chrono::seconds(300));
    }
    const auto index = static_cast<std::size_t>(std::clamp(attempt - 1, 0, last - 1));
    return std::chrono::seconds(steps[index]);
}

// view_ is built from s_.engine.clock, so s_ must come before it in the class; engine_ is made in
// the body because it needs the finished view's frameView.
FrameMonitor::FrameMonitor(Services services, std::string frameName, PublishedState& published)
    : s_(std::move(services)), view_(std::move(frameName), s_.engine.clock, published, s_.log) {
    if (!s_.retryDelay)
        s_.retryDelay = &FrameMonitor::backoff;
    engine_ = std::make_unique<engine::FrameEngine>(s_.engine, view_.frameView());
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &FrameMonitor::attempt);
    // The frame answering its link is reached: from there the inventory may take a while,
    // and the endpoint already says what is known.
    view_.setLinkListener({[this] { tellReady(); },
                           [this](const LinkStatus& status) { tellLink(status); },
                           [this] { emit frameRead(); }});
}

FrameMonitor::~FrameMonitor() {
    shutdown(std::chrono::milliseconds(1000));
}

void FrameMonitor::start(const ComSelectFields& fields) {
    fields_ = fields;
    engine_->start();
    // Offline cards are told without a box: nothing would answer it, and the poll cycle
    // would wait for the answer.
    engine_->setAlertMode(AlertMode::Notify);
    attempt();
}

void FrameMonitor::notify(const std::string& text) {
    if (s_.notify)
        s_.notify(text);
}

void FrameMonitor::tellReady() {
    if (readyTold_ || ending_)
        return;
    readyTold_ = true;
    notify("READY=1");
}

void FrameMonitor::tellLink(const LinkStatus& status) {
    if (ending_)
        return;
    std::string text = std::string("link ") + linkStateText(status.state);
    if (!status.reason.empty())
        text += ": " + oneLine(status.reason);
    notify("STATUS=" + text);
}

void FrameMonitor::attempt() {
    // attempting_ keeps a reload's attempt from starting a second connect while one is under way,
    // and connected_ stops retries once a connect has succeeded.
    if (ending_ || connected_ || attempting_)
        return;
    attempting_ = true;
    notify("STATUS=connecting to the frame");
    engine_->connect(fields_, [this](bool ok) {
        attempting_ = false;
        if (ending_)
            return;
        if (ok) {
            connected_ = true;
            failedConnects_ = 0;
            tellReady();
            emit connected();
            return;
        }
        ++failedConnects_;
        const bool refused =
            view_.lastConnectFailure().find(kMsgAccessCodeRefused) != std::string::npos;
        const auto wait = s_.retryDelay(failedConnects_, refused);
        // Rounded up to whole seconds: a wait of 1500 ms is told as 2 s, and one of 1 ms as 1 s.
        const std::string seconds = std::to_string((wait.count() + 999) / 1000);
        if (s_.log)
            s_.log(LogLevel::Warning, std::string(refused ? "the frame refused the access code"
                                                          : "could not connect to the frame") +
                                          "; trying again in " + seconds + " s");
        // The attempt number told is the one the retry will make: after the first failure it says
        // attempt 2.
        notify("STATUS=" +
               std::string(refused ? "the frame refuses the access code" : "frame not reached") +
               "; trying again in " + seconds + " s (attempt " +
               std::to_string(failedConnects_ + 1) + ")");
        // READY goes out on a failure too, so the service manager is not held waiting while the
        // frame cannot be reached; tellReady tells it only once.
        tellReady();
        retry_.start(wait);
    });
}

void FrameMonitor::reload(std::function<void()> done) {
    if (ending_)
        return;
    notify("RELOADING=1");
    // A frame not connected has no cards to read. It is tried at once, and done is called straight
    // away without waiting for that attempt.
    if (!connected_) {
        if (s_.log)
            s_.log(LogLevel::Info, "reload: trying the frame now");
        retry_.stop();
        attempt();
        notify("READY=1");
        if (done)
            done();
        return;
    }
    if (s_.log)
        s_.log(LogLevel::Info, "reload: reading the frame's cards again");
    engine_->reinitialize([this, done = std::move(done)] {
        if (ending_)
            return;
        if (s_.log)
            s_.log(LogLevel::Info, "reload done");
        notify("READY=1");
        if (done)
            done();
    });
}

void FrameMonitor::keepEngineAlive(std::chrono::milliseconds period, std::function<void()> alive) {
    keepAlive_.stop();
    // Removing the timer's earlier connections makes a second call replace the alive callback
    // instead of adding another.
    keepAlive_.disconnect();
    connect(&keepAlive_, &QTimer::timeout, this,
            [this, alive = std::move(alive)] { postKeepAlive(alive); });
    keepAlive_.start(period);
}

void FrameMonitor::postKeepAlive(std::function<void()> alive) {
    // A job the engine would not take (not started, or ended) would wait for ever.
    if (ending_ || !engine_->isRunning() || keepAliveWaiting_->exchange(true))
        return;
    engine_->toEngine(
        [waiting = keepAliveWaiting_, alive = std::move(alive)](engine::FrameWorker&) {
            if (alive)
                alive();
            waiting->store(false);
        });
}

void FrameMonitor::retire() {
    if (ending_)
        return;
    // Unlike shutdown, retire tells no STOPPING, withdraws the view, and asks the engine to end
    // with a zero wait.
    ending_ = true;
    retry_.stop();
    keepAlive_.stop();
    view_.withdraw();
    engine_->shutdown(std::chrono::milliseconds(0));
}

bool FrameMonitor::shutdown(std::chrono::milliseconds within) {
    if (!ending_)
        notify("STOPPING=1");
    ending_ = true;
    retry_.stop();
    keepAlive_.stop();
    return engine_->shutdown(within);
}

} // namespace tessivar::service
