#pragma once
// What the console knows of each card's health between polls: whether it answers (and since
// when it has not), which faults it has, and the frame controller's own temperature and sync
// references. It turns each fault's start and end into one event, never one per poll, and
// gives the tree, the summaries and the status bar the state to draw: an empty slot apart
// from a card that was answering and went offline, a card with a fault apart from a healthy
// one, and the worst state of a group of cards.
//
// It is fed what the frame engine publishes (the frame after each inventory, each card as it
// is polled, what the controller said of itself) and asks the frame nothing.

#include "common/Clock.h"
#include "monitor/CardHealth.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

class clsCardInventory;
class clsQuorvelBoard;

// In rising order of concern: a group of cards shows its worst.
enum class CardState {
    Absent,  // nothing has answered in the slot since the frame was read
    Ok,      // answers, no fault
    Errors,  // answers; its only fault is errors counted since they were last cleared
    Fault,   // answers, with a fault beyond its error count (heat, a rail, a fan, its output)
    Offline, // answered before and has stopped
};

// The one ranking every view of the frame draws (the tree's cards, categories and frame
// node, the summaries, the status bar, an overview of frames), in rising order: what most
// needs the operator's eye wins. A lost link outranks everything, since nothing shown of the
// frame is current then.
enum class Concern { Empty, Good, Errors, Fault, Offline, LinkLost };
Concern concernOf(CardState state);
// "link lost", "offline", "fault", "errors since last cleared", "good", "empty".
const char* concernText(Concern concern);

// One fault starting or ending.
struct FaultEvent {
    // The tree node's key and text ("OC3", "Output 3"); "FCStatus" and "Frame Controller
    // Status" for the frame controller.
    std::string cardKey;
    std::string card;
    // In the log's words: "OUTPUT 3 is at 88 °C (81 °C or more)."
    std::string text;
    bool starts = true;
    // Which fault of the card it is, the same for its start and its end: "hot", "rail 5V",
    // "fan 2", "output", "sync 1".
    std::string topic{};
    bool operator==(const FaultEvent&) const = default;
};

// What is known of one card.
struct CardStatus {
    CardState state = CardState::Absent;
    HealthKind kind = HealthKind::Input;
    // As of the last poll that found the card answering.
    CardFaults faults;
    CardReading reading;
    std::optional<LocalDateTime> offlineSince;
};

// The cards of the tree, as the status bar counts them.
struct HealthCounts {
    int online = 0; // answering, with or without faults
    int offline = 0;
    int faults = 0; // answering with a fault beyond errors
    int absent = 0;
    int errors = 0; // answering, with errors since they were last cleared and nothing worse
    bool operator==(const HealthCounts&) const = default;
};

// A card with errors since they were last cleared: its node's key and text, and the count.
struct CardErrors {
    std::string key;
    std::string card;
    std::int32_t errors = 0;
    bool operator==(const CardErrors&) const = default;
};

class FaultWatch {
public:
    explicit FaultWatch(IClock& clock) : clock_(&clock) {}

    // The frame as an inventory read it: input, output and matrix cards, power supplies and
    // fan controllers. Cards the frame no longer lists are forgotten; one that is still
    // listed keeps what was known of it, so reading the frame again tells nothing twice. A
    // slot the inventory remembers a card in is a card gone offline when it does not answer.
    // anew: the operator read the frame again to forget what is gone, so a silent card in a
    // slot the inventory no longer remembers is an empty slot from now on.
    std::vector<FaultEvent> inventory(const clsCardInventory& frame, bool anew = false);
    // Whether the frame has fan controllers: without, slots 18 and 19 are no cards of the tree.
    void setFanControllers(int count);
    // A card as a poll read it (the controller answered). treeCategory: 1 output, 2 input,
    // 3 matrix, 4 power supply, 5 fan controller.
    std::vector<FaultEvent> cardPolled(const clsQuorvelBoard& card, std::int16_t treeCategory,
                                       std::int16_t number);
    // What the frame controller said of its temperature and sync references.
    std::vector<FaultEvent> controllerRead(const ControllerReading& reading);

    // Nothing for a key that names no card of the frame.
    const CardStatus* status(const std::string& key) const;
    CardState state(const std::string& key) const;
    const ControllerFaults& controller() const { return controller_; }
    const ControllerReading& controllerReading() const { return controllerReading_; }

    // The worst state among the cards whose keys begin with prefix ("OC"; "" for every card),
    // Absent when there are none. The frame as a whole ("") also counts the controller's
    // faults.
    CardState worst(const std::string& prefix) const;
    // How many cards of each state among those whose keys begin with prefix.
    HealthCounts counts(const std::string& prefix = {}) const;
    // The ranking of the cards whose keys begin with prefix ("" for the frame with its
    // controller), or of the whole link when it is lost.
    Concern concern(const std::string& prefix, bool linkUp) const;
    // The cards answering with errors since they were last cleared, in the tree's order.
    std::vector<CardErrors> cardsWithErrors() const;

    // Grows with every change of a state or of the faults, so a view repaints only then.
    std::uint64_t revision() const { return revision_; }

private:
    struct Entry {
        CardStatus status;
        std::string card; // the tree node's text
        std::string name; // as the log names it: "OUTPUT 3", "Fan controller 1"
    };
    std::vector<FaultEvent> take(const std::string& key, const clsQuorvelBoard& record,
                                 std::int16_t treeCategory, std::int16_t number,
                                 bool remembered = false, bool anew = false);
    bool counted(const std::string& key) const;

    IClock* clock_;
    std::map<std::string, Entry> cards_;
    int fanControllers_ = 0;
    ControllerFaults controller_;
    ControllerReading controllerReading_;
    std::uint64_t revision_ = 0;
};

// The faults that started or ended between two sets of faults of a card; name as the log
// names the card ("OUTPUT 3").
struct FaultChange {
    std::string text;
    bool starts = true;
    std::string topic;
};
std::vector<FaultChange> faultChangeTexts(const std::string& name, const CardFaults& before,
                                          const CardFaults& now, const CardReading& reading);
// The faults a card has, in a few words each: "88 °C", "12 errors since they were last
// cleared", "5V rail bad", "fan 2 stopped", "output 22.4 V".
std::vector<std::string> faultWords(HealthKind kind, const CardFaults& faults,
                                    const CardReading& reading);
// The status bar's words, worst first: "Cards: 2 offline, 3 with faults, 1 with errors,
// 40 online".
std::string healthCountsText(const HealthCounts& counts);
// "2 errors since they were last cleared", "1 error since it was last cleared".
std::string errorsSinceClearedText(std::int32_t errors);
// The cards with errors since they were last cleared, in one line: "3 cards have errors
// since they were last cleared: Input 5 (2), Output 8 (1), Matrix 2 (4)"; empty for none.
std::string cardsWithErrorsText(const std::vector<CardErrors>& cards);

} // namespace tessivar
