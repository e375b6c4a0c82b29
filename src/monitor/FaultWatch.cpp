/*
 * Turns what the frame engine publishes into held card and controller health, emits one event per
 * fault start or end, and words that health for the log, tooltips and status bar. Both inventory
 * and cardPolled feed take, which keeps one Entry per tree key in cards_, compares new faults with
 * the held ones, and sets the card's state. controllerRead does the same for the frame
 * controller's heat and sync faults. The queries worst, counts, concern and cardsWithErrors read
 * cards_ back by key prefix, and skip keys beginning "FC" while setFanControllers has set fewer
 * than one. revision_ grows whenever something shown changes.
 */
#include "monitor/FaultWatch.h"

#include "commands/CardCategories.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/CardNames.h"
#include "monitor/clsCardInventory.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <tuple>

namespace tessivar {

namespace {

constexpr const char* kDegrees = "\xC2\xB0"
                                 "C";
constexpr const char* kControllerKey = "FCStatus";
constexpr const char* kControllerNode = "Frame Controller Status";

// Whole degrees only: 88 becomes "88" followed by kDegrees.
std::string degrees(int value) {
    return std::to_string(value) + kDegrees;
}

// One decimal and a point, whatever the desktop's locale.
std::string volts(double value) {
    // to_chars ignores the locale, so 22.44 gives "22.4 V". A value whose fixed form overflows the
    // 32-character buffer, such as 1e40, gives "? V".
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return (error == std::errc() ? std::string(buffer, end) : std::string("?")) + " V";
}

// As the log names a card: its category word and number, the fan controllers as their
// offline box does.
std::string logName(std::int16_t treeCategory, std::int16_t number) {
    // Case 5 counts from kFirstFanControllerSlot. If that slot is 18, number 19 gives "Fan
    // controller 2".
    switch (treeCategory) {
    case 1:
        return std::string(kCategoryOutput) + " " + std::to_string(number);
    case 2:
        return std::string(kCategoryInput) + " " + std::to_string(number);
    case 3:
        return std::string(kCategoryMatrix) + " " + std::to_string(number);
    case 4:
        return std::string(kCategoryPower) + " " + std::to_string(number);
    case 5:
        return "Fan controller " + std::to_string(number - kFirstFanControllerSlot + 1);
    default:
        return {};
    }
}

// The fans whose bit differs, as their numbers.
std::vector<int> fansIn(unsigned bits) {
    // Only the low eight bits are read, with fan 1 in bit 0. Bits 0b101 give fans 1 and 3.
    std::vector<int> fans;
    for (int fan = 1; fan <= 8; ++fan)
        if (bits & (1U << (fan - 1)))
            fans.push_back(fan);
    return fans;
}

} // namespace

// Each fault kind yields an event only when its flag differs between before and now, in the order
// heat, rails in kRails order, fans ascending, then output. Temperatures and volts come from the
// current reading, so an ending quotes the new value.
std::vector<FaultChange> faultChangeTexts(const std::string& name, const CardFaults& before,
                                          const CardFaults& now, const CardReading& reading) {
    std::vector<FaultChange> out;
    const std::string hot = std::to_string(kHotTemperature) + kDegrees;
    if (now.hot && !before.hot)
        out.push_back({name + " is at " + degrees(reading.temperature) + " (" + hot + " or more).",
                       true, "hot"});
    if (!now.hot && before.hot)
        out.push_back(
            {name + " has cooled to " + degrees(reading.temperature) + ".", false, "hot"});
    for (Rail rail : kRails) {
        const bool bad = (now.badRails & rail) != 0;
        const bool wasBad = (before.badRails & rail) != 0;
        if (bad != wasBad)
            out.push_back(
                {name + " " + railName(rail) + " rail is " + (bad ? "bad." : "good again."), bad,
                 std::string("rail ") + railName(rail)});
    }
    // The XOR keeps the fans whose bit changed, and the bit in now tells which way. With before
    // 0b011 and now 0b110, fan 3 has stopped and fan 1 runs again.
    for (int fan : fansIn(now.failedFans ^ before.failedFans)) {
        const bool failed = (now.failedFans & (1U << (fan - 1))) != 0;
        out.push_back(
            {name + " fan " + std::to_string(fan) + (failed ? " has stopped." : " runs again."),
             failed, "fan " + std::to_string(fan)});
    }
    // Low and high are one fault, so swinging from low straight to high emits nothing.
    const bool out_ = now.outputLow || now.outputHigh;
    const bool wasOut = before.outputLow || before.outputHigh;
    if (out_ && !wasOut)
        out.push_back({name + " output is out of range: " + volts(reading.outputVolts) + ".", true,
                       "output"});
    if (!out_ && wasOut)
        out.push_back({name + " output is back in range: " + volts(reading.outputVolts) + ".",
                       false, "output"});
    return out;
}

// The singular wording applies only to exactly 1. Zero reads "0 errors since they were last
// cleared".
std::string errorsSinceClearedText(std::int32_t errors) {
    return std::to_string(errors) + (errors == 1 ? " error since it was last cleared"
                                                 : " errors since they were last cleared");
}

// Cards are joined in the order given, each as "text (count)".
std::string cardsWithErrorsText(const std::vector<CardErrors>& cards) {
    if (cards.empty())
        return {};
    std::string text = cards.size() == 1 ? "1 card has errors since they were last cleared: "
                                         : std::to_string(cards.size()) +
                                               " cards have errors since they were last cleared: ";
    for (std::size_t i = 0; i < cards.size(); ++i)
        text += (i ? ", " : "") + cards[i].card + " (" + std::to_string(cards[i].errors) + ")";
    return text;
}

// No card state maps to LinkLost; only concern() yields it, when the link is down. The final
// return is reached only for a value outside the enum.
Concern concernOf(CardState state) {
    switch (state) {
    case CardState::Absent:
        return Concern::Empty;
    case CardState::Ok:
        return Concern::Good;
    case CardState::Errors:
        return Concern::Errors;
    case CardState::Fault:
        return Concern::Fault;
    case CardState::Offline:
        return Concern::Offline;
    }
    return Concern::Empty;
}

const char* concernText(Concern concern) {
    switch (concern) {
    case Concern::Empty:
        return "empty";
    case Concern::Good:
        return "good";
    case Concern::Errors:
        return "errors since last cleared";
    case Concern::Fault:
        return "fault";
    case Concern::Offline:
        return "offline";
    case Concern::LinkLost:
        return "link lost";
    }
    return "";
}

// The error word quotes reading.errors. A fan controller's fans "failed" where other cards' fans
// "stopped".
std::vector<std::string> faultWords(HealthKind kind, const CardFaults& faults,
                                    const CardReading& reading) {
    std::vector<std::string> words;
    if (faults.errors)
        words.push_back(errorsSinceClearedText(reading.errors));
    if (faults.hot)
        words.push_back(degrees(reading.temperature));
    for (Rail rail : kRails)
        if (faults.badRails & rail)
            words.push_back(std::string(railName(rail)) + " rail bad");
    for (int fan : fansIn(faults.failedFans))
        words.push_back("fan " + std::to_string(fan) +
                        (kind == HealthKind::FanController ? " failed" : " stopped"));
    if (faults.outputLow || faults.outputHigh)
        words.push_back("output " + volts(reading.outputVolts));
    return words;
}

// The absent count is never shown.
std::string healthCountsText(const HealthCounts& counts) {
    return "Cards: " + std::to_string(counts.offline) + " offline, " +
           std::to_string(counts.faults) + " with faults, " + std::to_string(counts.errors) +
           " with errors, " + std::to_string(counts.online) + " online";
}

// Cards are read in input, output, matrix, power order, and every key read is recorded in listed.
// Slots with no record or no known key are skipped, so their entries are forgotten below like
// unlisted ones.
std::vector<FaultEvent> FaultWatch::inventory(const clsCardInventory& frame, bool anew) {
    std::vector<FaultEvent> events;
    std::set<std::string> listed;
    auto read = [&](const clsCardInventory::CardList& list, std::int16_t last,
                    std::int16_t treeCategory, std::int16_t first = 1) {
        for (std::int16_t n = first; n <= last; ++n) {
            const clsQuorvelBoard* record = cardAt(list, n);
            // The power list also holds the fan controllers. From kFirstFanControllerSlot on, a
            // slot is category 5, so its key and names are a fan controller's.
            const std::int16_t category =
                treeCategory == 4 && n >= kFirstFanControllerSlot ? 5 : treeCategory;
            const std::optional<std::string> key = redrawNodeKey(category, n);
            if (!record || !key)
                continue;
            listed.insert(*key);
            auto more =
                take(*key, *record, category, n, frame.remembered(record->boardType(), n), anew);
            events.insert(events.end(), more.begin(), more.end());
        }
    };
    read(frame.inputCards(), frame.inputCount(), 2);
    read(frame.outputCards(), frame.outputCount(), 1);
    read(frame.matrixCards(), frame.matrixCount(), 3);
    const std::int16_t power = frame.powerCount();
    // Supplies are read up to three fewer than powerCount, capped at kPowerSupplySlots. A
    // powerCount of 3 or less reads none.
    read(frame.powerCards(), static_cast<std::int16_t>(std::min<int>(power - 3, kPowerSupplySlots)),
         4);
    // Fan controllers are read up to powerCount, capped at kLastFanControllerSlot. None are read
    // when powerCount is below the first fan slot.
    read(frame.powerCards(), std::min(power, kLastFanControllerSlot), 4, kFirstFanControllerSlot);
    // Erasing an unlisted card bumps revision_, so views drop its node's state.
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (listed.count(it->first)) {
            ++it;
        } else {
            it = cards_.erase(it);
            ++revision_;
        }
    }
    return events;
}

