#pragma once
// One frame watched without windows: a frame engine connected as the console connects,
// polling at the console's tick, its view publishing what it learns. A frame that cannot be
// reached when the monitor starts is tried again after 1, 2, 4 … 30 s, as a lost link is, so
// a monitor started before its frame (or while the frame is serviced) comes up by itself.
// Once connected, the engine's own link supervision takes over.

#include "engine/FrameEngine.h"
#include "link/ComSelect.h"
#include "service/HeadlessView.h"
#include "service/PublishedState.h"

#include <QObject>
#include <QTimer>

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
        // The wait before connection attempt n (1 for the first retry).
        std::function<std::chrono::milliseconds(int attempt)> retryDelay;
    };

    FrameMonitor(Services services, std::string frameName, PublishedState& published);
    ~FrameMonitor() override;

    // Starts the engine and connects; returns at once. connected() is emitted once the frame
    // has been read.
    void start(const ComSelectFields& fields);
    // The program ends: the engine stops (the close sequence goes out on a live link). False
    // when it did not end in time.
    bool shutdown(std::chrono::milliseconds within);

    bool isConnected() const { return connected_; }
    int failedConnects() const { return failedConnects_; }
    engine::FrameEngine& engine() { return *engine_; }
    HeadlessView& view() { return view_; }

    // The console's wait between attempts: 1, 2, 4, 8, 16, then 30 s.
    static std::chrono::milliseconds backoff(int attempt);

signals:
    void connected();

private:
    void attempt();

    Services s_;
    HeadlessView view_;
    std::unique_ptr<engine::FrameEngine> engine_;
    ComSelectFields fields_;
    QTimer retry_;
    int failedConnects_ = 0;
    bool connected_ = false;
    bool ending_ = false;
};

} // namespace tessivar::service
