// The frame's state as Prometheus reads it: the text format's escaping and numbers, a
// well-formed exposition, counters that never go down, and cards that come and go.
#include "monitor/FrameMetrics.h"

#include "monitor/CardHealth.h"
#include "support/CardRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::CardRig;

TEST(Exposition, LabelValuesAndNumbersAreWrittenAsTheFormatReadsThem) {
    const struct {
        std::string value;
        std::string written;
    } labels[] = {
        {"Output 3", "Output 3"},
        {"C:\\frames", "C:\\\\frames"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"two\nlines", "two\\nlines"},
        {"\\\"\n", "\\\\\\\"\\n"},
        {"Ausgang \xC3\xBC", "Ausgang \xC3\xBC"}, // UTF-8 passes as it is
    };
    for (const auto& c : labels)
        EXPECT_EQ(escapeLabelValue(c.value), c.written) << c.value;

    const struct {
        double value;
        const char* written;
    } numbers[] = {
        {0, "0"},
        {78, "78"},
        {-3, "-3"},
        {2.5, "2.5"},
        {0.001, "0.001"},
        {12.125, "12.125"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(formatSampleValue(c.value), c.written) << c.written;

    // Whole samples, labels written beforehand and labels added as the sample is written.
    const WrittenLabels frame = writeLabels({{"frame", "studio \"A\""}});
    ExpositionWriter w;
    w.sample("tessivar_a", frame, 1);
    w.sample("tessivar_b", frame, {{"note", "say \"hi\" \\ now\n"}, {"le", "+Inf"}}, 2.5);
    w.sample("tessivar_c", WrittenLabels{}, std::numeric_limits<double>::quiet_NaN());
    w.sample("tessivar_d", WrittenLabels{}, {{"le", "0.005"}}, 1e20);
    w.sample("tessivar_e", MetricLabels{{"x", "\n"}}, -7);
    EXPECT_EQ(w.text(), "tessivar_a{frame=\"studio \\\"A\\\"\"} 1\n"
                        "tessivar_b{frame=\"studio \\\"A\\\"\",note=\"say \\\"hi\\\" \\\\ now\\n\","
                        "le=\"+Inf\"} 2.5\n"
                        "tessivar_c NaN\n"
                        "tessivar_d{le=\"0.005\"} 1e+20\n"
                        "tessivar_e{x=\"\\n\"} -7\n");
}

// The writer copies its pieces itself, in words of eight bytes and the rest: every length of
// name, labels and label value comes out whole, also across the many times its room grows.
TEST(Exposition, EveryLengthOfEveryPieceIsWrittenWhole) {
    ExpositionWriter w;
    std::string expected;
    for (int round = 0; round < 40; ++round)
        for (std::size_t n = 0; n <= 40; ++n) {
            const std::string name = "m" + std::string(n, 'a');
            const std::string written = "frame=\"" + std::string(n, 'b');
            const std::string tail = std::string(n % 11, 'c') + "\"";
            const std::string more(n, static_cast<char>('d' + round % 20));
            w.sample(name, written, tail, {{"x", more}}, static_cast<double>(n));
            expected +=
                name + "{" + written + tail + ",x=\"" + more + "\"} " + std::to_string(n) + "\n";
        }
    ASSERT_EQ(w.text().size(), expected.size());
    EXPECT_EQ(w.text(), expected);
    EXPECT_EQ(w.take(), expected);
    EXPECT_TRUE(w.text().empty());

    // A first family whose help is all escapes: the room made is exactly what it takes (the
    // address sanitizer sees a byte past it).
    ExpositionWriter first;
    std::string help;
    for (int i = 0; i < 2100; ++i)
        help += i % 2 ? "\\" : "\n";
    first.family("tessivar_x", "gauge", help);
    std::string escaped;
    for (int i = 0; i < 2100; ++i)
        escaped += i % 2 ? "\\\\" : "\\n";
    EXPECT_EQ(first.text(), "# HELP tessivar_x " + escaped + "\n# TYPE tessivar_x gauge\n");
}

// The samples of one exposition: series (name with labels) to value, checking on the way
// that every sample follows its own family's HELP and TYPE and that no family comes twice.
std::map<std::string, std::string> samples(const std::string& text) {
    std::map<std::string, std::string> out;
    std::set<std::string> families;
    std::string current;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# HELP ", 0) == 0) {
            current = line.substr(7, line.find(' ', 7) - 7);
            EXPECT_TRUE(families.insert(current).second) << current << " comes twice";
            continue;
        }
        if (line.rfind("# TYPE ", 0) == 0) {
            EXPECT_EQ(line.substr(7, current.size()), current);
            continue;
        }
        const std::size_t space = line.rfind(' ');
        const std::string series = line.substr(0, space);
        const std::string name = series.substr(0, series.find('{'));
        EXPECT_EQ(name.rfind(current, 0), 0U) << series << " outside its family " << current;
        EXPECT_TRUE(out.emplace(series, line.substr(space + 1)).second) << series << " twice";
    }
    return out;
}