void FaultWatch::setFanControllers(int count) {
    // Revision grows only on crossing between none and some, because that alone changes what
    // counted answers for "FC" keys. Going from 1 to 2 shows nothing new.
    if ((count >= 1) != (fanControllers_ >= 1))
        ++revision_;
    fanControllers_ = count;
}

std::vector<FaultEvent> FaultWatch::cardPolled(const clsQuorvelBoard& card,
                                               std::int16_t treeCategory, std::int16_t number) {
    // A polled card is never remembered and never read anew. An Absent card that stays silent
    // therefore stays Absent, and one that was answering goes Offline.
    const std::optional<std::string> key = redrawNodeKey(treeCategory, number);
    // The output monitor is read with the frame only; the poll cycle never reaches it.
    if (!key || number == kOutputMonitorSlot)
        return {};
    return take(*key, card, treeCategory, number);
}

std::vector<FaultEvent> FaultWatch::take(const std::string& key, const clsQuorvelBoard& record,
                                         std::int16_t treeCategory, std::int16_t number,
                                         bool remembered, bool anew) {
    // The output monitor is rejected here too, before any entry is made. The inventory therefore
    // lists its key but holds no state for it.
    const std::optional<HealthKind> kind = healthKindOf(treeCategory, number);
    if (!kind || number == kOutputMonitorSlot)
        return {};
    // Only the first sight of a key sets its kind and both names and bumps revision_. Later calls
    // keep them.
    auto [it, added] = cards_.try_emplace(key);
    Entry& e = it->second;
    if (added) {
        e.status.kind = *kind;
        e.card = redrawNodeText(treeCategory, number).value_or(key);
        e.name = logName(treeCategory, number);
        ++revision_;
    }
    CardStatus& s = e.status;
    const CardReading reading = readingOf(record);
    std::vector<FaultEvent> events;
    // An Offline card that stays silent keeps its first offlineSince. Its faults stay held, so
    // when it answers again they are compared with what it had before.
    if (!reading.valid) {
        // A card that never answered is an empty slot; one that did, this run or before,
        // has gone offline. What it had before it stopped answering is unknown now, not
        // ended.
        if (anew && !remembered) {
            if (s.state != CardState::Absent) {
                // Rebuilding the status clears its faults, reading and offlineSince without any
                // event.
                s = CardStatus{CardState::Absent, s.kind, {}, {}, {}};
                ++revision_;
            }
        } else if (s.state == CardState::Ok || s.state == CardState::Errors ||
                   s.state == CardState::Fault || (s.state == CardState::Absent && remembered)) {
            s.state = CardState::Offline;
            s.offlineSince = clock_->localNow();
            ++revision_;
        }
        return events;
    }
    // The held faults go into cardFaults along with the new reading.
    const CardFaults now = cardFaults(*kind, reading, s.faults);
    for (FaultChange& change : faultChangeTexts(e.name, s.faults, now, reading))
        events.push_back(
            {key, e.card, std::move(change.text), change.starts, std::move(change.topic)});
    // Any fault beyond errors makes a Fault: errors plus heat is Fault, errors alone is Errors.
    CardFaults beyondErrors = now;
    beyondErrors.errors = false;
    const CardState state = beyondErrors.any() ? CardState::Fault
                            : now.errors       ? CardState::Errors
                                               : CardState::Ok;
    // The tooltip's figures follow every poll; the views repaint for a new state or fault.
    const bool shownChanged = state != s.state || !(now == s.faults) ||
                              (now.any() && (reading.temperature != s.reading.temperature ||
                                             reading.errors != s.reading.errors ||
                                             reading.outputVolts != s.reading.outputVolts));
    s.faults = now;
    s.reading = reading;
    s.state = state;
    // An answer ends any offline spell. A card back from Offline bumps revision_ even with
    // unchanged faults, since its state differs.
    s.offlineSince.reset();
    if (shownChanged)
        ++revision_;
    return events;
}

