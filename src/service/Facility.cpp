#include "service/Facility.h"

#include "service/MonitorOptions.h"

#include <algorithm>
#include <map>
#include <thread>

namespace tessivar::service {

namespace {

// A frame's state as the summary counts it.
std::string stateWord(const FrameMonitor& monitor) {
    switch (monitor.view().link().state) {
    case LinkState::Connected:
        return "connected";
    case LinkState::Lost:
        return "lost";
    case LinkState::Closed:
        return "closed";
    case LinkState::Opening:
        break;
    }
    return monitor.failedConnects() > 0 ? "not reached" : "connecting";
}

} // namespace

Facility::Facility(Services services, PublishedState& published)
    : s_(std::move(services)), published_(published) {
    if (!s_.files)
        s_.files = [](const FrameDefinition&) {
            return std::make_unique<StdFileSystem>(std::string("."));
        };
    sweep_.setInterval(std::chrono::milliseconds(50));
    afterInventories_.setSingleShot(true);
    afterInventories_.setInterval(std::chrono::seconds(1));
    connect(&afterInventories_, &QTimer::timeout, this, [this] {
        if (s_.afterInventories)
            s_.afterInventories();
    });
    connect(&sweep_, &QTimer::timeout, this, &Facility::sweep);
    connect(&keepAlive_, &QTimer::timeout, this, [this] {
        // Every frame's engine has answered the job of the last period: each is alive.
        if (keepAlivePosted_ && alive_ &&
            std::none_of(frames_.begin(), frames_.end(),
                         [](const auto& f) { return f->monitor->keepAliveWaiting(); }))
            alive_();
        for (const auto& f : frames_)
            f->monitor->postKeepAlive({});
        keepAlivePosted_ = true;
    });
}

Facility::~Facility() {
    // An engine stuck where no wake reaches (a connection attempt under way) still uses what
    // this object was handed: it is waited for, however long its attempt takes. The program
    // does not come here with one: it ends the process when the shutdown runs out of time.
    if (!shutdown(std::chrono::milliseconds(2000))) {
        log(LogLevel::Warning, "waiting for an engine that is still connecting");
        while (!shutdown(std::chrono::milliseconds(1000))) {
        }
    }
}

void Facility::log(LogLevel level, const std::string& text) {
    if (s_.log)
        s_.log(level, text);
}

void Facility::notify(const std::string& text) {
    if (s_.notify)
        s_.notify(text);
}

void Facility::start(const std::vector<FrameDefinition>& frames) {
    // The frames' first words while they are being started would be counted among too few.
    starting_ = true;
    for (const FrameDefinition& f : frames)
        startFrame(f);
    starting_ = false;
    tellStatus();
}

void Facility::startFrame(const FrameDefinition& definition) {
    auto frame = std::make_unique<Frame>();
    Frame* raw = frame.get();
    frame->definition = definition;
    frame->store = std::make_unique<OverlaySettingsStore>(*definition.settings);
    frame->files = s_.files(definition);
    const std::string name = definition.name;
    LogSink frameLog;
    if (s_.log)
        frameLog = [sink = s_.log, name](LogLevel level, const std::string& text) {
            sink(level, name + ": " + text);
        };
    frame->monitor = std::make_unique<FrameMonitor>(
        FrameMonitor::Services{
            engine::FrameEngine::Services{
                *frame->store, *frame->files, s_.clock, s_.formatter, {}, {}, s_.memoryFolder},
            frameLog, s_.retryDelay, [this, raw](const std::string& text) { note(*raw, text); }},
        name, published_);
    // Frames read together are followed once, after the last.
    connect(frame->monitor.get(), &FrameMonitor::frameRead, this,
            [this] { afterInventories_.start(); });
    const auto at = std::lower_bound(
        frames_.begin(), frames_.end(), name,
        [](const auto& f, const std::string& n) { return f->definition.name < n; });
    frames_.insert(at, std::move(frame));

    log(LogLevel::Info, "watching frame \"" + name + "\" (" + definition.source + ")");
    FrameMonitor& monitor = *raw->monitor;
    monitor.engine().start();
    if (!s_.automaticPolling)
        monitor.engine().setAutomaticPolling(false);
    if (const auto logging = loggingChoice(*raw->store))
        monitor.engine().setLogging(*logging);
    monitor.start(connectFields(*raw->store, definition.link));
}

void Facility::retire(std::size_t index, const std::string& why) {
    std::unique_ptr<Frame> frame = std::move(frames_[index]);
    frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(index));
    log(LogLevel::Info, "frame \"" + frame->definition.name + "\": " + why);
    frame->retired = true;
    reloading_.erase(frame.get());
    frame->monitor->retire();
    ending_.push_back(std::move(frame));
    if (!sweep_.isActive())
        sweep_.start();
}

// The engines of ended frames are freed once their threads have finished; nobody waits.
void Facility::sweep() {
    ending_.erase(std::remove_if(ending_.begin(), ending_.end(),
                                 [](const auto& f) { return f->monitor->hasEnded(); }),
                  ending_.end());
    if (ending_.empty())
        sweep_.stop();
}

