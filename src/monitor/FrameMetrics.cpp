#include "monitor/FrameMetrics.h"

#include "commands/CardCategories.h"
#include "model/AlarmText.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/CardHealth.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace tessivar {

namespace {

constexpr const char* kStates[] = {"connecting", "connected", "lost", "closed"};
constexpr const char* kControllerStates[] = {"ACTIVE", "STANDBY", "SINGLE"};
// Every state the series tells, one series each: the ones the controller names and one for an
// answer that names none.
constexpr const char* kControllerSeries[] = {"ACTIVE", "STANDBY", "SINGLE", "unknown"};

double systemUnixNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "Frame Type: 7 128x128 HD/SD multirate frame" (the reply as the frame record keeps it): the
// code and the words after it.
std::pair<std::string, std::string> frameTypeWords(const std::string& code,
                                                   const std::string& info) {
    std::string words;
    if (const std::size_t at = info.find(": " + code + " "); at != std::string::npos)
        words = info.substr(at + code.size() + 3);
    while (!words.empty() && std::isspace(static_cast<unsigned char>(words.back())))
        words.pop_back();
    return {code, words};
}

std::string controllerStateOf(const std::string& raw) {
    for (const char* state : kControllerStates)
        if (raw.find(state) != std::string::npos)
            return state;
    return "unknown";
}

// A sync reference's state as the controller words it, in any letter case and with or without
// the format after it: "OK", "BAD" or "NO SYNC"; empty for anything else.
std::string syncStateOf(const std::string& said) {
    std::string upper = said;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* state : {"NO SYNC", "BAD", "OK"})
        if (upper.find(state) != std::string::npos)
            return state;
    return {};
}

// Power supplies and fan controllers report no rails in their status words, and the output
// monitor only two (its window's two lamps); the other cards those their subtype carries.
unsigned railsReported(const std::string& kind, const clsQuorvelBoard& record) {
    if (kind == "power_supply" || kind == "fan_controller")
        return 0;
    if (kind == "output_monitor")
        return R3_3 | R28;
    return railsCarried(record.boardType(), record.boardSubType());
}

int alarmCount(const AlarmGroupWrite& group) {
    return group.led == kRed ? static_cast<int>(group.rows.size()) : 0;
}

} // namespace

std::string escapeLabelValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string formatSampleValue(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    // The shortest text that reads back as the same number, in the C locale whatever the
    // user's is.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : "NaN";
}

void ExpositionWriter::family(const std::string& name, const char* type, const std::string& help) {
    std::string escaped;
    for (char c : help) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    families_.push_back({name, text_.size(), 0});
    text_ += "# HELP " + name + " " + escaped + "\n# TYPE " + name + " " + type + "\n";
    families_.back().samples = text_.size();
}

std::string mergeExpositions(const std::vector<const ExpositionWriter*>& parts) {
    struct Piece {
        std::string_view head;
        std::vector<std::string_view> samples;
    };
    std::vector<Piece> merged;
    std::map<std::string_view, std::size_t> index;
    std::size_t size = 0;
    for (const ExpositionWriter* part : parts) {
        const std::string& text = part->text();
        const auto& families = part->families();
        for (std::size_t i = 0; i < families.size(); ++i) {
            const auto& f = families[i];
            const std::size_t end = i + 1 < families.size() ? families[i + 1].head : text.size();
            const std::string_view samples(text.data() + f.samples, end - f.samples);
            const auto [at, added] = index.emplace(std::string_view(f.name), merged.size());
            if (added) {
                merged.push_back({std::string_view(text.data() + f.head, f.samples - f.head), {}});
                size += merged.back().head.size();
            }
            merged[at->second].samples.push_back(samples);
            size += samples.size();
        }
    }
    std::string out;
    out.reserve(size);
    for (const Piece& piece : merged) {
        out += piece.head;
        for (const std::string_view samples : piece.samples)
            out += samples;
    }
    return out;
}

WrittenLabels writeLabels(const MetricLabels& labels) {
    WrittenLabels out;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0)
            out.text += ',';
        out.text += labels[i].first + "=\"" + escapeLabelValue(labels[i].second) + '"';
    }
    return out;
}

WrittenLabels withLabel(const WrittenLabels& labels, const std::string& name,
                        const std::string& value) {
    WrittenLabels out = labels;
    if (!out.text.empty())
        out.text += ',';
    out.text += name + "=\"" + escapeLabelValue(value) + '"';
    return out;
}

void ExpositionWriter::sample(const std::string& name, const MetricLabels& labels, double value) {
    sample(name, writeLabels(labels), value);
}

void ExpositionWriter::sample(const std::string& name, const WrittenLabels& labels, double value) {
    text_ += name;
    if (!labels.text.empty()) {
        text_ += '{';
        text_ += labels.text;
        text_ += '}';
    }
    text_ += ' ';
    text_ += formatSampleValue(value);
    text_ += '\n';
}