// Controller readings are optional per field. Only present values overwrite controllerReading_, so
// messages quote the last value heard. controllerFaults is given the held faults as well.
std::vector<FaultEvent> FaultWatch::controllerRead(const ControllerReading& reading) {
    std::vector<FaultEvent> events;
    const ControllerFaults now = controllerFaults(reading, controller_);
    if (reading.temperature)
        controllerReading_.temperature = reading.temperature;
    for (std::size_t s = 0; s < reading.sync.size(); ++s)
        if (reading.sync[s])
            controllerReading_.sync[s] = reading.sync[s];
    const std::string name = "The frame controller";
    const std::string hot = std::to_string(kHotTemperature) + kDegrees;
    if (now.hot != controller_.hot) {
        // A temperature never reported shows as 0.
        const int t = controllerReading_.temperature.value_or(0);
        events.push_back({kControllerKey, kControllerNode,
                          now.hot ? name + " is at " + degrees(t) + " (" + hot + " or more)."
                                  : name + " has cooled to " + degrees(t) + ".",
                          now.hot, "hot"});
    }
    // Each sync reference whose lost flag changed yields one event, quoting the last text heard
    // for it, or nothing if none was.
    for (std::size_t s = 0; s < now.syncLost.size(); ++s) {
        if (now.syncLost[s] == controller_.syncLost[s])
            continue;
        const std::string sync = "Sync" + std::to_string(s + 1);
        const std::string said = controllerReading_.sync[s].value_or(std::string());
        events.push_back({kControllerKey, kControllerNode,
                          now.syncLost[s] ? sync + " reference is lost (" + said + ")."
                                          : sync + " reference is back (" + said + ").",
                          now.syncLost[s], "sync " + std::to_string(s + 1)});
    }
    // Only a change of faults bumps revision_. A new temperature or sync text alone does not.
    if (!(now == controller_))
        ++revision_;
    controller_ = now;
    return events;
}