class Metrics : public ::testing::Test {
protected:
    void SetUp() override {
        rig.start({2, 3, 1, 19, 0});
        metrics.inventory(rig.inventory.image());
    }
    void poll(const std::string& category, int slot, const std::map<int, int>& words, int total) {
        const clsQuorvelBoard* r = rig.poll(category, slot, words, total);
        ASSERT_NE(r, nullptr);
        metrics.card(*r, category == "INPUT" ? 2 : 1, static_cast<std::int16_t>(slot));
    }
    std::string value(const std::string& series) {
        const auto all = samples(metrics.exposition());
        const auto it = all.find(series);
        return it == all.end() ? "absent" : it->second;
    }
    static std::string card(const char* name, const char* kind, int number) {
        return std::string(name) + "{frame=\"studio A\",kind=\"" + kind + "\",card=\"" +
               std::to_string(number) + "\"}";
    }

    CardRig rig;
    FrameMetrics metrics{"studio A"};
};

TEST_F(Metrics, ACardsReadingsAreItsSeriesAndItsErrorsCountUpThroughClears) {
    poll("INPUT", 2, {{1, 0x0070}, {3, testing::temperatureWord(3, 44)}}, 5);
    EXPECT_EQ(value(card("tessivar_card_online", "input", 2)), "1");
    EXPECT_EQ(value(card("tessivar_card_temperature_celsius", "input", 2)), "44");
    EXPECT_EQ(value(card("tessivar_card_errors_total", "input", 2)), "5");
    // The frame's total moves 5 → 8, is cleared to 2, moves to 4: the counter never goes
    // down.
    const struct {
        int total;
        const char* counted;
    } steps[] = {{8, "8"}, {2, "10"}, {4, "12"}, {4, "12"}};
    for (const auto& s : steps) {
        poll("INPUT", 2, {{1, 0x0070}}, s.total);
        EXPECT_EQ(value(card("tessivar_card_errors_total", "input", 2)), s.counted) << s.total;
    }
    // Stopping answering is its online series; its count stays, its reading goes.
    rig.silence("INPUT", 2);
    metrics.card(*rig.inventory.inputCard(2), 2, 2);
    EXPECT_EQ(value(card("tessivar_card_online", "input", 2)), "0");
    EXPECT_EQ(value(card("tessivar_card_errors_total", "input", 2)), "12");
    EXPECT_EQ(value(card("tessivar_card_temperature_celsius", "input", 2)), "absent");
}

TEST_F(Metrics, CardsAnInventoryNoLongerFindsLeaveAndTheirCountsWaitForThem) {
    poll("OUTPUT", 3, {{1, 0x0070}}, 7);
    ASSERT_EQ(value(card("tessivar_card_errors_total", "output", 3)), "7");

    rig.scriptFrame({2, 2, 1, 19, 0}); // "&Reinitialize" on a frame without output card 3
    rig.inventory.InitCardArrays();
    metrics.inventory(rig.inventory.image());
    for (const char* name :
         {"tessivar_card_online", "tessivar_card_errors_total", "tessivar_card_info"}) {
        const auto all = samples(metrics.exposition());
        for (const auto& [series, v] : all)
            EXPECT_EQ(series.find("kind=\"output\",card=\"3\""), std::string::npos)
                << name << ": " << series;
    }
    EXPECT_EQ(value(card("tessivar_card_online", "output", 2)), "1");

    // Back, its frame counter restarted at 1: counted on top of the 7.
    rig.scriptFrame({2, 3, 1, 19, 0});
    rig.answer("OUTPUT", 3, 1);
    rig.inventory.InitCardArrays();
    metrics.inventory(rig.inventory.image());
    EXPECT_EQ(value(card("tessivar_card_errors_total", "output", 3)), "8");
}

