#include "engine/FrameEngine.h"

#include "engine/FrameWorker.h"

#include <QDeadlineTimer>

namespace tessivar::engine {

FrameEngine::FrameEngine(Services services, IFrameView& view)
    : services_(std::move(services)), view_(view) {
    thread_.setObjectName(QStringLiteral("frame engine"));
    prompt_ = std::make_unique<EnginePrompt>(
        [this](const PromptBox& box, EnginePrompt::Answer answer) {
            toView([this, box, answer = std::move(answer)] { view_.askOperator(box, answer); });
        },
        // The answer comes on this thread, from the box or the view that stands in for one.
        [this](std::function<void()> work) {
            toEngine([work = std::move(work)](FrameWorker&) { work(); });
        });
}

FrameEngine::~FrameEngine() {
    shutdown(std::chrono::milliseconds(1000));
}

void FrameEngine::start() {
    if (started_)
        return;
    started_ = true;
    // The mailbox is made here and moved before the thread runs, so the first work posted
    // already finds it on the engine's thread.
    engineBox_ = new Mailbox;
    engineBox_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, engineBox_, &QObject::deleteLater);
    thread_.start();
    toEngine([](FrameWorker&) {});
}

void FrameEngine::toEngine(std::function<void(FrameWorker&)> work) {
    if (!engineBox_ || finished_)
        return;
    engineBox_->post([this, work = std::move(work)] {
        // The engine's objects are made on its thread, by the first work that arrives.
        if (!worker_)
            worker_ = new FrameWorker(
                services_, wake_, abandoned_, *prompt_,
                [this](std::function<void(IFrameView&)> tell) {
                    viewBox_.post([this, tell = std::move(tell)] { tell(view_); });
                },
                // Posted from the engine's own thread, where the mailbox lives.
                [this](std::function<void()> again) {
                    engineBox_->post([this, again = std::move(again)] {
                        if (worker_)
                            again();
                    });
                });
        work(*worker_);
    });
}

void FrameEngine::toView(std::function<void()> work) {
    viewBox_.post(std::move(work));
}

void FrameEngine::connect(const ComSelectFields& fields, std::function<void(bool)> done) {
    toEngine([this, fields, done = std::move(done)](FrameWorker& w) mutable {
        w.connect(fields, [this, done = std::move(done)](bool connected) {
            toView([done, connected] {
                if (done)
                    done(connected);
            });
        });
    });
}

void FrameEngine::reinitialize(std::function<void()> done) {
    toEngine([this, done = std::move(done)](FrameWorker& w) mutable {
        w.reinitialize();
        toView([done = std::move(done)] {
            if (done)
                done();
        });
    });
}

void FrameEngine::setAlertMode(AlertMode mode) {
    toEngine([mode](FrameWorker& w) { w.setAlertMode(mode); });
}

void FrameEngine::setLogging(const LoggingChoice& choice, std::optional<LogFileMark> mark) {
    toEngine([choice, mark](FrameWorker& w) { w.setLogging(choice, mark); });
}

void FrameEngine::setAutomaticPolling(bool automatic) {
    toEngine([automatic](FrameWorker& w) { w.setAutomaticPolling(automatic); });
}

void FrameEngine::pollOnce() {
    toEngine([](FrameWorker& w) { w.tick(); });
}

void FrameEngine::whenIdle(std::function<void()> done) {
    toEngine([this, done = std::move(done)](FrameWorker&) mutable { toView(std::move(done)); });
}

bool FrameEngine::shutdown(std::chrono::milliseconds within) {
    if (!started_)
        return true;
    const QDeadlineTimer deadline(within.count());
    requestShutdown();
    // QThread::wait orders the thread's end before what follows only through Qt's own mutex,
    // which a thread checker does not see; the flag carries the same ordering where it does,
    // so the worker's teardown is seen to come before this object's members go. A thread
    // that ended without tearing the worker down has not ended as it should either.
    if (thread_.wait(deadline))
        return workerGone_.load(std::memory_order_acquire);
    // The engine is stuck where no wake reaches (a connection attempt under way); the
    // caller ends the process, and the thread with it.
    return false;
}

void FrameEngine::requestShutdown() {
    if (!started_ || finished_)
        return;
    finished_ = true;
    // Whatever the engine waits for now ends at once (the link's wait), and no box's answer
    // is handed on any more.
    abandoned_.store(true);
    wake_->fire();
    prompt_->shut();
    viewBox_.shut();
    engineBox_->post([this] {
        if (worker_) {
            worker_->close();
            delete worker_;
            worker_ = nullptr;
        }
        thread_.quit();
        // Work the worker posted behind this one (its next step, from a timer that fired
        // meanwhile) would read this object, which its owner deletes as soon as it sees the
        // flag below.
        engineBox_->shut();
        workerGone_.store(true, std::memory_order_release);
    });
}

bool FrameEngine::hasEnded() const {
    return !started_ ||
           (finished_ && workerGone_.load(std::memory_order_acquire) && thread_.isFinished());
}

} // namespace tessivar::engine
