#pragma once
// The frame's state as Prometheus reads it: the text exposition format (version 0.0.4), with
// names and units as Prometheus names them, every series labelled by the frame, and per card
// by its kind and number. It is fed what the frame engine publishes (the frame after each
// inventory, each card as it is polled, the poll cycle's events, the link's state and counts)
// and never asks the frame anything, so writing it never waits on the link.
//
// Counters only ever grow: a card's error total that the frame clears starts counting again on
// top of what was counted, and a card that an inventory no longer finds keeps its count for
// when it comes back, while its series leave the exposition.
//
// The controller tells an empty slot and a card that does not answer alike, so a slot is a
// card here once its card has answered: until then it has no series (an empty slot is no
// offline card), and from then on a card that stops answering is offline, also across an
// inventory that counts its slot again. An offline card keeps its online, info, last-seen
// and error series, but no reading it did not read: a temperature from before it went is no
// temperature now.

#include "link/LinkSupervisor.h"
#include "monitor/MonitorPorts.h"
#include "monitor/clsCardInventory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessivar {

class clsQuorvelBoard;

using MetricLabels = std::vector<std::pair<std::string, std::string>>;

// A label value as the format writes it: backslash, double quote and line feed escaped.
std::string escapeLabelValue(std::string_view value);
// A sample value: whole numbers without a fraction or exponent, "NaN", "+Inf", "-Inf".
std::string formatSampleValue(double value);

// Labels as the format writes them between the braces, escaped: written once for the many
// samples of a card.
struct WrittenLabels {
    std::string text;
};
WrittenLabels writeLabels(const MetricLabels& labels);

// Families in the order they are opened; each family's samples follow its HELP and TYPE lines.
class ExpositionWriter {
public:
    ExpositionWriter() = default;
    // Room for this many bytes, when the size is known from the last time.
    explicit ExpositionWriter(std::size_t expected) { room(expected); }

    // type: "gauge", "counter" or "histogram".
    void family(std::string_view name, std::string_view type, std::string_view help);
    // name is the family's, or with "_bucket", "_sum", "_count" for a histogram.
    void sample(std::string_view name, const MetricLabels& labels, double value);
    void sample(std::string_view name, const WrittenLabels& labels, double value);
    // The written labels and more after them, escaped as they are written.
    void sample(std::string_view name, const WrittenLabels& labels,
                std::initializer_list<std::pair<std::string_view, std::string_view>> more,
                double value);
    // written: labels already as the format writes them, without the braces, in two pieces
    // (a card's: its frame's and kind's, then its number).
    void sample(std::string_view name, std::string_view written, std::string_view writtenTail,
                std::initializer_list<std::pair<std::string_view, std::string_view>> more,
                double value);
    std::string_view text() const { return {data_.get(), size_}; }
    std::string take();
    // Empty again, keeping its room for the next text.
    void clear() { size_ = 0; }

private:
    // Where n more bytes go: the text's end, with room made for them.
    char* room(std::size_t n);

    // Not a std::string: making room in one would fill it with zeros first.
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

class FrameMetrics {
public:
    // The wall clock, in seconds since 1970.
    using UnixClock = std::function<double()>;

    // frame labels every series: the name the facility knows the frame by. unixNow: the
    // system's clock unless given.
    explicit FrameMetrics(std::string frame, UnixClock unixNow = {});

    // A copy for another thread to read while this one goes on changing. The cards are held
    // by value, side by side: a scrape reads every card of every frame, and a facility's
    // cards each on a page of its own cost it a page walk each (four times the writing on a
    // virtual machine), while a poll step's copy of a frame's few tens of kilobytes is cheap.
    std::shared_ptr<const FrameMetrics> snapshot() const;

    // The frame as an inventory read it: the cards present now. A slot the inventory
    // remembers a card in has the card's series even when it does not answer (offline); anew
    // (the operator read the frame again to forget what is gone), a silent card in a slot no
    // longer remembered has none.
    void inventory(const clsCardInventory::Image& image, bool anew = false);
    // A card as a poll just read it. treeCategory: 1 output, 2 input, 3 matrix, 4 power
    // supply, 5 fan controller.
    void card(const clsQuorvelBoard& record, std::int16_t treeCategory, std::int16_t number);
    // Controller state and alarm text changes.
    void event(const PollEvent& event);
    // The controller's own temperature and sync references, as it last answered them.
    void controller(const ControllerReading& reading);
    void link(const LinkStatus& status);
    void linkStats(const LinkStats& stats);
    // The poll cycle has been through all its steps once more, in this many seconds.
    void roundCompleted(double seconds);