std::string cardKindLabel(const clsQuorvelBoard& record) {
    const std::string& category = record.boardType();
    if (category == kCategoryInput)
        return "input";
    if (category == kCategoryOutput)
        return "output";
    if (category == kCategoryMatrix)
        return "matrix";
    if (category == kCategoryOutputOption)
        return "output_option";
    if (category == kCategoryPower) {
        if (record.boardIndex() == kOutputMonitorSlot)
            return "output_monitor";
        if (record.boardIndex() >= kFirstFanControllerSlot)
            return "fan_controller";
        return "power_supply";
    }
    return {};
}

FrameMetrics::FrameMetrics(std::string frame, UnixClock unixNow)
    : frame_(std::move(frame)), unixNow_(unixNow ? std::move(unixNow) : UnixClock(systemUnixNow)) {}

void FrameMetrics::take(const Key& key, const clsQuorvelBoard& record) {
    CardState& c = cards_[key];
    // A whole frame's text is written for each scrape: its thousands of samples share a few
    // hundred label sets.
    if (c.labels.text.empty())
        c.labels = writeLabels(cardLabels(key));
    c.online = record.isBoardValid();
    // A card that stopped answering keeps its last readings: it is its online series that
    // tells.
    if (!c.online)
        return;
    c.answered = true;
    c.lastSeen = unixNow_();
    c.temperature = record.temperature();
    c.subType = record.boardSubType();
    c.firmware = std::to_string(record.SWrevision());
    c.railsCarried = railsReported(key.first, record);
    const RailFlags flags = railFlags(record);
    c.railsOk = 0;
    for (Rail rail : kRails)
        if (railOk(flags, rail))
            c.railsOk |= rail;
    if (key.first == "power_supply") {
        c.volts = record.outputPowerVoltage();
        c.amperes = record.outputPowerCurrent();
        c.fanVolts = {record.fanVoltage(1), record.fanVoltage(2)};
    }
    if (key.first == "fan_controller") {
        std::vector<bool> fans;
        if (record.getFanStatus(fans) && fans.size() > 1)
            c.fans.assign(fans.begin() + 1, fans.end());
        c.active = record.fanControllerActive();
    }
    ErrorCount& e = errors_[key];
    const std::int64_t total = record.errorCount();
    if (!e.seen)
        e.counted = static_cast<std::uint64_t>(std::max<std::int64_t>(total, 0));
    else if (total >= e.lastTotal)
        e.counted += static_cast<std::uint64_t>(total - e.lastTotal);
    else // the frame's counter was cleared: what it counts now is new
        e.counted += static_cast<std::uint64_t>(std::max<std::int64_t>(total, 0));
    e.lastTotal = total;
    e.seen = true;
}

void FrameMetrics::inventory(const clsCardInventory::Image& image, bool anew) {
    if (image.frame && !image.frame->getFrameType().empty())
        frameType_ = frameTypeWords(image.frame->getFrameType(), image.frame->getFrameInfo());
    std::map<Key, CardState> before;
    before.swap(cards_);
    for (const auto* list :
         {&image.inputs, &image.outputs, &image.matrices, &image.power, &image.outputOptions})
        for (const auto& record : *list) {
            if (!record)
                continue;
            const Key key{cardKindLabel(*record), record->boardIndex()};
            if (auto known = before.find(key); known != before.end())
                cards_[key] = std::move(known->second);
            take(key, *record);
            const bool remembered =
                image.remembered.count({record->boardType(), record->boardIndex()}) != 0;
            if (remembered)
                cards_[key].answered = true;
            else if (anew && !record->isBoardValid())
                cards_[key].answered = false;
        }
}

void FrameMetrics::controller(const ControllerReading& reading) {
    if (reading.temperature)
        controllerTemperature_ = reading.temperature;
    for (std::size_t s = 0; s < sync_.size(); ++s)
        if (reading.sync[s])
            sync_[s] = reading.sync[s];
}

void FrameMetrics::card(const clsQuorvelBoard& record, std::int16_t, std::int16_t number) {
    take({cardKindLabel(record), number}, record);
}

void FrameMetrics::event(const PollEvent& event) {
    if (event.kind == PollEvent::Kind::ControllerState)
        controllerState_ = controllerStateOf(event.raw);
    else if (event.kind == PollEvent::Kind::Alarm)
        alarmText_ = event.raw;
}

void FrameMetrics::link(const LinkStatus& status) {
    link_ = status;
}

void FrameMetrics::linkStats(const LinkStats& stats) {
    stats_ = stats;
}

void FrameMetrics::roundCompleted(double seconds) {
    roundSeconds_ = seconds;
    roundEndedAt_ = unixNow_();
}

