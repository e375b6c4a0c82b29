#include "service/HeadlessView.h"

#include <QTimer>

namespace tessivar::service {

namespace {

const char* answerWord(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok:
        return "OK";
    case PromptAnswer::Cancel:
        return "Cancel";
    case PromptAnswer::Yes:
        return "Yes";
    case PromptAnswer::No:
        break;
    }
    return "No";
}

LogLevel levelOf(const EventEntry& entry) {
    switch (entry.category) {
    case EventCategory::Card:
    case EventCategory::Link:
        // An offline card or a lost link is what someone has to look at.
        return entry.offline ? LogLevel::Warning : LogLevel::Notice;
    case EventCategory::Alarm:
    case EventCategory::PowerAlarm:
    case EventCategory::FanAlarm:
    case EventCategory::Fault:
        return LogLevel::Warning;
    case EventCategory::Errors:
    case EventCategory::Controller:
    case EventCategory::Frame:
    case EventCategory::Acknowledged:
    case EventCategory::Switch:
        break;
    }
    return LogLevel::Notice;
}

} // namespace

std::string answeredBoxText(const engine::PromptBox& box, int answer) {
    std::string how;
    if (box.isChoice)
        how = "left without choosing \"" + box.first + "\" or \"" + box.second + "\"";
    else if (box.buttons == PromptButtons::Ok)
        how = "acknowledged";
    else
        how = std::string("answered ") + answerWord(static_cast<PromptAnswer>(answer));
    return "Box " + how + " (no operator): " + oneLine(box.message);
}

HeadlessView::HeadlessView(std::string frameName, IClock& clock, PublishedState& published,
                           LogSink sink)
    : frameName_(std::move(frameName)), clock_(clock), published_(published),
      frame_(published.addFrame(frameName_)), log_(std::move(sink)), metrics_(frameName_),
      follower_(clock, *this, {1, false}) {
    follower_.events().subscribe([this](const EventEntry& entry) {
        if (withdrawn_)
            return;
        published_.publishEvent(frame_, wallNow_(), eventCategoryText(entry.category), entry.card,
                                entry.text);
        log(levelOf(entry), (entry.card.empty() ? "" : entry.card + ": ") + entry.text);
    });
    published_.publishLink(frame_, follower_.link());
    publishNow();
}

HeadlessView::~HeadlessView() {
    withdraw();
}

void HeadlessView::withdraw() {
    if (withdrawn_)
        return;
    withdrawn_ = true;
    publishPending_ = false;
    published_.removeFrame(frame_);
}

void HeadlessView::log(LogLevel level, const std::string& text) {
    if (log_)
        log_(level, text);
}

void HeadlessView::publishNow() {
    publishPending_ = false;
    if (!withdrawn_)
        published_.publishMetrics(frame_, metrics_.snapshot());
}

// News arrives in batches (everything one poll step told comes in one handover): the metrics
// are handed over once the batch has been taken in, not once per call.
void HeadlessView::changed() {
    if (publishPending_)
        return;
    publishPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (publishPending_)
            publishNow();
    });
}

void HeadlessView::linkChanged(const LinkStatus& before) {
    const LinkStatus& status = follower_.link();
    const bool newState = status.state != before.state;
    metrics_.link(status);
    published_.publishLink(frame_, status);
    changed();
    // A failed attempt only moves the time of the next; the outage itself is an event.
    if (newState) {
        // A round that spans an outage says nothing of how long polling takes.
        if (status.state == LinkState::Connected)
            roundBegan_ = clock_.monotonicNow();
        else
            roundBegan_.reset();
    }
    if (newState && status.state == LinkState::Connected) {
        log(LogLevel::Info, "link connected");
        lastOutageBox_.clear();
    }
    if (listener_.changed)
        listener_.changed(status);
}

void HeadlessView::linkOpened() {
    log(LogLevel::Info, "link open, reading the frame");
    if (listener_.opened)
        listener_.opened();
}

void HeadlessView::inventoryRead(const clsCardInventory::Image& image, bool anew) {
    metrics_.inventory(image, anew);
    // The poll cycle starts its first round once the frame is read.
    roundBegan_ = clock_.monotonicNow();
    std::size_t cards = 0;
    for (const auto* list :
         {&image.inputs, &image.outputs, &image.matrices, &image.power, &image.outputOptions})
        for (const auto& record : *list)
            if (record)
                ++cards;
    log(LogLevel::Info, "frame read: " + std::to_string(cards) + " card slots");
    changed();
    if (listener_.frameRead)
        listener_.frameRead();
}

void HeadlessView::cardPolled(const clsQuorvelBoard& copy, std::int16_t treeCategory,
                              std::int16_t number) {
    metrics_.card(copy, treeCategory, number);
    changed();
}

void HeadlessView::pollRoundCompleted() {
    const IClock::Millis now = clock_.monotonicNow();
    if (roundBegan_) {
        metrics_.roundCompleted(std::chrono::duration<double>(now - *roundBegan_).count());
        changed();
    }
    roundBegan_ = now;
}

// In the history already, which published it.
void HeadlessView::pollEvent(const PollEvent& event) {
    metrics_.event(event);
    changed();
}

void HeadlessView::keptChanged(engine::FrameFollower::Kept what) {
    switch (what) {
    case engine::FrameFollower::Kept::Controller:
        metrics_.controller(follower_.controllerReading());
        break;
    case engine::FrameFollower::Kept::LinkStats:
        metrics_.linkStats(follower_.linkStats());
        break;
    case engine::FrameFollower::Kept::Faults:
    case engine::FrameFollower::Kept::Watchdog:
        return;
    }
    changed();
}

// The card's offline event is already in the history, told by the poll cycle before the
// alert: the alert adds nothing but the log line.
void HeadlessView::alert(const std::string& card, const std::string& message) {
    log(LogLevel::Warning, "alert: " + (card.empty() ? message : card + ": " + message));
}

void HeadlessView::askOperator(const engine::PromptBox& box, engine::EnginePrompt::Answer answer) {
    const int given = unattendedAnswer(box);
    answer(given);
    const std::string text = answeredBoxText(box, given);
    if (follower_.link().state != LinkState::Connected) {
        if (text == lastOutageBox_)
            return;
        lastOutageBox_ = text;
    }
    if (withdrawn_)
        return;
    published_.publishEvent(frame_, wallNow_(), "Notice", {}, text);
    log(LogLevel::Warning, text);
}

} // namespace tessivar::service
