#include "monitor/clsPollCycle.h"

#include "commands/CardCategories.h"
#include "commands/clsControllerCommands.h"
#include "common/OperatorPrompt.h"
#include "link/CommandChannel.h"
#include "link/modUtilities.h"
#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"
#include "model/clsQuorvelBoard.h"
#include "monitor/CardHealth.h"
#include "monitor/CardNames.h"
#include "monitor/MonitorPorts.h"
#include "monitor/clsCardInventory.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tessivar {

namespace {

struct CardStep {
    std::int16_t treeCategory;
    const char* noun; // of the offline box
};

// Steps 0..3: inputs, outputs, matrices, power supplies.
constexpr CardStep kCardSteps[] = {
    {2, "Input card "},
    {1, "Output card "},
    {3, "Matrix card "},
    {4, "Power supply "},
};

constexpr std::int16_t kFanControllerTreeCategory = 5;
// Output option cards have no node of their own in the tree.
constexpr std::int16_t kOptionCardCategory = 0;

// Record n of a list as the list shares it, kept alive through a box however the inventory
// changes meanwhile; nothing outside 1..size-1.
clsCardInventory::CardPtr sharedAt(const clsCardInventory::CardList& list, std::int16_t number) {
    if (number < 1 || static_cast<std::size_t>(number) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(number)];
}

// Clears the flag on every way out of a tick, including an exception from a window.
class TickGuard {
public:
    explicit TickGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~TickGuard() { flag_ = false; }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

clsPollCycle::clsPollCycle(clsCardInventory& inventory, clsControllerCommands& commands,
                           ICommandChannel& channel, IOfflineBoxes& boxes, IPollTimer& timer)
    : inventory_(inventory), commands_(commands), channel_(channel), boxes_(boxes), timer_(timer) {}

void clsPollCycle::attachLogging(clsLogFile& logFile, clsLogging& logging) {
    logFile_ = &logFile;
    logging_ = &logging;
}

void clsPollCycle::addObserver(IPollObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void clsPollCycle::removeObserver(IPollObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void clsPollCycle::notify(const PollEvent& event) {
    for (IPollObserver* o : observers_)
        o->pollEvent(event);
}

void clsPollCycle::notifyPolled(const clsQuorvelBoard& card, std::int16_t treeCategory,
                                std::int16_t number) {
    for (IPollObserver* o : observers_)
        o->cardPolled(card, treeCategory, number);
}

void clsPollCycle::alert(std::int16_t treeCategory, std::int16_t number, const std::string& box,
                         const std::string& event, std::function<void()> then) {
    if (alerts_) {
        // An alert that waits in a list says what the history says of the same change.
        alerts_->raiseAlert(redrawNodeText(treeCategory, number).value_or(std::string()), event);
        then();
        return;
    }
    waiting_ = true;
    boxes_.showOfflineBox(box, [this, then = std::move(then)] {
        waiting_ = false;
        then();
    });
}

void clsPollCycle::tick() {
    if (inTick_ || waiting_ || !isReady())
        return;
    TickGuard guard(inTick_);

    timer_.setInterval(inventory_.pollInterval());
    switch (pollStep_) {
    case 0:
    case 1:
    case 2:
    case 3:
        cardStep();
        break;
    case 4:
        controllerStateStep();
        break;
    case 5:
        alarmStep();
        break;
    case 6:
        watchdogMenuStep();
        break;
    case 7:
        fanControllerStep();
        break;
    case 8:
        restartStep();
        break;
    default:
        pollStep_ = 0;
        break;
    }
}

void clsPollCycle::cardStep() {
    const CardStep& step = kCardSteps[pollStep_];
    std::int16_t last = 0;
    const clsCardInventory::CardList* list = nullptr;
    bool (clsLogging::*selected)(std::int16_t) const = nullptr;
    switch (pollStep_) {
    case 0:
        last = inventory_.inputCount();
        list = &inventory_.inputCards();
        selected = &clsLogging::IsInputSetForLogging;
        break;
    case 1:
        last = inventory_.outputCount();
        list = &inventory_.outputCards();
        selected = &clsLogging::IsOutputSetForLogging;
        break;
    case 2:
        last = inventory_.matrixCount();
        list = &inventory_.matrixCards();
        selected = &clsLogging::IsMatrixSetForLogging;
        break;
    default:
        // The last three power slots are the output monitor and the fan controllers.
        last = static_cast<std::int16_t>(inventory_.powerCount() - 3);
        list = &inventory_.powerCards();
        selected = &clsLogging::IsPowerSetForLogging;
        break;
    }

    // The list may hold fewer records than its count says only if the roll call lied; the
    // record lookup guards that as well.
    clsQuorvelBoard* card = cardAt(*list, pollIndex_);
    if (pollIndex_ < 1 || pollIndex_ > last || card == nullptr) {
        pollIndex_ = 1;
        ++pollStep_;
        return;
    }
    const std::int16_t number = pollIndex_;

    const std::int32_t totalBefore = card->errorCount();
    card->updateStatus();
    pollIndex_ = static_cast<std::int16_t>(number + 1);
    // Nothing came back: nothing is known about the card, and nothing is reported.
    if (!channel_.lastAnswered())
        return;
    notifyPolled(*card, step.treeCategory, number);
    const std::string category = card->boardType();
    // A record keeps the delta of its last decoded poll through polls it could not decode;
    // only a total that moved in this poll is news.
    const bool newErrors = card->deltaErrorCount() != 0 && card->errorCount() != totalBefore;
    const bool logThisCard = (logging_->*selected)(number);
    if (logThisCard) {
        if (card->boardStatChange() && logging_->detailLog()) {
            logFile_->addDetailEntry(*card);
            card->boardStatChange(false);
        }
    }
    if (newErrors) {
        const std::string entry = category + " " + std::to_string(number) + " has " +
                                  std::to_string(card->deltaErrorCount()) + " New errors.";
        if (logThisCard && logging_->simpleLog())
            logFile_->addEntry(entry);
        notify({PollEvent::Kind::NewErrors,
                step.treeCategory,
                number,
                entry,
                card->deltaErrorCount(),
                {}});
    }
    if (card->hasBoardChangedState())
        announce({step.treeCategory, number, category, card->isBoardValid(),
                  step.noun + std::to_string(number) + " has gone offline", logThisCard},
                 {});
}

void clsPollCycle::announce(const Change& c, std::function<void()> next) {
    const bool fanController = c.treeCategory == kFanControllerTreeCategory;
    // Fan controller changes have no log entry; the history takes the box's wording.
    const std::string message =
        fanController ? "Fan controller " + std::to_string(c.number - kFirstFanControllerSlot + 1) +
                            (c.online ? " has gone online" : " has gone offline")
                      : c.category + " " + std::to_string(c.number) +
                            (c.online ? " has gone ONLINE." : " has gone OFFLINE.");
    notify({c.online ? PollEvent::Kind::CardOnline : PollEvent::Kind::CardOffline,
            c.treeCategory,
            c.number,
            message,
            0,
            {}});
    // The tree and the log follow the box, as they always have.
    auto told = [this, c, message, fanController, next = std::move(next)] {
        if (tree_ && c.treeCategory != kOptionCardCategory)
            tree_->RedrawTreeNode(c.treeCategory, c.number, c.online);
        if (!fanController && logging_->simpleLog() && c.logged)
            logFile_->addEntry(message);
        if (next)
            next();
    };
    if (c.online)
        told();
    else
        alert(c.treeCategory, c.number, c.box, message, std::move(told));
}

void clsPollCycle::announceFrom(std::shared_ptr<std::vector<Change>> changes, std::size_t at) {
    if (at >= changes->size())
        return;
    const Change c = (*changes)[at];
    announce(c, [this, changes, at] { announceFrom(changes, at + 1); });
}

void clsPollCycle::frameReadAgain(const clsCardInventory::Image& before) {
    if (!isReady())
        return;
    auto changes = std::make_shared<std::vector<Change>>();
    auto compare = [&](const clsCardInventory::CardList& was, const clsCardInventory::CardList& now,
                       std::int16_t first, std::int16_t last, std::int16_t treeCategory,
                       const std::string& noun, bool (clsLogging::*selected)(std::int16_t) const) {
        for (std::int16_t n = first; n <= last; ++n) {
            const clsQuorvelBoard* record = cardAt(now, n);
            if (!record)
                continue;
            const clsQuorvelBoard* earlier = cardAt(was, n);
            const bool wasOnline = earlier && earlier->isBoardValid();
            if (wasOnline == record->isBoardValid())
                continue;
            std::string box = noun + std::to_string(n) + " has gone offline";
            if (treeCategory == kFanControllerTreeCategory)
                box = "Fan controller " + std::to_string(n - kFirstFanControllerSlot + 1) +
                      " has gone offline";
            changes->push_back({treeCategory, n, record->boardType(), record->isBoardValid(), box,
                                selected ? (logging_->*selected)(n) : false});
        }
    };
    compare(before.inputs, inventory_.inputCards(), 1, inventory_.inputCount(),
            kCardSteps[0].treeCategory, kCardSteps[0].noun, &clsLogging::IsInputSetForLogging);
    compare(before.outputs, inventory_.outputCards(), 1, inventory_.outputCount(),
            kCardSteps[1].treeCategory, kCardSteps[1].noun, &clsLogging::IsOutputSetForLogging);
    compare(before.matrices, inventory_.matrixCards(), 1, inventory_.matrixCount(),
            kCardSteps[2].treeCategory, kCardSteps[2].noun, &clsLogging::IsMatrixSetForLogging);
    compare(before.power, inventory_.powerCards(), 1,
            static_cast<std::int16_t>(inventory_.powerCount() - 3), kCardSteps[3].treeCategory,
            kCardSteps[3].noun, &clsLogging::IsPowerSetForLogging);
    if (inventory_.powerCount() >= kLastFanControllerSlot)
        compare(before.power, inventory_.powerCards(), kFirstFanControllerSlot,
                kLastFanControllerSlot, kFanControllerTreeCategory, "", nullptr);
    compare(before.outputOptions, inventory_.outputOptionCards(), 1, inventory_.outputOptionCount(),
            kOptionCardCategory, "Output option card ", &clsLogging::IsOutputSetForLogging);
    announceFrom(changes, 0);
}

void clsPollCycle::controllerStateStep() {
    std::string state = commands_.getActiveStatus();
    if (!channel_.lastAnswered()) {
        // A reply that never came is no new state.
        channel_.turnOffVerbose();
        pollStep_ = 5;
        return;
    }
    const std::string entry = "New Controller state is: " + state;
    if (state != lastControllerState_ && logFile_->SimpleLogEnable()) {
        logFile_->addEntry(entry);
        lastControllerState_ = state;
    }
    if (state != seenControllerState_) {
        seenControllerState_ = state;
        notify({PollEvent::Kind::ControllerState, 0, 0, entry, 0, state});
    }
    channel_.turnOffVerbose();
    pollStep_ = 5;
}

void clsPollCycle::alarmStep() {
    // An answer without an alarm list (an echo alone, a cut reply) says nothing about the
    // alarms: it is neither their clearing nor, once the list is back, news.
    const std::optional<std::string> read = commands_.readAlarm();
    if (read && *read != lastAlarm_) {
        const std::string& alarm = *read;
        lastAlarm_ = alarm;
        const std::string entry = "New Alarm: " + alarm;
        if (logging_->simpleLog())
            logFile_->addEntry(entry);
        notify({PollEvent::Kind::Alarm, 0, 0, entry, 0, alarm});
        if (logging_->detailLog() && alarm.find("FAN:") != std::string::npos)
            logFanAlarmSupplies(alarm);
    }
    pollStep_ = 6;
}

// An alarm line names supplies as "PWR" followed by a space and the supply number. Each
// pass moves past a "PWR" and the space after it, so the walk ends on any text; a name
// without a number, or a number with no such record, writes nothing.
void clsPollCycle::logFanAlarmSupplies(const std::string& alarm) {
    std::size_t at = alarm.find("PWR");
    if (at == std::string::npos)
        return;
    std::string rest = trimSpaces(alarm.substr(at));
    while (true) {
        std::size_t space = rest.find(' ');
        if (space == std::string::npos)
            return;
        rest = trimSpaces(rest.substr(space + 1));
        std::string word = rest.substr(0, rest.find(' '));
        std::optional<double> value = leadingNumber(word);
        if (value && *value >= 1 && *value <= inventory_.powerCount()) {
            auto number = static_cast<std::int16_t>(std::nearbyint(*value));
            clsQuorvelBoard* supply = inventory_.powerCard(number);
            if (supply && logging_->IsPowerSetForLogging(number))
                logFile_->addDetailEntry(*supply);
        }
        at = rest.find("PWR");
        if (at == std::string::npos)
            return;
        rest = trimSpaces(rest.substr(at));
    }
}

void clsPollCycle::watchdogMenuStep() {
    std::string answer = commands_.isRedundantFrame();
    if (menu_ && channel_.lastAnswered())
        applyWatchdogMenuWhilePolling(answer, *menu_);
    pollStep_ = 7;
}

void clsPollCycle::fanControllerStep() {
    pollStep_ = 8;
    if (commands_.hasFanControllers() < 1 || !channel_.lastAnswered())
        return;
    // A frame whose power list stops short of the fan controller slots has none to poll.
    if (inventory_.powerCount() < kLastFanControllerSlot)
        return;
    pollFanControllers(kFirstFanControllerSlot);
}

// From slot on; a box for one fan controller holds the poll of the next until it is closed.
void clsPollCycle::pollFanControllers(std::int16_t from) {
    for (std::int16_t slot = from; slot <= kLastFanControllerSlot; ++slot) {
        const clsCardInventory::CardPtr keep = sharedAt(inventory_.powerCards(), slot);
        if (!keep)
            return;
        keep->updateStatus();
        if (!channel_.lastAnswered())
            continue;
        notifyPolled(*keep, kFanControllerTreeCategory, slot);
        if (!keep->hasBoardChangedState())
            continue;
        const bool online = keep->isBoardValid();
        const Change c{kFanControllerTreeCategory,
                       slot,
                       keep->boardType(),
                       online,
                       "Fan controller " + std::to_string(slot - kFirstFanControllerSlot + 1) +
                           " has gone offline",
                       false};
        if (online) {
            announce(c, {});
            continue;
        }
        announce(c, [this, slot] { pollFanControllers(static_cast<std::int16_t>(slot + 1)); });
        return;
    }
}

void clsPollCycle::restartStep() {
    timer_.stop();
    timer_.setInterval(inventory_.pollInterval());
    timer_.start(inventory_.pollInterval());
    pollStep_ = 0;
    roundEndNext_ = 0;
    for (IPollObserver* o : observers_)
        o->roundCompleted();
}

void clsPollCycle::roundEndStep() {
    if (waiting_ || !roundEndPending())
        return;
    const int next = roundEndNext_;
    // Past the last option card the round's end is done; a list that shrank meanwhile ends
    // it early.
    roundEndNext_ = next + 1 > inventory_.outputOptionCount() ? -1 : next + 1;
    if (next == 0)
        readController();
    else
        optionCardStep(static_cast<std::int16_t>(next));
}

void clsPollCycle::readController() {
    ControllerReading reading;
    const int degrees = commands_.getFCTemp();
    // 0 is what the query gives when the answer holds no temperature.
    if (channel_.lastAnswered() && degrees > 0)
        reading.temperature = degrees;
    for (std::int16_t s = 1; s <= 2; ++s) {
        std::string said = commands_.getSyncStatus(s);
        if (channel_.lastAnswered())
            reading.sync[static_cast<std::size_t>(s - 1)] = std::move(said);
    }
    for (IPollObserver* o : observers_)
        o->controllerRead(reading);
}

// An output option card follows the frame as every other card does: a card that stops
// answering is told once, and once again when it is back.
void clsPollCycle::optionCardStep(std::int16_t number) {
    const clsCardInventory::CardPtr keep = sharedAt(inventory_.outputOptionCards(), number);
    if (!keep)
        return;
    keep->updateStatus();
    if (!channel_.lastAnswered())
        return;
    notifyPolled(*keep, kOptionCardCategory, number);
    if (!keep->hasBoardChangedState())
        return;
    // An option card is logged with the output card it sits on.
    announce({kOptionCardCategory, number, keep->boardType(), keep->isBoardValid(),
              "Output option card " + std::to_string(number) + " has gone offline",
              logging_->IsOutputSetForLogging(number)},
             {});
}

} // namespace tessivar