void Facility::reload(const std::optional<std::vector<FrameDefinition>>& frames) {
    if (stopping_)
        return;
    notify("RELOADING=1");
    const std::uint64_t reload = ++reload_;
    reloading_.clear();
    if (frames) {
        std::map<std::string, const FrameDefinition*> wanted;
        for (const FrameDefinition& f : *frames)
            wanted.emplace(f.name, &f);
        for (std::size_t i = frames_.size(); i-- > 0;) {
            const auto it = wanted.find(frames_[i]->definition.name);
            if (it == wanted.end())
                retire(i, "no longer in the settings; its engine ends");
            else if (!it->second->sameAs(frames_[i]->definition))
                retire(i, "its settings changed; it is watched anew");
        }
        if (frames->empty())
            log(LogLevel::Warning, "reload: no frame to watch now");
    }
    // Every frame that stays reads its cards again, and READY waits for them all; a frame
    // started now is not waited for (it tells its own progress in STATUS).
    std::vector<Frame*> staying;
    for (const auto& f : frames_)
        staying.push_back(f.get());
    starting_ = true;
    if (frames)
        for (const FrameDefinition& f : *frames)
            if (!frame(f.name))
                startFrame(f);
    starting_ = false;
    reloading_.insert(staying.begin(), staying.end());
    for (Frame* f : staying)
        f->monitor->reload([this, reload, f] { reloadDone(reload, f); });
    tellStatus();
    if (staying.empty())
        reloadDone(reload, nullptr);
}

void Facility::reloadDone(std::uint64_t reload, Frame* frame) {
    if (reload != reload_ || stopping_)
        return;
    if (frame && reloading_.erase(frame) == 0)
        return;
    if (!reloading_.empty())
        return;
    // Told once per reload, when the last frame that stays is done.
    reloading_.insert(nullptr);
    notify("READY=1");
    emit reloaded();
}

void Facility::note(Frame& frame, const std::string& text) {
    if (frame.retired || stopping_)
        return;
    if (text == "READY=1") {
        frame.ready = true;
        if (!readyTold_ &&
            std::all_of(frames_.begin(), frames_.end(), [](const auto& f) { return f->ready; })) {
            readyTold_ = true;
            notify("READY=1");
        }
        return;
    }
    const std::string status = "STATUS=";
    if (text.rfind(status, 0) == 0) {
        frame.status = text.substr(status.size());
        tellStatus();
    }
    // RELOADING and STOPPING are the facility's to tell.
}

std::string Facility::status() const {
    if (frames_.size() == 1)
        return frames_.front()->status;
    if (frames_.empty())
        return "no frames to watch";
    // "3 frames: 2 connected, 1 lost (studio-c: link lost: ...)": the counts in a fixed
    // order, and the first frame that is not connected with its own words.
    static const char* const order[] = {"connected", "connecting", "not reached", "lost", "closed"};
    std::map<std::string, int> counts;
    const Frame* first = nullptr;
    for (const auto& f : frames_) {
        const std::string word = stateWord(*f->monitor);
        ++counts[word];
        if (!first && word != "connected")
            first = f.get();
    }
    std::string text = std::to_string(frames_.size()) + " frames:";
    bool any = false;
    for (const char* word : order) {
        const auto it = counts.find(word);
        if (it == counts.end())
            continue;
        text += std::string(any ? ", " : " ") + std::to_string(it->second) + " " + word;
        any = true;
    }
    if (first && !first->status.empty())
        text += " (" + first->definition.name + ": " + first->status + ")";
    return text;
}

void Facility::tellStatus() {
    if (starting_)
        return;
    const std::string text = status();
    if (text.empty() || text == toldStatus_)
        return;
    toldStatus_ = text;
    notify("STATUS=" + text);
}

bool Facility::shutdown(std::chrono::milliseconds within) {
    if (!stopping_)
        notify("STOPPING=1");
    stopping_ = true;
    keepAlive_.stop();
    sweep_.stop();
    afterInventories_.stop();
    const auto deadline = std::chrono::steady_clock::now() + within;
    // Every engine is asked at once, so they end side by side, not one after another.
    for (auto& f : frames_) {
        f->retired = true;
        f->monitor->retire();
        ending_.push_back(std::move(f));
    }
    frames_.clear();
    while (std::any_of(ending_.begin(), ending_.end(),
                       [](const auto& f) { return !f->monitor->hasEnded(); })) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ending_.clear();
    return true;
}

void Facility::keepEnginesAlive(std::chrono::milliseconds period, std::function<void()> alive) {
    alive_ = std::move(alive);
    keepAlivePosted_ = false;
    keepAlive_.start(period);
}

std::vector<std::string> Facility::frameNames() const {
    std::vector<std::string> names;
    for (const auto& f : frames_)
        names.push_back(f->definition.name);
    return names;
}

FrameMonitor* Facility::frame(const std::string& name) const {
    for (const auto& f : frames_)
        if (f->definition.name == name)
            return f->monitor.get();
    return nullptr;
}

} // namespace tessivar::service
