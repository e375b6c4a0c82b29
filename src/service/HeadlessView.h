#pragma once
// The frame engine's view in a program without windows. What the engine tells becomes the
// frame's metrics, the event history and one-line log records; the published state the HTTP
// threads read is brought up to date once per batch of news, on this thread.
//
// Nobody is there to answer a box: each is answered at once with the choice that changes
// nothing (OK, No, Cancel; no choice of two), and what it said and how it was answered is
// an event. A controller that is not active is therefore never made active by the monitor.

#include "engine/FrameFollower.h"
#include "monitor/FrameMetrics.h"
#include "monitor/clsEventRecorder.h"
#include "service/LogRecord.h"
#include "service/PublishedState.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

namespace tessivar::service {

class HeadlessView : public QObject, private engine::FrameFollower::Listener {
    Q_OBJECT
public:
    // The frame is added to the published state under its name until the view withdraws it
    // or goes.
    HeadlessView(std::string frameName, IClock& clock, PublishedState& published, LogSink sink);
    ~HeadlessView() override;

    // The frame's series and state leave the published state at once; what the engine still
    // tells afterwards (its ending) is not published.
    void withdraw();
    const std::string& frameName() const { return frameName_; }

    // What the frame's engine tells.
    engine::IFrameView& frameView() { return follower_; }
    const LinkStatus& link() const { return follower_.link(); }
    // Why the last connection attempt failed, in its box's words; empty once connected.
    const std::string& lastConnectFailure() const { return follower_.lastConnectFailure(); }

    // Who else hears of the link: the monitor, for the service manager; and of each
    // inventory once it has been taken in.
    struct LinkListener {
        std::function<void()> opened;
        std::function<void(const LinkStatus&)> changed;
        std::function<void()> frameRead;
    };
    void setLinkListener(LinkListener listener) { listener_ = std::move(listener); }
    // The clock the events are stamped with (the system's unless set).
    void setWallClock(std::function<WallTime()> now) { wallNow_ = std::move(now); }
    // Brings the published metrics up to date now (it is otherwise done once the news that
    // arrived together has been taken in).
    void publishNow();

private:
    // FrameFollower::Listener
    void linkChanged(const LinkStatus& before) override;
    void linkOpened() override;
    void inventoryRead(const clsCardInventory::Image& image, bool anew) override;
    void cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                    std::int16_t number) override;
    void pollRoundCompleted() override;
    void pollEvent(const PollEvent& event) override;
    void keptChanged(engine::FrameFollower::Kept what) override;
    void alert(const std::string& card, const std::string& message) override;
    void askOperator(const engine::PromptBox& box, engine::EnginePrompt::Answer answer) override;

    void changed();
    void log(LogLevel level, const std::string& text);

    std::string frameName_;
    IClock& clock_;
    PublishedState& published_;
    PublishedState::FrameId frame_;
    bool withdrawn_ = false;
    LogSink log_;
    FrameMetrics metrics_;
    // The follower's history words and numbers the poll cycle's events as the console's
    // does; the history the endpoint serves is the published one, so it keeps only the
    // newest entry. No mirror: the metrics are taken from what the engine tells.
    engine::FrameFollower follower_;
    bool publishPending_ = false;
    LinkListener listener_;
    std::function<WallTime()> wallNow_ = [] { return std::chrono::system_clock::now(); };
    // When the round under way began; nothing while the link is down.
    std::optional<IClock::Millis> roundBegan_;
    // The last box of the attempts since the frame was last reached: the same refusal at
    // every attempt of an outage is one event, not one an attempt.
    std::string lastOutageBox_;
};

// What the event history says of a box answered without an operator.
std::string answeredBoxText(const engine::PromptBox& box, int answer);
// The answer that changes nothing: a PromptAnswer as a number, or -1 for a choice of two.
inline int unattendedAnswer(const engine::PromptBox& box) {
    return engine::safeAnswer(box);
}

} // namespace tessivar::service