// The controller says the same of an empty slot and of a card that does not answer: only a
// card that has answered is a card, and only such a card can be offline.
TEST_F(Metrics, ASlotWhoseCardNeverAnsweredHasNoSeriesAndOneThatDidIsOfflineWhenItStops) {
    const std::string command = testing::statusCommand("OUTPUT", 2);
    const auto noCard = [&] {
        rig.channel.replies[command] =
            testing::cardReply(command, testing::expectedWords("OUTPUT", 2), {}, 0, true);
    };
    noCard();
    rig.inventory.InitCardArrays();
    FrameMetrics fresh("studio A");
    fresh.inventory(rig.inventory.image());
    const auto seriesOfOutput2 = [&] {
        std::vector<std::string> found;
        for (const auto& [series, v] : samples(fresh.exposition()))
            if (series.find("kind=\"output\",card=\"2\"") != std::string::npos)
                found.push_back(series + " " + v);
        return found;
    };
    EXPECT_EQ(seriesOfOutput2(), std::vector<std::string>{});
    const std::string online = card("tessivar_card_online", "output", 2);
    const std::string temperature = card("tessivar_card_temperature_celsius", "output", 2);

    // It answers: a card. It stops: offline, without a temperature it did not read, also
    // after the frame is read again while it still does not answer.
    const struct {
        bool answers;
        bool reinventory;
        const char* online;
        const char* temperature;
    } steps[] = {{true, false, "1", "61"},
                 {false, false, "0", "absent"},
                 {false, true, "0", "absent"},
                 {true, true, "1", "61"}};
    for (const auto& step : steps) {
        if (step.answers)
            rig.poll("OUTPUT", 2, {{1, 0x0070}, {10, testing::temperatureWord(3, 61)}}, 0);
        else
            noCard();
        if (step.reinventory) {
            rig.inventory.InitCardArrays();
            fresh.inventory(rig.inventory.image());
        } else {
            rig.pollAgain("OUTPUT", 2);
            fresh.card(*rig.inventory.outputCard(2), 1, 2);
        }
        const auto all = samples(fresh.exposition());
        EXPECT_EQ(all.count(online) ? all.at(online) : "absent", step.online)
            << step.answers << step.reinventory;
        EXPECT_EQ(all.count(temperature) ? all.at(temperature) : "absent", step.temperature)
            << step.answers << step.reinventory;
    }
}

// A card that was already dead when the monitor started has its series, offline, once the
// inventory remembers it from an earlier run; the operator's read anew forgets it.
TEST_F(Metrics, ARememberedCardThatIsDeadAtTheStartIsExportedOffline) {
    rig.silence("OUTPUT", 3);
    rig.inventory.InitCardArrays();
    const std::string online = card("tessivar_card_online", "output", 3);
    FrameMetrics started("studio A");
    started.inventory(rig.inventory.image());
    EXPECT_EQ(samples(started.exposition()).count(online), 0U) << "an empty slot has no series";

    rig.inventory.remember({{"OUTPUT", 3}});
    FrameMetrics restarted("studio A");
    restarted.inventory(rig.inventory.image());
    EXPECT_EQ(samples(restarted.exposition()).at(online), "0");
    restarted.inventory(rig.inventory.image());
    EXPECT_EQ(samples(restarted.exposition()).at(online), "0");

    rig.inventory.remember({});
    restarted.inventory(rig.inventory.image(), true);
    EXPECT_EQ(samples(restarted.exposition()).count(online), 0U);
}

// The controller's own temperature and its sync references, as it last stated them; nothing
// before it has been read.
TEST_F(Metrics, TheControllersTemperatureAndSyncReferences) {
    auto series = [this](const std::string& name) { return value(name); };
    EXPECT_EQ(series("tessivar_controller_temperature_celsius{frame=\"studio A\"}"), "absent");
    ControllerReading r;
    r.temperature = 47;
    r.sync = {std::string("SYNC 1 OK 625"), std::string("SYNC 2 BAD")};
    metrics.controller(r);
    EXPECT_EQ(series("tessivar_controller_temperature_celsius{frame=\"studio A\"}"), "47");
    const struct {
        const char* reference;
        const char* state;
        const char* value;
    } states[] = {{"1", "OK", "1"}, {"1", "BAD", "0"}, {"1", "NO SYNC", "0"},
                  {"2", "OK", "0"}, {"2", "BAD", "1"}, {"2", "NO SYNC", "0"}};
    for (const auto& s : states)
        EXPECT_EQ(
            series(std::string("tessivar_sync_reference_state{frame=\"studio A\",reference=\"") +
                   s.reference + "\",state=\"" + s.state + "\"}"),
            s.value)
            << s.reference << " " << s.state;
    // A reading without an answer keeps what was known; a new one replaces it.
    ControllerReading unanswered;
    metrics.controller(unanswered);
    EXPECT_EQ(series("tessivar_controller_temperature_celsius{frame=\"studio A\"}"), "47");
    ControllerReading later;
    later.sync[1] = "sync 2 no sync";
    metrics.controller(later);
    EXPECT_EQ(
        series(
            "tessivar_sync_reference_state{frame=\"studio A\",reference=\"2\",state=\"NO SYNC\"}"),
        "1");
}

