#include "service/MonitorHttp.h"

#include "link/modUtilities.h"
#include "monitor/clsEventRecorder.h"
#include "service/ProcessMetrics.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

namespace tessivar::service {

namespace {

HttpResponse plain(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body) + "\n";
    return r;
}

// A query value that must be a whole number in [min, max]; nothing when it is not. An absent
// key gives the fallback.
std::optional<std::uint64_t> numberParam(const HttpRequest& request, const std::string& key,
                                         std::uint64_t fallback, std::uint64_t min,
                                         std::uint64_t max) {
    const auto [first, last] = request.query.equal_range(key);
    if (first == last)
        return fallback;
    // Two values for one key: which one was meant is not this program's guess to make.
    if (std::next(first) != last)
        return std::nullopt;
    const std::string& text = first->second;
    if (text.empty() || text.size() > 20 || !isAllDigits(text))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value < min)
        return std::nullopt;
    return value;
}

// The frame a query names with frame=NAME: nothing when it names none; the answer to give
// instead when it names one twice or one the monitor does not know.
struct FrameParam {
    std::optional<std::string> name;
    std::optional<HttpResponse> refused;
};

FrameParam frameParam(const HttpRequest& request, const PublishedState& state) {
    FrameParam out;
    const auto [first, last] = request.query.equal_range("frame");
    if (first == last)
        return out;
    if (std::next(first) != last) {
        out.refused = plain(400, "frame names one frame");
        return out;
    }
    if (!state.knowsFrame(first->second)) {
        out.refused = plain(404, "no frame is named \"" + cleanText(first->second) + "\"");
        return out;
    }
    out.name = first->second;
    return out;
}

HttpResponse events(const HttpRequest& request, const PublishedState& state) {
    const FrameParam frame = frameParam(request, state);
    if (frame.refused)
        return *frame.refused;
    const auto since = numberParam(request, "since", 0, 0, UINT64_MAX);
    if (!since)
        return plain(400, "since is the sequence number of the last event seen: a whole number "
                          "from 0");
    const auto limit = numberParam(request, "limit", kEventsPerPage, 1, kMostEventsPerPage);
    if (!limit)
        return plain(400,
                     "limit is a whole number from 1 to " + std::to_string(kMostEventsPerPage));
    const PublishedState::EventPage page = state.eventsAfter(*since, *limit, frame.name);
    HttpResponse r;
    r.contentType = kEventsType;
    for (const MonitorEvent& event : page.events)
        r.body += eventJson(event, state.identity().run) + "\n";
    // The client asks again from the last number it got.
    if (page.more)
        r.headers.emplace_back("X-More-Events", "true");
    return r;
}

std::string linkText(const LinkStatus& link) {
    std::string text = linkStateText(link.state);
    if (!link.reason.empty())
        text += ": " + cleanText(link.reason);
    return text;
}

// 200 while every frame's link is up (or the one named); each frame's state a line.
HttpResponse health(const HttpRequest& request, const PublishedState& state) {
    const FrameParam frame = frameParam(request, state);
    if (frame.refused)
        return *frame.refused;
    if (frame.name) {
        // A frame that is no longer watched has only its events left.
        const auto link = state.link(*frame.name);
        if (!link)
            return plain(404, "the frame \"" + cleanText(*frame.name) + "\" is no longer watched");
        return plain(link->state == LinkState::Connected ? 200 : 503, linkText(*link));
    }
    const auto links = state.links();
    if (links.empty())
        return plain(503, "no frame is watched");
    HttpResponse r;
    r.status = 200;
    for (const auto& [name, link] : links) {
        if (link.state != LinkState::Connected)
            r.status = 503;
        r.body += cleanText(name) + ": " + linkText(link) + "\n";
    }
    return r;
}

} // namespace

std::string cleanText(const std::string& text) {
    // A reason keeps the line breaks of the box it came from, and a controller's words may
    // carry any byte.
    std::string line = oneLine(text);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string utcTime(WallTime at) {
    const auto since = at.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds);
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm parts{};
    gmtime_r(&whole, &parts);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(millis.count()));
    return text;
}

std::string eventJson(const MonitorEvent& event, const std::string& run) {
    const nlohmann::ordered_json line = {
        {"seq", event.sequence},      {"run", run},
        {"time", utcTime(event.at)},  {"frame", event.frame},
        {"category", event.category}, {"card", event.card},
        {"text", event.text},
    };
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string HttpResponse::wholeBody() {
    std::string all = body;
    if (source) {
        char piece[16384];
        while (const std::size_t n = source->read(piece, sizeof piece))
            all.append(piece, n);
    }
    return all;
}

namespace {

// The frames' exposition as they were when the scrape came, then the monitor's own series:
// one frame's samples of one family at a time, each written as the last is taken.
class ExpositionBody : public BodySource {
public:
    ExpositionBody(std::vector<std::shared_ptr<const FrameMetrics>> frames, std::string tail)
        : frames_(std::move(frames)), tail_(std::move(tail)) {}

    std::size_t read(char* out, std::size_t max) override {
        std::size_t given = 0;
        while (given < max) {
            if (current_.empty() && !next())
                break;
            const std::size_t n = std::min(max - given, current_.size());
            std::memcpy(out + given, current_.data(), n);
            current_.remove_prefix(n);
            given += n;
        }
        return given;
    }

private:
    // The next piece in current_; false at the end.
    bool next() {
        if (!frames_.empty() && family_ < FrameMetrics::familyCount()) {
            piece_.clear();
            if (frame_ == 0)
                FrameMetrics::writeFamilyHead(family_, piece_);
            frames_[frame_]->writeFamily(family_, piece_);
            if (++frame_ == frames_.size()) {
                frame_ = 0;
                ++family_;
            }
            current_ = piece_.text();
            return true;
        }
        if (tailGiven_)
            return false;
        tailGiven_ = true;
        current_ = tail_;
        return !current_.empty();
    }

    const std::vector<std::shared_ptr<const FrameMetrics>> frames_;
    const std::string tail_;
    ExpositionWriter piece_;
    std::string_view current_;
    std::size_t family_ = 0;
    std::size_t frame_ = 0;
    bool tailGiven_ = false;
};

HttpResponse route(const HttpRequest& request, const PublishedState& state) {
    const bool known =
        request.path == "/metrics" || request.path == "/events" || request.path == "/healthz";
    if (!known)
        return plain(404, "not found: /metrics, /events and /healthz are served here");
    if (request.method != "GET" && request.method != "HEAD") {
        HttpResponse r =
            plain(405, cleanText(request.method) + " is not allowed: this endpoint only reads");
        r.headers.emplace_back("Allow", "GET, HEAD");
        return r;
    }
    if (request.path == "/metrics") {
        HttpResponse r;
        r.contentType = kExpositionType;
        r.source = std::make_shared<ExpositionBody>(
            state.metricsSnapshot(), monitorSeries(state.identity(), sampleThisProcess()));
        return r;
    }
    if (request.path == "/events")
        return events(request, state);
    return health(request, state);
}

} // namespace

HttpResponse answerRequest(const HttpRequest& request, const PublishedState& state) {
    HttpResponse r = route(request, state);
    // Every answer says which run gave it: numbers of events from another run mean nothing.
    r.headers.emplace_back(kRunHeader, state.identity().run);
    return r;
}

} // namespace tessivar::service
