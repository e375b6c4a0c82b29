// What the endpoint answers from the published state: which paths and methods exist, the
// exposition as published, the event history paged by sequence number, and the link's health.

#include "service/MonitorHttp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

using service::answerRequest;
using service::HttpRequest;
using service::HttpResponse;
using service::PublishedState;

HttpResponse get(const PublishedState& state, const std::string& path,
                 std::multimap<std::string, std::string> query = {},
                 const std::string& method = "GET") {
    return answerRequest(HttpRequest{method, path, std::move(query)}, state);
}

std::string header(const HttpResponse& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
        if (n == name)
            return v;
    return {};
}

// The "seq" of every line of an events body.
std::vector<int> sequences(const std::string& body) {
    std::vector<int> out;
    std::size_t at = 0;
    while ((at = body.find("{\"seq\":", at)) != std::string::npos) {
        at += 7;
        out.push_back(std::stoi(body.substr(at)));
    }
    return out;
}

TEST(MonitorHttp, OnlyReadingTheThreePathsIsServed) {
    PublishedState state;
    const auto metrics = std::make_shared<const FrameMetrics>("studio A");
    state.publishMetrics(metrics);
    const std::string exposition = metrics->exposition();
    const struct {
        const char* method;
        const char* path;
        int status;
        const char* type; // nullptr: plain text
    } cases[] = {
        {"GET", "/metrics", 200, service::kExpositionType},
        {"HEAD", "/metrics", 200, service::kExpositionType},
        {"GET", "/events", 200, service::kEventsType},
        {"GET", "/healthz", 503, nullptr},
        {"POST", "/metrics", 405, nullptr},
        {"PUT", "/events", 405, nullptr},
        {"DELETE", "/healthz", 405, nullptr},
        {"OPTIONS", "/metrics", 405, nullptr},
        {"GET", "/", 404, nullptr},
        {"GET", "/metrics/", 404, nullptr},
        {"GET", "/Metrics", 404, nullptr},
        {"POST", "/reinitialize", 404, nullptr},
        {"GET", "/../metrics", 404, nullptr},
    };
    for (const auto& c : cases) {
        const HttpResponse r = get(state, c.path, {}, c.method);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(r.contentType, c.type ? c.type : "text/plain; charset=utf-8")
            << c.method << " " << c.path;
        EXPECT_EQ(header(r, "Allow"), c.status == 405 ? "GET, HEAD" : "")
            << c.method << " " << c.path;
    }
    EXPECT_EQ(get(state, "/metrics").body, exposition);
    // The query of a scrape is no business of the exposition.
    EXPECT_EQ(get(state, "/metrics", {{"name[]", "x"}}).body, exposition);
}

// The monitor's thread goes on changing its metrics after it has handed a copy over: a scrape
// sees what was last published, never a half-changed frame.
TEST(MonitorHttp, AScrapeReadsTheLastPublishedCopyOfTheMetrics) {
    PublishedState state;
    EXPECT_EQ(get(state, "/metrics").body, "");
    FrameMetrics metrics("studio A");
    LinkStatus link;
    link.state = LinkState::Connected;
    metrics.link(link);
    state.publishMetrics(std::make_shared<const FrameMetrics>(metrics));
    const std::string up = "tessivar_link_up{frame=\"studio A\"} 1\n";
    const std::string down = "tessivar_link_up{frame=\"studio A\"} 0\n";
    EXPECT_NE(get(state, "/metrics").body.find(up), std::string::npos);
    link.state = LinkState::Lost;
    metrics.link(link);
    EXPECT_NE(get(state, "/metrics").body.find(up), std::string::npos);
    state.publishMetrics(std::make_shared<const FrameMetrics>(metrics));
    EXPECT_NE(get(state, "/metrics").body.find(down), std::string::npos);
    EXPECT_NE(get(state, "/metrics").body.find(down), std::string::npos);
}

