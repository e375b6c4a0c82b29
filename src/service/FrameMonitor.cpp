#include "service/FrameMonitor.h"

#include "link/LinkSupervisor.h"

#include <algorithm>

namespace tessivar::service {

std::chrono::milliseconds FrameMonitor::backoff(int attempt) {
    const auto& steps = LinkSupervisor::kBackoffSeconds;
    const auto index =
        static_cast<std::size_t>(std::clamp(attempt - 1, 0, static_cast<int>(steps.size()) - 1));
    return std::chrono::seconds(steps[index]);
}

FrameMonitor::FrameMonitor(Services services, std::string frameName, PublishedState& published)
    : s_(std::move(services)), view_(std::move(frameName), s_.engine.clock, published, s_.log) {
    if (!s_.retryDelay)
        s_.retryDelay = &FrameMonitor::backoff;
    engine_ = std::make_unique<engine::FrameEngine>(s_.engine, view_);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &FrameMonitor::attempt);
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

void FrameMonitor::attempt() {
    if (ending_ || connected_)
        return;
    engine_->connect(fields_, [this](bool ok) {
        if (ending_)
            return;
        if (ok) {
            connected_ = true;
            failedConnects_ = 0;
            emit connected();
            return;
        }
        ++failedConnects_;
        const auto wait = s_.retryDelay(failedConnects_);
        if (s_.log)
            s_.log(LogLevel::Warning, "could not connect to the frame; trying again in " +
                                          std::to_string((wait.count() + 999) / 1000) + " s");
        retry_.start(wait);
    });
}

bool FrameMonitor::shutdown(std::chrono::milliseconds within) {
    ending_ = true;
    retry_.stop();
    return engine_->shutdown(within);
}

} // namespace tessivar::service
