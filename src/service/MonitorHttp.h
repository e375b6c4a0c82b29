#pragma once
// What the monitor's HTTP endpoint answers, apart from the wire: a request's method, path and
// query in, a status, a content type and a body out, from the published state alone. Nothing
// here reaches the frame, so no request can send it a command or wait on its link.
//
//   GET /metrics            every frame in the Prometheus text format, each family once,
//                           and the monitor's own series (its build, its run, the process)
//   GET /events?since=N     the events numbered after N as JSON lines, oldest first
//                           (limit=M: at most M, 1000 unless asked; 10000 at most); each
//                           carries its frame, the run, and its time in UTC. frame=NAME: that
//                           frame's only (the numbers are the whole monitor's, so a frame's
//                           have gaps)
//   GET /healthz            200 while every frame's link is connected, 503 otherwise; a line
//                           of plain text per frame, "NAME: state". frame=NAME: that frame's
//                           state alone, 200 while it is connected
//
// HEAD is answered as GET without the body; any other method on these paths is 405, any
// other path 404. Every answer names the run in X-Monitor-Run: the event numbers start again
// at 1 when the monitor does.

#include "service/PublishedState.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessivar::service {

struct HttpRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
};

// A body written a piece at a time as the client takes it: the exposition of a facility is
// megabytes, which made whole would take as much memory, and as many fresh pages, per scrape.
class BodySource {
public:
    virtual ~BodySource() = default;
    // Up to max bytes of what follows; 0 once the body is all out.
    virtual std::size_t read(char* out, std::size_t max) = 0;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    // The body, or its start when a source follows it.
    std::string body;
    std::shared_ptr<BodySource> source;
    std::vector<std::pair<std::string, std::string>> headers;

    // The whole body, the source read to its end.
    std::string wholeBody();
};

inline constexpr const char* kExpositionType = "text/plain; version=0.0.4; charset=utf-8";
inline constexpr const char* kEventsType = "application/x-ndjson; charset=utf-8";
inline constexpr std::size_t kEventsPerPage = 1000;
inline constexpr std::size_t kMostEventsPerPage = 10000;
inline constexpr const char* kRunHeader = "X-Monitor-Run";

HttpResponse answerRequest(const HttpRequest& request, const PublishedState& state);

// One event of run as a line of JSON (without its line end). Text that is not UTF-8 (a
// controller's stray bytes) is carried with those bytes replaced.
std::string eventJson(const MonitorEvent& event, const std::string& run);

// A time as RFC 3339 writes it, in UTC, to the millisecond: "2026-12-13T10:02:08.125Z".
std::string utcTime(WallTime at);

// Text as one line without control characters.
std::string cleanText(const std::string& text);

} // namespace tessivar::service
