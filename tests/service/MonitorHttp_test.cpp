// What the endpoint answers from the published state: which paths and methods exist, the
// exposition as published, the event history paged by sequence number, and the link's health.

#include "service/MonitorHttp.h"
#include "service/ProcessMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    const std::string body = get(state, "/metrics").wholeBody();
    EXPECT_EQ(body.substr(0, exposition.size()), exposition);
    EXPECT_NE(body.find("tessivar_build_info{version=\"1.2.3\",revision=\"0123456789ab\"} 1\n"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("tessivar_run_info{run=\"5eed5eed5eed5eed\"} 1\n"), std::string::npos);
    // The query of a scrape is no business of the exposition.
    EXPECT_EQ(get(state, "/metrics", {{"name[]", "x"}}).wholeBody().substr(0, exposition.size()),
              exposition);
}

// The process as every exporter names it, read from /proc/self: this test's own process.
TEST(MonitorHttp, TheProcessSeriesAreThisProcess) {
    // A test run alone in a fresh process may not have used a tick of CPU yet.
    const std::clock_t began = std::clock();
    while (std::clock() - began < CLOCKS_PER_SEC / 20) {
    }
    PublishedState state(100, kIdentity);
    const std::string body = get(state, "/metrics").wholeBody();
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
    EXPECT_EQ(get(state, "/metrics").wholeBody().rfind("# HELP tessivar_build_info ", 0), 0U);
    FrameMetrics metrics("studio A");
    LinkStatus link;
    link.state = LinkState::Connected;
    metrics.link(link);
    state.publishMetrics(frame, std::make_shared<const FrameMetrics>(metrics));
    const std::string up = "tessivar_link_up{frame=\"studio A\"} 1\n";
    const std::string down = "tessivar_link_up{frame=\"studio A\"} 0\n";
    EXPECT_NE(get(state, "/metrics").wholeBody().find(up), std::string::npos);
    link.state = LinkState::Lost;
    metrics.link(link);
    EXPECT_NE(get(state, "/metrics").wholeBody().find(up), std::string::npos);
    state.publishMetrics(frame, std::make_shared<const FrameMetrics>(metrics));
    EXPECT_NE(get(state, "/metrics").wholeBody().find(down), std::string::npos);
    EXPECT_NE(get(state, "/metrics").wholeBody().find(down), std::string::npos);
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

// Frames come and go while the monitor runs: the exposition has the frames watched now, in
// the order of their names, each family once; a frame that is removed takes its series with it
// at once, and what its view still publishes afterwards reaches nothing, also once a frame of
// the same name is watched again.
TEST(MonitorHttp, TheExpositionIsEveryFrameWatchedNow) {
    PublishedState state(100, kIdentity);
    const auto linkOf = [](const std::string& frame, LinkState s) {
        FrameMetrics m(frame);
        LinkStatus link;
        link.state = s;
        m.link(link);
        return std::make_shared<const FrameMetrics>(m);
    };
    const auto upOf = [&state](const std::string& frame) {
        const std::string body = get(state, "/metrics").wholeBody();
        const std::string series = "tessivar_link_up{frame=\"" + frame + "\"} ";
        const std::size_t at = body.find(series);
        return at == std::string::npos ? std::string("absent") : body.substr(at + series.size(), 1);
    };
    const auto c = state.addFrame("studio C");
    const auto a = state.addFrame("studio A");
    const auto b = state.addFrame("studio B");
    state.publishMetrics(c, linkOf("studio C", LinkState::Lost));
    state.publishMetrics(a, linkOf("studio A", LinkState::Connected));
    state.publishMetrics(b, linkOf("studio B", LinkState::Connected));
    const std::string body = get(state, "/metrics").wholeBody();
    for (const std::string family : {"tessivar_link_up", "tessivar_card_online"}) {
        std::size_t found = 0;
        for (std::size_t at = 0;
             (at = body.find("# TYPE " + family + " ", at)) != std::string::npos; ++at)
            ++found;
        EXPECT_EQ(found, 1U) << family;
    }
    EXPECT_LT(body.find("tessivar_link_up{frame=\"studio A\"}"),
              body.find("tessivar_link_up{frame=\"studio B\"}"));
    EXPECT_LT(body.find("tessivar_link_up{frame=\"studio B\"}"),
              body.find("tessivar_link_up{frame=\"studio C\"}"));
    EXPECT_LT(body.find("tessivar_link_up{frame=\"studio C\"}"),
              body.find("# TYPE tessivar_link_state "));
    EXPECT_EQ(upOf("studio C"), "0");

    state.removeFrame(b);
    EXPECT_EQ(upOf("studio B"), "absent");
    EXPECT_EQ(upOf("studio A"), "1");
    const auto again = state.addFrame("studio B");
    state.publishMetrics(again, linkOf("studio B", LinkState::Lost));
    // The removed frame's engine, ending, tells once more.
    state.publishMetrics(b, linkOf("studio B", LinkState::Connected));
    EXPECT_EQ(upOf("studio B"), "0");
    // A frame only changes its own part: the others are as they were published.
    state.publishMetrics(a, linkOf("studio A", LinkState::Lost));
    EXPECT_EQ(upOf("studio A"), "0");
    EXPECT_EQ(upOf("studio C"), "0");
    EXPECT_EQ(upOf("studio B"), "0");
}

// The exposition is written as the client takes it, in whatever pieces it asks for, and it is
// the frames as they were when the scrape came: what is published meanwhile waits for the
// next.
TEST(MonitorHttp, TheExpositionIsWrittenAsTheClientTakesIt) {
    PublishedState state(100, kIdentity);
    std::vector<PublishedState::FrameId> ids;
    for (const char* name : {"studio A", "studio B", "studio C"}) {
        FrameMetrics m(name);
        LinkStatus link;
        link.state = LinkState::Connected;
        m.link(link);
        ids.push_back(state.addFrame(name));
        state.publishMetrics(ids.back(), std::make_shared<const FrameMetrics>(m));
    }
    const std::string before = state.metrics();
    for (const std::size_t piece : {1, 7, 100, 65536}) {
        HttpResponse r = get(state, "/metrics");
        ASSERT_TRUE(r.source);
        // Published after the scrape came.
        FrameMetrics changed("studio B");
        state.publishMetrics(ids[1], std::make_shared<const FrameMetrics>(changed));
        std::string read = r.body;
        std::vector<char> buffer(piece);
        while (const std::size_t n = r.source->read(buffer.data(), piece)) {
            ASSERT_LE(n, piece);
            read.append(buffer.data(), n);
        }
        EXPECT_EQ(read.substr(0, before.size()), before) << piece;
        EXPECT_EQ(read.find("# HELP tessivar_build_info "), before.size()) << piece;
        EXPECT_EQ(r.source->read(buffer.data(), piece), 0U) << "the end stays the end";
        // Put back for the next round.
        FrameMetrics again("studio B");
        LinkStatus link;
        link.state = LinkState::Connected;
        again.link(link);
        state.publishMetrics(ids[1], std::make_shared<const FrameMetrics>(again));
    }
}

// One numbering for the whole monitor: a client that follows every frame pages with since=
// as it always has; one that follows a frame asks with frame= and sees that frame's numbers,
// with the gaps the other frames' events leave.
TEST(MonitorHttp, EventsOfEveryFrameAreNumberedOnceAndAFramesAreFilteredByName) {
    PublishedState state(100, kIdentity);
    const auto a = state.addFrame("studio A");
    const auto b = state.addFrame("studio B");
    // 1 a, 2 b, 3 a, 4 b, ... 12 b
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(state.publishEvent(i % 2 ? a : b, at(1'767'323'045), "Card", "Output 3",
                                     "event " + std::to_string(i)),
                  static_cast<std::uint64_t>(i));
    state.removeFrame(a);
    // Removed, its events stay; what its engine tells on the way out is not kept.
    EXPECT_EQ(state.publishEvent(a, at(1'767'323'046), "Link", "", "closed"), 0U);
    const struct {
        std::multimap<std::string, std::string> query;
        std::vector<int> sequences;
        bool more;
    } pages[] = {
        {{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false},
        {{{"frame", "studio B"}}, {2, 4, 6, 8, 10, 12}, false},
        {{{"frame", "studio A"}, {"since", "3"}}, {5, 7, 9, 11}, false},
        {{{"frame", "studio B"}, {"since", "2"}, {"limit", "2"}}, {4, 6}, true},
        {{{"frame", "studio B"}, {"since", "6"}, {"limit", "3"}}, {8, 10, 12}, false},
        {{{"frame", "studio A"}, {"since", "11"}}, {}, false},
    };
    for (const auto& p : pages) {
        const HttpResponse r = get(state, "/events", p.query);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(sequences(r.body), p.sequences) << r.body;
        EXPECT_EQ(header(r, "X-More-Events"), p.more ? "true" : "") << r.body;
    }
    EXPECT_NE(get(state, "/events", {{"frame", "studio B"}}).body.find("\"frame\":\"studio B\""),
              std::string::npos);
    // A name the monitor never knew is a mistake to say, not an empty answer.
    const struct {
        std::multimap<std::string, std::string> query;
        int status;
    } refused[] = {
        {{{"frame", "studio Z"}}, 404},
        {{{"frame", ""}}, 404},
        {{{"frame", "studio A"}, {"frame", "studio B"}}, 400},
    };
    for (const auto& r : refused) {
        const HttpResponse answer = get(state, "/events", r.query);
        EXPECT_EQ(answer.status, r.status) << answer.body;
        EXPECT_EQ(answer.contentType, "text/plain; charset=utf-8");
    }
}

// Healthy while every frame's link is up; the body a line per frame, frame= one frame's.
TEST(MonitorHttp, HealthIsEveryFramesLink) {
    PublishedState state;
    EXPECT_EQ(get(state, "/healthz").status, 503) << "a monitor that watches nothing";
    const auto a = state.addFrame("studio A");
    const auto b = state.addFrame("studio B");
    LinkStatus up;
    up.state = LinkState::Connected;
    LinkStatus lost;
    lost.state = LinkState::Lost;
    lost.reason = "the controller has stopped answering";
    state.publishLink(a, up);
    state.publishLink(b, up);
    HttpResponse r = get(state, "/healthz");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "studio A: connected\nstudio B: connected\n");

    state.publishLink(b, lost);
    r = get(state, "/healthz");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body,
              "studio A: connected\nstudio B: lost: the controller has stopped answering\n");
    EXPECT_EQ(get(state, "/healthz", {{"frame", "studio A"}}).status, 200);
    r = get(state, "/healthz", {{"frame", "studio B"}});
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body, "lost: the controller has stopped answering\n");
    EXPECT_EQ(get(state, "/healthz", {{"frame", "studio Z"}}).status, 404);

    // A frame no longer watched is not what holds the monitor's health.
    state.removeFrame(b);
    EXPECT_EQ(get(state, "/healthz").status, 200);
    EXPECT_EQ(get(state, "/healthz").body, "studio A: connected\n");
}

} // namespace
} // namespace tessivar