    std::string exposition() const;
    // Several frames as one exposition, as a scrape of a monitor of several frames reads it:
    // the format allows a family's HELP and TYPE once with its samples together, so each
    // family is written once, followed by the samples of every frame in the order given; no
    // frame, no family.
    // expected: room to make at once (the size of the last one).
    static std::string exposition(const std::vector<const FrameMetrics*>& frames,
                                  std::size_t expected = 0);
    // The same in pieces, for a writer that hands each on before it writes the next: the
    // families in order (familyCount of them), each family's HELP and TYPE once, then each
    // frame's samples of it.
    static std::size_t familyCount();
    static void writeFamilyHead(std::size_t family, ExpositionWriter& w);
    void writeFamily(std::size_t family, ExpositionWriter& w) const;

private:
    // What a card last said, small: a frame's cards are copied whole for each snapshot.
    struct CardState {
        // When it last answered, in seconds since 1970.
        double lastSeen = 0;
        // Power supplies: output volts and amperes, and the volts of fans 1 and 2.
        std::array<float, 4> supply{};
        std::string subType;
        std::string firmware;
        int temperature = 0;
        std::uint8_t railsCarried = 0;
        std::uint8_t railsOk = 0;
        // Fan controllers: a bit per fan that runs, fan 1 the lowest.
        std::uint16_t fansOk = 0;
        std::uint8_t fanCount = 0;
        bool online = false;
        // The card has answered since an inventory found its slot.
        bool answered = false;
        bool supplyRead = false;
        bool activeRead = false;
        bool active = false;
    };
    struct ErrorCount {
        std::int64_t lastTotal = 0;
        std::uint64_t counted = 0;
        bool seen = false;
    };
    // The kind (its label's place among the kinds' labels, which sort as the labels do) and
    // the number: small, as a facility's frames hold tens of thousands of them.
    using Key = std::pair<std::uint8_t, std::int16_t>;
    // A card in the order of its key.
    struct Card {
        Key key;
        CardState state;
    };
    struct Errors {
        Key key;
        ErrorCount count;
    };
    enum class Family : int;
    // The card's state to change (added when new).
    CardState& change(const Key& key);
    void take(const Key& key, const clsQuorvelBoard& record);
    ErrorCount& errors(const Key& key);
    const ErrorCount* errorsOf(const Key& key) const;
    struct CardLabels;
    // The cards of the kinds from first to last that have answered, in their order, with
    // their labels as written (valid for the call).
    template <typename F> void eachCard(std::uint8_t first, std::uint8_t last, F f) const;
    void write(Family family, ExpositionWriter& w) const;
    void sample(ExpositionWriter& w, std::string_view name, double value) const;
    void sample(ExpositionWriter& w, std::string_view name,
                std::initializer_list<std::pair<std::string_view, std::string_view>> more,
                double value) const;
    std::string frame_;
    // frame="...": every frame-wide sample's labels.
    WrittenLabels frameLabels_;
    // frame="...",kind="...",card=" for each kind: a card's labels but for its number.
    std::shared_ptr<const std::vector<std::string>> cardLabels_;
    std::vector<Card> cards_;
    std::vector<Errors> errors_;
    std::optional<LinkStatus> link_;
    LinkStats stats_;
    std::string controllerState_;
    std::optional<std::string> alarmText_;
    std::optional<int> controllerTemperature_;
    std::array<std::optional<std::string>, 2> sync_;
    UnixClock unixNow_;
    // The frame type's code and its words, once read.
    std::optional<std::pair<std::string, std::string>> frameType_;
    std::optional<double> roundSeconds_;
    double roundEndedAt_ = 0;
};

// The kind label of a record: "input", "output", "matrix", "power_supply", "output_monitor",
// "fan_controller", "output_option"; empty for the frame record.
std::string cardKindLabel(const clsQuorvelBoard& record);

} // namespace tessivar