TEST_F(Metrics, EveryKindOfCardIsLabelledAndOnlyTheRailsItCarriesAreShown) {
    const auto all = samples(metrics.exposition());
    for (const char* kind :
         {"input", "output", "matrix", "power_supply", "output_monitor", "fan_controller"})
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& s) {
            return s.first.rfind("tessivar_card_online{", 0) == 0 &&
                   s.first.find(std::string("kind=\"") + kind + "\"") != std::string::npos;
        })) << kind;
    // An HD fibre output card (subtype 11) carries the 3.3 V and 28 V rails only: its 5 V and
    // 4.5 V flags mean nothing, and a bad 28 V rail shows.
    rig.poll("OUTPUT", 1, {{1, 0x000B | 0x0010 | 0x0020 | 0x0080}}, 0);
    metrics.card(*rig.inventory.outputCard(1), 1, 1);
    const std::string prefix =
        "tessivar_card_rail_ok{frame=\"studio A\",kind=\"output\",card=\"1\",rail=\"";
    std::map<std::string, std::string> rails;
    for (const auto& [series, v] : samples(metrics.exposition()))
        if (series.rfind(prefix, 0) == 0)
            rails[series.substr(prefix.size(), series.size() - prefix.size() - 2)] = v;
    EXPECT_EQ(rails, (std::map<std::string, std::string>{{"3.3V", "1"}, {"28V", "0"}}));

    // Supplies and fan controllers report no rails at all, whatever their words hold; the
    // output monitor two.
    const struct {
        const char* kind;
        int slot;
        std::set<std::string> rails;
    } kinds[] = {
        {"power_supply", 1, {}},
        {"output_monitor", 17, {"3.3V", "28V"}},
        {"fan_controller", 18, {}},
    };
    for (const auto& k : kinds) {
        const clsQuorvelBoard* r = rig.poll("POWER", k.slot, {{1, 0}, {2, 0}, {3, 0}}, 0);
        ASSERT_NE(r, nullptr) << k.kind;
        metrics.card(*r, 4, static_cast<std::int16_t>(k.slot));
        const std::string railsOf =
            std::string("tessivar_card_rail_ok{frame=\"studio A\",kind=\"") + k.kind +
            "\",card=\"" + std::to_string(k.slot) + "\",rail=\"";
        std::set<std::string> shown;
        for (const auto& [series, v] : samples(metrics.exposition()))
            if (series.rfind(railsOf, 0) == 0)
                shown.insert(series.substr(railsOf.size(), series.size() - railsOf.size() - 2));
        EXPECT_EQ(shown, k.rails) << k.kind;
    }
}

TEST_F(Metrics, TheLinkItsCountsAndItsRoundTripsAreOneWellFormedHistogram) {
    LinkStats stats;
    stats.commands = 10;
    stats.unanswered = 2;
    stats.reconnects = 1;
    stats.buckets = {3, 1, 0, 0, 0, 2, 0, 1, 1};
    stats.seconds = 12.5;
    metrics.linkStats(stats);
    LinkStatus lost;
    lost.state = LinkState::Lost;
    lost.reason = "the controller has stopped answering";
    metrics.link(lost);
    const auto all = samples(metrics.exposition());
    EXPECT_EQ(all.at("tessivar_link_up{frame=\"studio A\"}"), "0");
    EXPECT_EQ(all.at("tessivar_link_state{frame=\"studio A\",state=\"lost\"}"), "1");
    EXPECT_EQ(all.at("tessivar_link_state{frame=\"studio A\",state=\"connected\"}"), "0");
    EXPECT_EQ(all.at("tessivar_commands_total{frame=\"studio A\"}"), "10");
    EXPECT_EQ(all.at("tessivar_command_timeouts_total{frame=\"studio A\"}"), "2");
    EXPECT_EQ(all.at("tessivar_reconnects_total{frame=\"studio A\"}"), "1");
    // Cumulative, ending at +Inf with the count.
    const std::vector<std::pair<const char*, const char*>> buckets = {
        {"0.001", "3"}, {"0.005", "4"}, {"0.01", "4"}, {"0.025", "4"}, {"0.05", "4"},
        {"0.1", "6"},   {"0.5", "6"},   {"5", "7"},    {"+Inf", "8"}};
    for (const auto& [le, count] : buckets)
        EXPECT_EQ(all.at(std::string("tessivar_command_round_trip_seconds_bucket{frame=\"studio "
                                     "A\",le=\"") +
                         le + "\"}"),
                  count)
            << le;
    EXPECT_EQ(all.at("tessivar_command_round_trip_seconds_count{frame=\"studio A\"}"), "8");
    EXPECT_EQ(all.at("tessivar_command_round_trip_seconds_sum{frame=\"studio A\"}"), "12.5");
}

