#pragma once
// Commands sent from the user-interface thread that wait for the frame engine to carry them.
// Only for windows not yet moved to frame calls: the wait holds this thread as the old
// channel did.

#include "engine/FrameEngine.h"
#include "engine/FrameWorker.h"
#include "link/CommandChannel.h"

#include <future>

namespace tessivar::ui {

class BlockingChannel : public ICommandChannel {
public:
    explicit BlockingChannel(engine::FrameEngine& engine) : engine_(engine) {}
    void turnOffVerbose() override {
        engine_.toEngine([](engine::FrameWorker& w) { w.link().turnOffVerbose(); });
    }
    void turnOnVerbose() override {
        engine_.toEngine([](engine::FrameWorker& w) { w.link().turnOnVerbose(); });
    }
    Outcome lastOutcome() const override { return outcome_; }

protected:
    std::string sendCommand(const std::string& command, float& timeout) override {
        auto reply = std::make_shared<std::promise<std::pair<std::string, Outcome>>>();
        auto done = reply->get_future();
        const float given = timeout;
        engine_.toEngine([reply, command, given](engine::FrameWorker& w) {
            float t = given;
            std::string text = w.link().SendDEBUGCmd(command, t);
            reply->set_value({std::move(text), w.link().lastOutcome()});
        });
        if (!(timeout > 0))
            timeout = 5.0F;
        if (done.wait_for(std::chrono::seconds(70)) != std::future_status::ready) {
            outcome_ = Outcome::NotSent;
            return {};
        }
        auto [text, outcome] = done.get();
        outcome_ = outcome;
        return text;
    }

private:
    engine::FrameEngine& engine_;
    Outcome outcome_ = Outcome::NotSent;
};

} // namespace tessivar::ui
