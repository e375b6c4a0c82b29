#pragma once
// One frame watched without windows: a frame engine connected as the console connects,
// polling at the console's tick, its view publishing what it learns. A frame that cannot be
// reached when the monitor starts is tried again after 1, 2, 4 … 30 s, as a lost link is, so
// a monitor started before its frame (or while the frame is serviced) comes up by itself; a
// frame that refuses the access code is tried less and less often, up to every 5 minutes,
// since only someone correcting the code can change its answer. Once connected, the engine's
// own link supervision takes over.
//
// It tells the service manager what it does (the notification protocol's texts): READY once
// the frame is reached or being tried again, the link's state as STATUS, RELOADING while a
// reload reads the frame again, STOPPING when it ends. Its keep-alives are answered by the
// engine's own thread, so a hung engine stops them and the service manager restarts the
// monitor.

#include "engine/FrameEngine.h"
#include "link/ComSelect.h"
#include "service/HeadlessView.h"
#include "service/PublishedState.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tessivar::service {

class FrameMonitor : public QObject {
    Q_OBJECT
public:
    struct Services {
        engine::FrameEngine::Services engine;
        LogSink log;
        // The wait before connection attempt n (1 for the first retry); refused: the frame
        // refused the access code.
        std::function<std::chrono::milliseconds(int attempt, bool refused)> retryDelay;
        // A notification for the service manager ("READY=1"); empty: none is listening.
        std::function<void(const std::string&)> notify;
    };

    FrameMonitor(Services services, std::string frameName, PublishedState& published);
    ~FrameMonitor() override;

    // Starts the engine and connects; returns at once. connected() is emitted once the frame
    // has been read.
    void start(const ComSelectFields& fields);
    // The program ends: the engine stops (the close sequence goes out on a live link). False
    // when it did not end in time.
    bool shutdown(std::chrono::milliseconds within);
    // The program stops watching this frame while others go on: the engine is asked to end
    // (the close sequence on a live link) without waiting for it; hasEnded() says when the
    // monitor may go.
    void retire();
    bool hasEnded() const { return engine_->hasEnded(); }
    // SIGHUP, systemctl reload: the frame's inventory read again; a frame not reached yet is
    // tried at once. done (on this thread) once that is under way or done, as READY says.
    void reload(std::function<void()> done = {});
    // Every period, a keep-alive job for the engine's thread, which calls alive there. One
    // waits at a time: an engine that does not come back gets no more.
    void keepEngineAlive(std::chrono::milliseconds period, std::function<void()> alive);
    // One keep-alive job for the engine's thread, unless one is still waiting there (or the
    // engine is not running); alive is called there.
    void postKeepAlive(std::function<void()> alive);
    // A keep-alive job posted has not come back yet.
    bool keepAliveWaiting() const { return keepAliveWaiting_->load(); }

    bool isConnected() const { return connected_; }
    int failedConnects() const { return failedConnects_; }
    engine::FrameEngine& engine() { return *engine_; }
    HeadlessView& view() { return view_; }
    const HeadlessView& view() const { return view_; }

    // The console's wait between attempts: 1, 2, 4, 8, 16, then 30 s; for a refused access
    // code on from there 60, 120, 240 and then 300 s.
    static std::chrono::milliseconds backoff(int attempt, bool refused);

signals:
    void connected();
    // An inventory of the frame has been taken in (the first, a reload's, one after an
    // outage).
    void frameRead();

private:
    void attempt();
    void notify(const std::string& text);
    void tellReady();
    void tellLink(const LinkStatus& status);

    Services s_;
    HeadlessView view_;
    std::unique_ptr<engine::FrameEngine> engine_;
    ComSelectFields fields_;
    QTimer retry_;
    QTimer keepAlive_;
    std::shared_ptr<std::atomic<bool>> keepAliveWaiting_ =
        std::make_shared<std::atomic<bool>>(false);
    int failedConnects_ = 0;
    bool connected_ = false;
    bool attempting_ = false;
    bool readyTold_ = false;
    bool ending_ = false;
};

} // namespace tessivar::service