TEST_F(Metrics, ControllerStateAndAlarmsFollowThePollCyclesEvents) {
    EXPECT_EQ(value("tessivar_controller_state{frame=\"studio A\",state=\"ACTIVE\"}"), "absent");
    // Every state is a series of its own, whichever the controller is in: an ACTIVE that
    // turns STANDBY is a 1 that turns 0, not a series that vanishes.
    const struct {
        const char* raw;
        const char* active;
        const char* standby;
        const char* single;
        const char* unknown;
    } states[] = {
        {"Controller is ACTIVE", "1", "0", "0", "0"},
        {"Controller is STANDBY", "0", "1", "0", "0"},
        {"Controller is SINGLE", "0", "0", "1", "0"},
        {"comm error", "0", "0", "0", "1"},
    };
    PollEvent state;
    state.kind = PollEvent::Kind::ControllerState;
    for (const auto& st : states) {
        state.raw = st.raw;
        metrics.event(state);
        const std::string prefix = "tessivar_controller_state{frame=\"studio A\",state=\"";
        EXPECT_EQ(value(prefix + "ACTIVE\"}"), st.active) << st.raw;
        EXPECT_EQ(value(prefix + "STANDBY\"}"), st.standby) << st.raw;
        EXPECT_EQ(value(prefix + "SINGLE\"}"), st.single) << st.raw;
        EXPECT_EQ(value(prefix + "unknown\"}"), st.unknown) << st.raw;
    }
    state.raw = "Controller is ACTIVE";
    metrics.event(state);
    PollEvent alarm;
    alarm.kind = PollEvent::Kind::Alarm;
    alarm.raw = "Alarms:\r\nOUT 3 temperature 78C\r\nFAN:\r\nPWR 4 fan 2 stopped\r\nPWR 2 fan 1 "
                "stopped\r\n";
    metrics.event(alarm);
    const auto all = samples(metrics.exposition());
    EXPECT_EQ(all.at("tessivar_controller_state{frame=\"studio A\",state=\"ACTIVE\"}"), "1");
    EXPECT_EQ(all.at("tessivar_alarms{frame=\"studio A\",group=\"fan\"}"), "2");
    EXPECT_EQ(all.at("tessivar_alarms{frame=\"studio A\",group=\"power\"}"), "0");
}

// What an engineer asks of a monitor besides the readings: when the poll cycle last went
// round and how long it took, when each card last answered, the frame's type and the cards'
// firmware.
// Several frames scraped at once are one exposition: each family once, with every frame's
// samples after its one HELP and TYPE, in the order the frames are given.
TEST_F(Metrics, SeveralFramesAreOneExpositionWithEachFamilyOnce) {
    poll("INPUT", 2, {{1, 0x0070}, {3, testing::temperatureWord(3, 52)}}, 5);
    FrameMetrics other("studio B");
    other.inventory(rig.inventory.image());
    other.card(*rig.inventory.inputCard(2), 2, 2);
    LinkStatus up;
    up.state = LinkState::Connected;
    other.link(up);

    EXPECT_EQ(FrameMetrics::exposition({&metrics}), metrics.exposition());
    const std::string both = FrameMetrics::exposition({&metrics, &other});
    const auto all = samples(both); // checks each family once, its samples after it
    EXPECT_EQ(all.size(),
              samples(metrics.exposition()).size() + samples(other.exposition()).size());
    EXPECT_EQ(all.at(card("tessivar_card_errors_total", "input", 2)), "5");
    EXPECT_EQ(all.at("tessivar_card_errors_total{frame=\"studio B\",kind=\"input\",card=\"2\"}"),
              "5");
    EXPECT_EQ(all.at("tessivar_link_up{frame=\"studio A\"}"), "0");
    EXPECT_EQ(all.at("tessivar_link_up{frame=\"studio B\"}"), "1");
    // Within a family the frames keep their order.
    EXPECT_LT(both.find("tessivar_link_up{frame=\"studio A\"}"),
              both.find("tessivar_link_up{frame=\"studio B\"}"));
    EXPECT_LT(both.find("tessivar_link_up{frame=\"studio B\"}"),
              both.find("# HELP tessivar_link_state "));
    EXPECT_EQ(
        FrameMetrics::exposition({&other, &metrics}).find("tessivar_link_up{frame=\"studio B\"}"),
        both.find("tessivar_link_up{frame=\"studio A\"}"));
}