MetricLabels
FrameMetrics::labels(std::initializer_list<std::pair<std::string, std::string>> more) const {
    MetricLabels out{{"frame", frame_}};
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

MetricLabels FrameMetrics::cardLabels(const Key& key) const {
    return labels({{"kind", key.first}, {"card", std::to_string(key.second)}});
}

std::string FrameMetrics::exposition() const {
    return write().text();
}

ExpositionWriter FrameMetrics::write() const {
    ExpositionWriter w;
    const LinkState state = link_ ? link_->state : LinkState::Opening;

    w.family("tessivar_link_up", "gauge",
             "1 while the link to the frame controller is connected, 0 otherwise.");
    w.sample("tessivar_link_up", labels({}), state == LinkState::Connected ? 1 : 0);
    w.family("tessivar_link_state", "gauge", "The link's state: 1 for the state it is in.");
    for (const char* name : kStates)
        w.sample("tessivar_link_state", labels({{"state", name}}),
                 linkStateText(state) == std::string(name) ? 1 : 0);
    w.family("tessivar_commands_total", "counter", "Command lines sent to the frame controller.");
    w.sample("tessivar_commands_total", labels({}), static_cast<double>(stats_.commands));
    w.family("tessivar_command_timeouts_total", "counter",
             "Commands the frame controller answered nothing to.");
    w.sample("tessivar_command_timeouts_total", labels({}), static_cast<double>(stats_.unanswered));
    w.family("tessivar_reconnects_total", "counter", "Times the link came back after it was lost.");
    w.sample("tessivar_reconnects_total", labels({}), static_cast<double>(stats_.reconnects));
    w.family("tessivar_command_round_trip_seconds", "histogram",
             "Time from a command line going out to its reply, for answered commands.");
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < LinkStats::kBounds.size(); ++i) {
        cumulative += stats_.buckets[i];
        w.sample("tessivar_command_round_trip_seconds_bucket",
                 labels({{"le", formatSampleValue(LinkStats::kBounds[i])}}),
                 static_cast<double>(cumulative));
    }
    cumulative += stats_.buckets.back();
    w.sample("tessivar_command_round_trip_seconds_bucket", labels({{"le", "+Inf"}}),
             static_cast<double>(cumulative));
    w.sample("tessivar_command_round_trip_seconds_sum", labels({}), stats_.seconds);
    w.sample("tessivar_command_round_trip_seconds_count", labels({}),
             static_cast<double>(cumulative));

    w.family("tessivar_poll_round_seconds", "gauge",
             "How long the poll cycle's last completed round took, every card and frame-wide "
             "step once.");
    if (roundSeconds_)
        w.sample("tessivar_poll_round_seconds", labels({}), *roundSeconds_);
    w.family("tessivar_last_poll_round_timestamp_seconds", "gauge",
             "When the poll cycle last completed a round, in seconds since 1970.");
    if (roundSeconds_)
        w.sample("tessivar_last_poll_round_timestamp_seconds", labels({}), roundEndedAt_);

    w.family("tessivar_frame_info", "gauge",
             "The frame's type as the controller names it: its code and its words.");
    if (frameType_)
        w.sample("tessivar_frame_info",
                 labels({{"type", frameType_->first}, {"description", frameType_->second}}), 1);
    w.family("tessivar_controller_state", "gauge",
             "The frame controller's state as it last answered: 1 for that state, 0 for the "
             "others.");
    if (!controllerState_.empty())
        for (const char* named : kControllerSeries)
            w.sample("tessivar_controller_state", labels({{"state", named}}),
                     controllerState_ == named ? 1 : 0);
    w.family("tessivar_controller_temperature_celsius", "gauge",
             "The frame controller's own temperature as it last reported it.");
    if (controllerTemperature_)
        w.sample("tessivar_controller_temperature_celsius", labels({}), *controllerTemperature_);
    w.family("tessivar_sync_reference_state", "gauge",
             "A sync reference's state as the frame controller last stated it: 1 for that "
             "state.");
    for (std::size_t s = 0; s < sync_.size(); ++s) {
        if (!sync_[s])
            continue;
        const std::string said = syncStateOf(*sync_[s]);
        for (const char* name : {"OK", "BAD", "NO SYNC"})
            w.sample("tessivar_sync_reference_state",
                     labels({{"reference", std::to_string(s + 1)}, {"state", name}}),
                     said == name ? 1 : 0);
    }
    w.family("tessivar_alarms", "gauge", "Alarms the frame controller lists, by group.");
    if (alarmText_) {
        const AlarmWrites alarms = parseAlarms(*alarmText_);
        w.sample("tessivar_alarms", labels({{"group", "overtemp"}}), alarmCount(alarms.overtemp));
        w.sample("tessivar_alarms", labels({{"group", "power"}}), alarmCount(alarms.power));
        w.sample("tessivar_alarms", labels({{"group", "fan"}}), alarmCount(alarms.fan));
    }

    w.family("tessivar_card_online", "gauge", "1 while the card answers its status command.");
    eachCard([&](const Key&, const CardState& c) {
        w.sample("tessivar_card_online", c.labels, c.online ? 1 : 0);
    });
    w.family("tessivar_card_info", "gauge",
             "The card's subtype and firmware revision, as labels, as it last answered.");
    eachCard([&](const Key&, const CardState& c) {
        w.sample("tessivar_card_info",
                 withLabel(withLabel(c.labels, "subtype", c.subType), "firmware", c.firmware), 1);
    });
    w.family("tessivar_card_last_seen_timestamp_seconds", "gauge",
             "When the card last answered its status command, in seconds since 1970.");
    eachCard([&](const Key&, const CardState& c) {
        w.sample("tessivar_card_last_seen_timestamp_seconds", c.labels, c.lastSeen);
    });
    w.family("tessivar_card_temperature_celsius", "gauge",
             "The card's temperature, while it answers.");
    eachCard([&](const Key& key, const CardState& c) {
        if (c.online && key.first != "output_option")
            w.sample("tessivar_card_temperature_celsius", c.labels, c.temperature);
    });
    w.family("tessivar_card_rail_ok", "gauge",
             "1 while a supply rail the card carries is good, 0 when it is bad; only while the "
             "card answers.");
    eachCard([&](const Key&, const CardState& c) {
        for (Rail rail : kRails)
            if (c.online && (c.railsCarried & rail))
                w.sample("tessivar_card_rail_ok", withLabel(c.labels, "rail", railName(rail)),
                         (c.railsOk & rail) ? 1 : 0);
    });
    w.family("tessivar_card_errors_total", "counter",
             "Communication errors the card counted, never going down when the frame clears "
             "them.");
    eachCard([&](const Key& key, const CardState& c) {
        if (auto e = errors_.find(key); e != errors_.end())
            w.sample("tessivar_card_errors_total", c.labels,
                     static_cast<double>(e->second.counted));
    });

    // Each family's samples follow its own header.
    const struct {
        const char* name;
        const char* help;
        double (*value)(double volts, double amperes);
    } supplies[] = {
        {"tessivar_supply_volts", "A power supply's output voltage, while it answers.",
         [](double v, double) { return v; }},
        {"tessivar_supply_amperes", "A power supply's output current, while it answers.",
         [](double, double a) { return a; }},
        {"tessivar_supply_watts", "A power supply's output power, while it answers.",
         [](double v, double a) { return v * a; }},
    };
    for (const auto& family : supplies) {
        w.family(family.name, "gauge", family.help);
        eachCard([&](const Key&, const CardState& c) {
            if (c.online && c.volts && c.amperes)
                w.sample(family.name, c.labels, family.value(*c.volts, *c.amperes));
        });
    }
    double frameWatts = 0;
    for (const auto& [key, c] : cards_)
        if (c.online && c.volts && c.amperes)
            frameWatts += *c.volts * *c.amperes;
    w.family("tessivar_frame_power_watts", "gauge",
             "The frame's overall power: the sum over the supplies that answer.");
    w.sample("tessivar_frame_power_watts", labels({}), frameWatts);
    w.family("tessivar_fan_ok", "gauge",
             "1 while a fan of a fan controller runs, 0 when failed; only while the controller "
             "answers.");
    eachCard([&](const Key&, const CardState& c) {
        for (std::size_t fan = 0; c.online && fan < c.fans.size(); ++fan)
            w.sample("tessivar_fan_ok", withLabel(c.labels, "fan", std::to_string(fan + 1)),
                     c.fans[fan] ? 1 : 0);
    });
    // A supply's fan is judged by its voltage, as the console judges it: 0 V is a stopped fan.
    w.family("tessivar_supply_fan_volts", "gauge",
             "The voltage of a power supply's fan 1 or 2 (0 for a stopped fan); only while the "
             "supply answers.");
    eachCard([&](const Key&, const CardState& c) {
        for (std::size_t fan = 0; c.online && c.fanVolts && fan < c.fanVolts->size(); ++fan)
            w.sample("tessivar_supply_fan_volts",
                     withLabel(c.labels, "fan", std::to_string(fan + 1)), (*c.fanVolts)[fan]);
    });
    w.family("tessivar_fan_controller_active", "gauge",
             "1 while the fan controller is active; only while it answers.");
    eachCard([&](const Key&, const CardState& c) {
        if (c.online && c.active)
            w.sample("tessivar_fan_controller_active", c.labels, *c.active ? 1 : 0);
    });
    return w;
}

} // namespace tessivar
