// What the endpoint answers from the published state: which paths and methods exist, the
// exposition as published, the event history paged by sequence number, and the link's health.

#include "service/MonitorHttp.h"
#include "service/ProcessMetrics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>
#include <sstream>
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

const service::MonitorIdentity kIdentity{"1.2.3", "0123456789ab", "5eed5eed5eed5eed"};

service::WallTime at(long long seconds, int millis = 0) {
    return service::WallTime(std::chrono::seconds(seconds) + std::chrono::milliseconds(millis));
}

TEST(MonitorHttp, OnlyReadingTheThreePathsIsServed) {
    PublishedState state(100, kIdentity);
    const auto metrics = std::make_shared<const FrameMetrics>("studio A");
    state.publishMetrics(state.addFrame("studio A"), metrics);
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
        // Whatever the answer, it names the run.
        EXPECT_EQ(header(r, "X-Monitor-Run"), kIdentity.run) << c.method << " " << c.path;
    }
    // The frame as published, then the monitor's own series.
    const std::string body = get(state, "/metrics").body;
    EXPECT_EQ(body.substr(0, exposition.size()), exposition);
    EXPECT_NE(body.find("tessivar_build_info{version=\"1.2.3\",revision=\"0123456789ab\"} 1\n"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("tessivar_run_info{run=\"5eed5eed5eed5eed\"} 1\n"), std::string::npos);
    // The query of a scrape is no business of the exposition.
    EXPECT_EQ(get(state, "/metrics", {{"name[]", "x"}}).body.substr(0, exposition.size()),
              exposition);
}

// The process as every exporter names it, read from /proc/self: this test's own process.
TEST(MonitorHttp, TheProcessSeriesAreThisProcess) {
    // A test run alone in a fresh process may not have used a tick of CPU yet.
    const std::clock_t began = std::clock();
    while (std::clock() - began < CLOCKS_PER_SEC / 20) {
    }
    PublishedState state(100, kIdentity);
    const std::string body = get(state, "/metrics").body;
    std::map<std::string, double> values;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("process_", 0) == 0)
            values[line.substr(0, line.find(' '))] = std::stod(line.substr(line.find(' ') + 1));
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_GT(values["process_cpu_seconds_total"], 0);
    EXPECT_GT(values["process_resident_memory_bytes"], 1 << 20);
    EXPECT_GT(values["process_virtual_memory_bytes"], values["process_resident_memory_bytes"]);
    EXPECT_GE(values["process_open_fds"], 3);
    EXPECT_GE(values["process_max_fds"], values["process_open_fds"]);
    // This process started within the last hour, not at boot or in 1970.
    EXPECT_LT(values["process_start_time_seconds"], now + 1);
    EXPECT_GT(values["process_start_time_seconds"], now - 3600);
}