// A snapshot is what the frame was when it was taken: the frame goes on changing, its cards
// among them, and the snapshot does not move; a copy likewise.
TEST_F(Metrics, ASnapshotStaysAsItWasTaken) {
    poll("INPUT", 2, {{1, 0x0070}, {3, testing::temperatureWord(3, 44)}}, 5);
    const auto snapshot = metrics.snapshot();
    const FrameMetrics copy = metrics;
    const std::string before = snapshot->exposition();
    EXPECT_EQ(copy.exposition(), before);
    poll("INPUT", 2, {{1, 0x0070}, {3, testing::temperatureWord(3, 61)}}, 9);
    rig.silence("INPUT", 1);
    metrics.card(*rig.inventory.inputCard(1), 2, 1);
    LinkStatus lost;
    lost.state = LinkState::Lost;
    metrics.link(lost);
    metrics.inventory(rig.inventory.image(), true);
    EXPECT_EQ(value(card("tessivar_card_temperature_celsius", "input", 2)), "61");
    EXPECT_EQ(snapshot->exposition(), before);
    EXPECT_EQ(copy.exposition(), before);
    // And a snapshot of the changed frame is the frame now.
    EXPECT_EQ(metrics.snapshot()->exposition(), metrics.exposition());
}

TEST(MetricsOfThePolling, RoundsLastSeenFrameTypeAndFirmware) {
    double now = 1'800'000'000;
    FrameMetrics metrics("studio A", [&now] { return now; });
    CardRig rig;
    rig.scriptFrame({1, 1, 0, 0, 0});
    rig.channel.replies["FT"] = "FT\r\nFrame Type: 7 128x128 HD/SD multirate frame\r\n\r\n>";
    rig.boot();
    metrics.inventory(rig.inventory.image());
    const auto value = [&metrics](const std::string& series) {
        const auto all = samples(metrics.exposition());
        const auto it = all.find(series);
        return it == all.end() ? std::string("absent") : it->second;
    };
    EXPECT_EQ(value("tessivar_frame_info{frame=\"studio A\",type=\"7\",description=\"128x128 "
                    "HD/SD multirate frame\"}"),
              "1");
    EXPECT_EQ(value("tessivar_poll_round_seconds{frame=\"studio A\"}"), "absent");
    EXPECT_EQ(value("tessivar_last_poll_round_timestamp_seconds{frame=\"studio A\"}"), "absent");

    now += 10;
    metrics.card(*rig.poll("OUTPUT", 1, {{1, 0x0070}, {10, testing::temperatureWord(12, 40)}}), 1,
                 1);
    const std::string output1 = "frame=\"studio A\",kind=\"output\",card=\"1\"";
    EXPECT_EQ(value("tessivar_card_last_seen_timestamp_seconds{" + output1 + "}"), "1800000010");
    EXPECT_EQ(value("tessivar_card_info{" + output1 + ",subtype=\"HD\",firmware=\"12\"}"), "1");

    now += 2.5;
    metrics.roundCompleted(1.25);
    EXPECT_EQ(value("tessivar_poll_round_seconds{frame=\"studio A\"}"), "1.25");
    EXPECT_EQ(value("tessivar_last_poll_round_timestamp_seconds{frame=\"studio A\"}"),
              "1800000012.5");

    // Silent, it was last seen when it last answered; answering again moves the time on.
    now += 30;
    rig.silence("OUTPUT", 1);
    metrics.card(*rig.inventory.outputCard(1), 1, 1);
    EXPECT_EQ(value("tessivar_card_last_seen_timestamp_seconds{" + output1 + "}"), "1800000010");
    metrics.card(*rig.poll("OUTPUT", 1, {{1, 0x0070}}), 1, 1);
    EXPECT_EQ(value("tessivar_card_last_seen_timestamp_seconds{" + output1 + "}"), "1800000042.5");
}

} // namespace
} // namespace tessivar