// A std::map pointer stays valid through later inserts. It dangles once inventory erases the key.
const CardStatus* FaultWatch::status(const std::string& key) const {
    auto it = cards_.find(key);
    return it == cards_.end() ? nullptr : &it->second.status;
}

CardState FaultWatch::state(const std::string& key) const {
    const CardStatus* s = status(key);
    return s ? s->state : CardState::Absent;
}

bool FaultWatch::counted(const std::string& key) const {
    // Keys not beginning "FC" always count. "FC" keys count only once a fan controller is set.
    return fanControllers_ >= 1 || key.rfind("FC", 0) != 0;
}

CardState FaultWatch::worst(const std::string& prefix) const {
    // std::max relies on CardState's declared order, so Offline outranks Fault. An empty prefix
    // matches every key and starts at Fault when the controller has any fault.
    CardState worst = prefix.empty() && controller_.any() ? CardState::Fault : CardState::Absent;
    for (const auto& [key, e] : cards_)
        if (key.rfind(prefix, 0) == 0 && counted(key))
            worst = std::max(worst, e.status.state);
    return worst;
}

HealthCounts FaultWatch::counts(const std::string& prefix) const {
    HealthCounts c;
    for (const auto& [key, e] : cards_) {
        if (key.rfind(prefix, 0) != 0 || !counted(key))
            continue;
        // Errors and Fault cards also count as online, so online includes the errors and faults
        // tallies.
        switch (e.status.state) {
        case CardState::Absent:
            ++c.absent;
            break;
        case CardState::Ok:
            ++c.online;
            break;
        case CardState::Errors:
            ++c.online;
            ++c.errors;
            break;
        case CardState::Fault:
            ++c.online;
            ++c.faults;
            break;
        case CardState::Offline:
            ++c.offline;
            break;
        }
    }
    return c;
}

Concern FaultWatch::concern(const std::string& prefix, bool linkUp) const {
    return linkUp ? concernOf(worst(prefix)) : Concern::LinkLost;
}

// Offline cards keep their old faults, so the state check leaves them out even when their errors
// flag is set.
std::vector<CardErrors> FaultWatch::cardsWithErrors() const {
    // The tree lists inputs, outputs, matrices, supplies, then the fan controllers.
    static const char* const order[] = {"IC", "OC", "MC", "PC", "FC"};
    std::vector<std::tuple<int, int, CardErrors>> found;
    for (const auto& [key, e] : cards_) {
        const CardStatus& s = e.status;
        if (!counted(key) || !s.faults.errors ||
            (s.state != CardState::Errors && s.state != CardState::Fault))
            continue;
        int rank = 0;
        // A key with none of these prefixes gets rank 5 and sorts last.
        while (rank < 5 && key.rfind(order[rank], 0) != 0)
            ++rank;
        int number = 0;
        // The number is parsed after the two-letter prefix, so "OC12" sorts after "OC3" by value,
        // not text. A key whose tail has no leading digits, such as "FCStatus", keeps 0.
        std::from_chars(key.data() + std::min<std::size_t>(2, key.size()), key.data() + key.size(),
                        number);
        found.emplace_back(rank, number, CardErrors{key, e.card, s.reading.errors});
    }
    // std::sort is not stable, so cards with equal rank and number come out in no set order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<CardErrors> out;
    for (auto& [rank, number, card] : found)
        out.push_back(std::move(card));
    return out;
}

} // namespace tessivar