TEST(MonitorHttp, EventsArePagedBySequenceNumberOldestFirst) {
    PublishedState state(20);
    for (int i = 1; i <= 25; ++i)
        state.publishEvent({2026, 1, 2, 3, 4, 5}, "Card", "Output 3", "event " + std::to_string(i));
    // The first five went at the cap: a reader from 0 starts at the oldest kept, and sees the
    // gap in the numbers.
    const struct {
        std::multimap<std::string, std::string> query;
        int first;
        int last; // 0: none
        bool more;
    } pages[] = {
        {{}, 6, 25, false},
        {{{"since", "0"}, {"limit", "10"}}, 6, 15, true},
        {{{"since", "15"}, {"limit", "10"}}, 16, 25, false},
        {{{"since", "3"}, {"limit", "2"}}, 6, 7, true},
        {{{"since", "24"}}, 25, 25, false},
        {{{"since", "25"}}, 0, 0, false},
        {{{"since", "18446744073709551615"}}, 0, 0, false},
    };
    for (const auto& p : pages) {
        const HttpResponse r = get(state, "/events", p.query);
        ASSERT_EQ(r.status, 200);
        std::vector<int> want;
        for (int s = p.first; p.last != 0 && s <= p.last; ++s)
            want.push_back(s);
        EXPECT_EQ(sequences(r.body), want) << r.body;
        EXPECT_EQ(header(r, "X-More-Events"), p.more ? "true" : "") << p.first;
    }
    EXPECT_EQ(get(state, "/events", {{"since", "24"}}).body,
              "{\"seq\":25,\"time\":\"2026-01-02T03:04:05\",\"category\":\"Card\",\"card\":"
              "\"Output 3\",\"text\":\"event 25\"}\n");
}

TEST(MonitorHttp, AnEventsQueryThatIsNotAWholeNumberIsRefused) {
    PublishedState state;
    const std::multimap<std::string, std::string> refused[] = {
        {{"since", ""}},
        {{"since", "-1"}},
        {{"since", "1.5"}},
        {{"since", "0x10"}},
        {{"since", " 1"}},
        {{"since", "18446744073709551616"}},
        {{"since", "1"}, {"since", "2"}},
        {{"limit", "0"}},
        {{"limit", "10001"}},
        {{"limit", "ten"}},
    };
    for (const auto& query : refused) {
        const HttpResponse r = get(state, "/events", query);
        EXPECT_EQ(r.status, 400) << query.begin()->first << "=" << query.begin()->second;
        EXPECT_FALSE(r.body.empty());
    }
}

TEST(MonitorHttp, AnEventIsOneLineOfJsonWhateverItsTextHolds) {
    service::MonitorEvent e;
    e.sequence = 7;
    e.at = {2026, 12, 31, 23, 59, 58};
    e.category = "Alarm";
    e.text = "New Alarm: \"OUT 3\" \\ hot\r\n\x01";
    EXPECT_EQ(service::eventJson(e),
              "{\"seq\":7,\"time\":\"2026-12-31T23:59:58\",\"category\":\"Alarm\",\"card\":\"\","
              "\"text\":\"New Alarm: \\\"OUT 3\\\" \\\\ hot\\r\\n\\u0001\"}");
    // A controller's stray byte is no reason to lose the event.
    e.text = "temp \xB0"
             "C";
    EXPECT_NE(service::eventJson(e).find("\"text\":\"temp \xEF\xBF\xBD"
                                         "C\""),
              std::string::npos)
        << service::eventJson(e);
}

TEST(MonitorHttp, HealthIsTheLinksState) {
    const struct {
        LinkState state;
        const char* reason;
        int status;
        const char* body;
    } cases[] = {
        {LinkState::Connected, "", 200, "connected\n"},
        {LinkState::Opening, "", 503, "connecting\n"},
        {LinkState::Lost, "the controller has stopped answering", 503,
         "lost: the controller has stopped answering\n"},
        {LinkState::Closed, "", 503, "closed\n"},
    };
    for (const auto& c : cases) {
        PublishedState state;
        LinkStatus link;
        link.state = c.state;
        link.reason = c.reason;
        state.publishLink(link);
        const HttpResponse r = get(state, "/healthz");
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_EQ(r.body, c.body);
    }
}

} // namespace
} // namespace tessivar