TEST(MonitorHttp, AStatLineIsReadAfterTheCommandsName) {
    // The command's name may hold blanks and parentheses of its own.
    const std::string stat =
        "4242 (tessivar (mon) x) S 1 4242 4242 0 -1 4194560 1093 0 0 0 250 130 0 0 20 0 9 0 "
        "12345 412000256 5120 18446744073709551615 1 1 0 0 0 0 0 4096 17922 0 0 0 17 1 0 0";
    const auto sample = service::parseProcessStat(stat, 100, 4096, 1'700'000'000);
    ASSERT_TRUE(sample);
    EXPECT_DOUBLE_EQ(sample->cpuSeconds, 3.8);
    EXPECT_DOUBLE_EQ(sample->startTime, 1'700'000'123.45);
    EXPECT_DOUBLE_EQ(sample->virtualBytes, 412000256);
    EXPECT_DOUBLE_EQ(sample->residentBytes, 5120.0 * 4096);
    EXPECT_FALSE(service::parseProcessStat("4242 (short) S 1 2 3", 100, 4096, 0));
    EXPECT_FALSE(service::parseProcessStat("", 100, 4096, 0));
}

// The monitor's thread goes on changing its metrics after it has handed a copy over: a scrape
// sees what was last published, never a half-changed frame.
TEST(MonitorHttp, AScrapeReadsTheLastPublishedCopyOfTheMetrics) {
    PublishedState state;
    const auto frame = state.addFrame("studio A");
    // Before the first publication there is no frame to tell, only the monitor itself.
    EXPECT_EQ(get(state, "/metrics").body.rfind("# HELP tessivar_build_info ", 0), 0U);
    FrameMetrics metrics("studio A");
    LinkStatus link;
    link.state = LinkState::Connected;
    metrics.link(link);
    state.publishMetrics(frame, std::make_shared<const FrameMetrics>(metrics));
    const std::string up = "tessivar_link_up{frame=\"studio A\"} 1\n";
    const std::string down = "tessivar_link_up{frame=\"studio A\"} 0\n";
    EXPECT_NE(get(state, "/metrics").body.find(up), std::string::npos);
    link.state = LinkState::Lost;
    metrics.link(link);
    EXPECT_NE(get(state, "/metrics").body.find(up), std::string::npos);
    state.publishMetrics(frame, std::make_shared<const FrameMetrics>(metrics));
    EXPECT_NE(get(state, "/metrics").body.find(down), std::string::npos);
    EXPECT_NE(get(state, "/metrics").body.find(down), std::string::npos);
}

TEST(MonitorHttp, EventsArePagedBySequenceNumberOldestFirst) {
    PublishedState state(20, kIdentity);
    const auto frame = state.addFrame("studio A");
    for (int i = 1; i <= 25; ++i)
        state.publishEvent(frame, at(1'767'323'045, 250), "Card", "Output 3",
                           "event " + std::to_string(i));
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
              "{\"seq\":25,\"run\":\"5eed5eed5eed5eed\",\"time\":\"2026-01-02T03:04:05.250Z\","
              "\"frame\":\"studio A\",\"category\":\"Card\",\"card\":\"Output 3\","
              "\"text\":\"event 25\"}\n");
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
    e.at = at(1'798'761'598, 7);
    e.frame = "studio \"A\"";
    e.category = "Alarm";
    e.text = "New Alarm: \"OUT 3\" \\ hot\r\n\x01";
    EXPECT_EQ(service::eventJson(e, "r1"),
              "{\"seq\":7,\"run\":\"r1\",\"time\":\"2026-12-31T23:59:58.007Z\",\"frame\":"
              "\"studio \\\"A\\\"\",\"category\":\"Alarm\",\"card\":\"\",\"text\":\"New "
              "Alarm: \\\"OUT 3\\\" \\\\ hot\\r\\n\\u0001\"}");
    // A controller's stray byte is no reason to lose the event.
    e.text = "temp \xB0"
             "C";
    EXPECT_NE(service::eventJson(e, "r1").find("\"text\":\"temp \xEF\xBF\xBD"
                                               "C\""),
              std::string::npos)
        << service::eventJson(e, "r1");
}

TEST(MonitorHttp, HealthIsTheLinksState) {
    const struct {
        LinkState state;
        const char* reason;
        int status;
        const char* body; // of the frame alone; the whole monitor's names it first
    } cases[] = {
        {LinkState::Connected, "", 200, "connected\n"},
        {LinkState::Opening, "", 503, "connecting\n"},
        {LinkState::Lost, "the controller has stopped answering", 503,
         "lost: the controller has stopped answering\n"},
        {LinkState::Closed, "", 503, "closed\n"},
        // A reason in a box's words keeps no line break or control of its own.
        {LinkState::Lost, "Unable to connect.  Error 1\rTried 10.0.0.1:23: refused\x07", 503,
         "lost: Unable to connect.  Error 1 Tried 10.0.0.1:23: refused\n"},
    };
    for (const auto& c : cases) {
        PublishedState state;
        LinkStatus link;
        link.state = c.state;
        link.reason = c.reason;
        state.publishLink(state.addFrame("studio A"), link);
        const HttpResponse r = get(state, "/healthz");
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_EQ(r.body, std::string("studio A: ") + c.body);
        const HttpResponse one = get(state, "/healthz", {{"frame", "studio A"}});
        EXPECT_EQ(one.status, c.status) << c.body;
        EXPECT_EQ(one.body, c.body);
    }
}

} // namespace
} // namespace tessivar
