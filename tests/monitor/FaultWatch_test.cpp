/*
 * Checks the fault rules and the watch built on them. cardFaults and controllerFaults turn one
 * reading and the previous faults into new faults, using per-kind thresholds and hysteresis.
 * FaultWatch gets polled boards through cardPolled, controller readings through controllerRead and
 * frame reads through inventory. It returns start and end events only when a fault changes, and
 * keeps per-card state, counts, worst state per key prefix and the cards with errors. The fixture
 * scripts a rig frame, boots it, and hands each polled board to the watch under the tree number
 * and slot the poll cycle would use.
 */
#include "monitor/FaultWatch.h"

#include "model/clsQuorvelBoard.h"
#include "support/CardReplies.h"
#include "support/CardRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tessivar {
namespace {

using testing::CardRig;
using testing::statusWord1;
using testing::temperatureWord;

// Suffix written after each temperature in the expected fault texts.
const std::string kDeg = "\xC2\xB0"
                         "C";

// Baseline reading that breaks no rule for any kind: valid, 40 degrees, all four rails good, both
// supply fans at 12 V, a 28 V output and every fan running. Each case then changes only the field
// it tests, so any fault comes from that change alone.
CardReading healthy(const std::string& subType = "HD") {
    CardReading r;
    r.valid = true;
    r.temperature = 40;
    r.subType = subType;
    r.rails = {true, true, true, true};
    r.fanVolts = {12.0, 12.0};
    r.outputVolts = 28.0;
    r.fans.fill(true);
    return r;
}

// Which fields make a fault, per kind of card.
TEST(FaultRules, WhatMakesAFaultPerCardKind) {
    struct Case {
        const char* name;
        HealthKind kind;
        std::function<void(CardReading&)> change;
        CardFaults expected;
    };
    // Starts from a default CardFaults and lets the lambda set only the fields a case expects, so
    // every other field stays at its no-fault default.
    auto faults = [](auto set) {
        CardFaults f;
        set(f);
        return f;
    };
    // The edges come in pairs: 80 degrees is no fault and 81 is; a supply at exactly 26.0 V is no
    // fault, 25.9 V is low and 29.6 V is high. failedFans is a bit mask with bit 0 for fan 1, so
    // supply fan 2 gives 2 and controller fans 1 and 6 give 0x01 | 0x20 = 0x21. Which rails count
    // depends on kind and subType: a FIBER input ignores 5V, an SD/BNC output reports 28V but not
    // 5V, and an HD64x64 matrix ignores 4.5V. A supply ignores every rail, and the output monitor
    // watches only 3.3V and 28V.
    const Case cases[] = {
        {"healthy input", HealthKind::Input, [](CardReading&) {}, {}},
        {"errors", HealthKind::Output, [](CardReading& r) { r.errors = 12; },
         faults([](CardFaults& f) { f.errors = true; })},
        {"a negative total is no error",
         HealthKind::Output,
         [](CardReading& r) { r.errors = -3; },
         {}},
        {"80 degrees", HealthKind::Matrix, [](CardReading& r) { r.temperature = 80; }, {}},
        {"81 degrees", HealthKind::Matrix, [](CardReading& r) { r.temperature = 81; },
         faults([](CardFaults& f) { f.hot = true; })},
        {"input HD carries every rail", HealthKind::Input,
         [](CardReading& r) { r.rails.v4_5 = false; },
         faults([](CardFaults& f) { f.badRails = R4_5; })},
        {"input FIBER carries no 5V",
         HealthKind::Input,
         [](CardReading& r) {
             r.subType = "FIBER";
             r.rails.v5 = false;
         },
         {}},
        {"output SD/BNC: 28V", HealthKind::Output,
         [](CardReading& r) {
             r.subType = "SD/BNC";
             r.rails.v28 = false;
             r.rails.v5 = false;
         },
         faults([](CardFaults& f) { f.badRails = R28; })},
        {"matrix HD144x144 carries 4.5V", HealthKind::Matrix,
         [](CardReading& r) {
             r.subType = "HD144x144";
             r.rails.v4_5 = false;
         },
         faults([](CardFaults& f) { f.badRails = R4_5; })},
        {"matrix HD64x64 does not",
         HealthKind::Matrix,
         [](CardReading& r) {
             r.subType = "HD64x64";
             r.rails.v4_5 = false;
         },
         {}},
        {"a supply has no rails",
         HealthKind::Supply,
         [](CardReading& r) {
             r.rails = {false, false, false, false};
         },
         {}},
        {"supply fan 2 stopped", HealthKind::Supply, [](CardReading& r) { r.fanVolts[1] = 0; },
         faults([](CardFaults& f) { f.failedFans = 2; })},
        {"supply output low", HealthKind::Supply, [](CardReading& r) { r.outputVolts = 25.9; },
         faults([](CardFaults& f) { f.outputLow = true; })},
        {"supply output high", HealthKind::Supply, [](CardReading& r) { r.outputVolts = 29.6; },
         faults([](CardFaults& f) { f.outputHigh = true; })},
        {"supply output at its edges",
         HealthKind::Supply,
         [](CardReading& r) { r.outputVolts = 26.0; },
         {}},
        {"supply hot", HealthKind::Supply, [](CardReading& r) { r.temperature = 90; },
         faults([](CardFaults& f) { f.hot = true; })},
        {"fan controller fans 1 and 6", HealthKind::FanController,
         [](CardReading& r) { r.fans[0] = r.fans[5] = false; },
         faults([](CardFaults& f) { f.failedFans = 0x21; })},
        {"fan controller has no supply fans",
         HealthKind::FanController,
         [](CardReading& r) {
             r.fanVolts = {0, 0};
             r.outputVolts = 0;
         },
         {}},
        {"output monitor: 3.3V and 28V only", HealthKind::OutputMonitor,
         [](CardReading& r) {
             r.rails.v5 = r.rails.v4_5 = false;
             r.rails.v28 = false;
         },
         faults([](CardFaults& f) { f.badRails = R28; })},
    };
    // Every case starts from healthy() and empty previous faults, so hysteresis from earlier
    // faults never plays into these expectations.
    for (const Case& c : cases) {
        CardReading r = healthy();
        c.change(r);
        EXPECT_EQ(cardFaults(c.kind, r, {}), c.expected) << c.name;
    }
}

// A card that is not valid reports nothing: it keeps the faults it had.
TEST(FaultRules, ACardThatDoesNotAnswerKeepsItsFaults) {
    CardFaults before;
    before.hot = true;
    before.badRails = R5;
    CardReading r = healthy();
    // An invalid reading is ignored as a whole: the previous faults come back unchanged, even
    // though the reading itself is healthy.
    r.valid = false;
    EXPECT_EQ(cardFaults(HealthKind::Output, r, before), before);
}

// A value sitting on a threshold does not flap: the fault starts at the threshold and ends
// only past the clearing point.
TEST(FaultRules, HysteresisKeepsAValueOnTheThresholdFromFlapping) {
    // One reading in a sequence, and whether the fault must be on after it.
    struct Step {
        double value;
        bool fault;
    };
    struct Case {
        const char* name;
        HealthKind kind;
        std::function<void(CardReading&, double)> set;
        std::function<bool(const CardFaults&)> fault;
        std::vector<Step> steps;
    };
    // Temperature starts at 81 and stays on at 80 and 79; it ends only at 78, and 80 does not
    // restart it. Low output starts below 26.0 and ends at 26.5, with 26.4 still low. High output
    // starts above 29.5 and ends at 29.0, with 29.1 still high.
    const Case cases[] = {
        {"temperature",
         HealthKind::Output,
         [](CardReading& r, double v) { r.temperature = static_cast<int>(v); },
         [](const CardFaults& f) { return f.hot; },
         {{80, false},
          {81, true},
          {80, true},
          {81, true},
          {79, true},
          {78, false},
          {80, false},
          {81, true}}},
        {"supply output low",
         HealthKind::Supply,
         [](CardReading& r, double v) { r.outputVolts = v; },
         [](const CardFaults& f) { return f.outputLow; },
         {{26.0, false}, {25.9, true}, {26.0, true}, {26.4, true}, {26.5, false}, {26.1, false}}},
        {"supply output high",
         HealthKind::Supply,
         [](CardReading& r, double v) { r.outputVolts = v; },
         [](const CardFaults& f) { return f.outputHigh; },
         {{29.5, false}, {29.6, true}, {29.5, true}, {29.1, true}, {29.0, false}, {29.4, false}}},
    };
    for (const Case& c : cases) {
        CardFaults faults;
        for (const Step& step : c.steps) {
            CardReading r = healthy();
            c.set(r, step.value);
            // The faults carry from step to step; this is what makes the hysteresis visible, since
            // a fresh CardFaults would forget the fault each time.
            faults = cardFaults(c.kind, r, faults);
            EXPECT_EQ(c.fault(faults), step.fault) << c.name << " at " << step.value;
        }
    }
}

TEST(FaultRules, AControllerLosesASyncReferenceWhenItCallsItBad) {
    struct Case {
        std::optional<std::string> sync;
        bool before;
        bool lost;
    };
    // A stated "BAD" in either case means lost, while "OK", "NO SYNC" and an empty answer clear
    // it. No answer at all (nullopt) keeps whatever was before.
    const Case cases[] = {{"OK", false, false},        {"BAD", false, true},
                          {"bad", false, true},        {"NO SYNC", false, false},
                          {"", true, false},           {std::nullopt, true, true},
                          {std::nullopt, false, false}};
    for (const Case& c : cases) {
        ControllerFaults before;
        // Only reference index 1 is set up, so index 0 must stay not lost in every case.
        before.syncLost[1] = c.before;
        ControllerReading now;
        now.sync[1] = c.sync;
        EXPECT_EQ(controllerFaults(now, before).syncLost[1], c.lost) << c.sync.value_or("(none)");
        EXPECT_FALSE(controllerFaults(now, before).syncLost[0]);
    }
    ControllerFaults faults;
    // The controller's temperature follows the same rule as a card: 90 starts it, 81 keeps it and
    // 78 ends it.
    for (const auto& [degrees, hot] :
         std::vector<std::pair<int, bool>>{{80, false}, {90, true}, {81, true}, {78, false}}) {
        ControllerReading now;
        now.temperature = degrees;
        faults = controllerFaults(now, faults);
        EXPECT_EQ(faults.hot, hot) << degrees;
    }
    // A temperature the controller did not answer changes nothing.
    EXPECT_EQ(controllerFaults({}, faults), faults);
}

// A frame whose cards answer as each test says: inputs 1..2, outputs 1..2, matrix 1, supplies
// 1..2 and both fan controllers.
class FaultWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The NF reply announces two fan controllers to the rig.
        rig.channel.replies["NF"] = "NF\r\nFan Controllers: 2\r\n>";
        rig.scriptFrame({2, 2, 1, 19, 0});
        // Every rail good, whichever the card carries.
        for (const auto& [category, slots] :
             {std::pair<const char*, int>{"INPUT", 2}, {"OUTPUT", 2}, {"MATRIX", 1}})
            for (int slot = 1; slot <= slots; ++slot)
                rig.answer(category, slot, 0, 0x00F0);
        // Every power slot first gets a healthy supply reply. The loop below then overwrites slots
        // 18 and 19 with fan controller replies, so this order must stay.
        for (int slot = 1; slot <= 19; ++slot)
            supply(slot, 12.0, 12.0, 28.0, 35);
        for (int fc = 18; fc <= 19; ++fc)
            fanController(fc, 0);
        // The watch is told the fan controller count before the first inventory read. Because
        // every card answers healthy, that read must tell no faults.
        rig.boot();
        watch.setFanControllers(2);
        EXPECT_TRUE(watch.inventory(rig.inventory).empty());
    }

    void supply(int slot, double fan1, double fan2, double volts, int degrees) {
        // Scales volts to the raw word and rounds: 12.0 V gives 414.67, so 415; 28.0 V gives 968;
        // 22.4 V gives 774. Words 3, 5, 6 and 8 carry fan 1, fan 2, the output and the
        // temperature.
        auto raw = [](double v) { return static_cast<int>(std::lround(v * 34.5561)); };
        const std::string command = "SB " + std::to_string(slot);
        // The reply must have as many words as the poll expects of a POWER card in this slot.
        const int words = testing::expectedWords("POWER", slot);
        rig.channel.replies[command] = testing::cardReply(
            command, words,
            {{3, raw(fan1)}, {5, raw(fan2)}, {6, raw(volts)}, {8, temperatureWord(1, degrees)}});
    }
    void fanController(int slot, int failedBits) {
        const std::string command = "SB " + std::to_string(slot);
        // A six-word reply with a 30 degree temperature in word 3 and the failed fan bits in word
        // 4.
        rig.channel.replies[command] =
            testing::cardReply(command, 6, {{3, temperatureWord(1, 30)}, {4, failedBits}});
    }
    // Polls a card with these words and hands it to the watch as the poll cycle would.
    std::vector<FaultEvent> poll(const std::string& category, int slot,
                                 const std::map<int, int>& words, int total = 0) {
        // The rig scripts these words and the error total, polls the card, and returns the board
        // that was read.
        clsQuorvelBoard* r = rig.poll(category, slot, words, total);
        return handOver(category, slot, r);
    }
    std::vector<FaultEvent> pollAgain(const std::string& category, int slot) {
        // Re-reads the card from whatever reply is scripted now, without changing the reply.
        return handOver(category, slot, rig.pollAgain(category, slot));
    }
    std::vector<FaultEvent> handOver(const std::string& category, int slot,
                                     const clsQuorvelBoard* r) {
        // Tree numbers: outputs 1, inputs 2, matrix 3, power slots below 18 are 4, and slots 18
        // and 19 are 5, the fan controllers.
        const std::int16_t tree = category == "OUTPUT"   ? 1
                                  : category == "INPUT"  ? 2
                                  : category == "MATRIX" ? 3
                                                         : (slot >= 18 ? 5 : 4);
        return watch.cardPolled(*r, tree, static_cast<std::int16_t>(slot));
    }
    static std::vector<std::string> texts(const std::vector<FaultEvent>& events) {
        std::vector<std::string> out;
        for (const FaultEvent& e : events)
            out.push_back((e.starts ? "+ " : "- ") + e.card + ": " + e.text);
        return out;
    }

    CardRig rig;
    // The watch reads the rig's clock; this is where offlineSince gets its time.
    FaultWatch watch{rig.clock};
};

// Each fault is told once when it starts and once when it ends, never once per poll.
TEST_F(FaultWatchTest, EachFaultStartsAndEndsOnce) {
    const int good = statusWord1(0, true, true, true, true);
    struct Poll {
        int degrees;
        int od1;
        std::vector<std::string> told;
    };
    // The 88 degree reading starts the hot fault once; repeating it, or dropping to 80 or 81,
    // tells nothing because the fault holds until below 78. A bad 5V rail starts its own fault. At
    // 77 both end in one poll, temperature first.
    const std::vector<Poll> polls = {
        {88, good, {"+ Output 1: OUTPUT 1 is at 88" + kDeg + " (81" + kDeg + " or more)."}},
        {88, good, {}},
        {80, good, {}},
        {81, good, {}},
        {81, statusWord1(0, true, false, true, true), {"+ Output 1: OUTPUT 1 5V rail is bad."}},
        {81, statusWord1(0, true, false, true, true), {}},
        {77,
         good,
         {"- Output 1: OUTPUT 1 has cooled to 77" + kDeg + ".",
          "- Output 1: OUTPUT 1 5V rail is good again."}},
        {77, good, {}},
    };
    for (const Poll& p : polls)
        EXPECT_EQ(texts(poll("OUTPUT", 1, {{1, p.od1}, {10, temperatureWord(2, p.degrees)}})),
                  p.told)
            << p.degrees;
}

TEST_F(FaultWatchTest, SuppliesAndFanControllersTellTheirFansAndOutput) {
    supply(2, 12.0, 0.0, 28.0, 35);
    // Fan 2 at 0 V starts only the fan fault.
    EXPECT_EQ(texts(pollAgain("POWER", 2)),
              std::vector<std::string>{"+ Power 2: POWER 2 fan 2 has stopped."});
    supply(2, 12.0, 0.0, 22.4, 35);
    // The new low output adds its own start, while the fan fault already on is not told again.
    EXPECT_EQ(texts(pollAgain("POWER", 2)),
              std::vector<std::string>{"+ Power 2: POWER 2 output is out of range: 22.4 V."});
    supply(2, 12.0, 12.0, 28.0, 35);
    EXPECT_EQ(texts(pollAgain("POWER", 2)),
              (std::vector<std::string>{"- Power 2: POWER 2 fan 2 runs again.",
                                        "- Power 2: POWER 2 output is back in range: 28.0 V."}));

    // Slot 19 is fan controller 2; bit 0x20 is fan 6.
    fanController(19, 0x20);
    EXPECT_EQ(texts(pollAgain("POWER", 19)),
              std::vector<std::string>{"+ Fan Controller 2: Fan controller 2 fan 6 has stopped."});
    // The same bits again tell nothing, yet the card stays in Fault with the fan in its fault
    // words.
    EXPECT_TRUE(pollAgain("POWER", 19).empty());
    const CardStatus* fc = watch.status("FC19");
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(fc->state, CardState::Fault);
    EXPECT_EQ(faultWords(fc->kind, fc->faults, fc->reading),
              std::vector<std::string>{"fan 6 failed"});
}

// A card that stops answering is offline, told apart from a slot that never answered; its
// faults are not declared ended while nothing is known, and what changed meanwhile is told
// when it answers again.
TEST_F(FaultWatchTest, OfflineIsNotAbsentAndHidesNoChange) {
    const int good = statusWord1(0, true, true, true, true);
    // Only the hot fault starts.
    EXPECT_EQ(poll("OUTPUT", 2, {{1, good}, {10, temperatureWord(2, 90)}}).size(), 1U);
    // The clock is set before the silence so that offlineSince can be checked against its minute.
    rig.clock.local = LocalDateTime{2007, 5, 22, 14, 7, 30};
    // Going silent tells nothing: the hot fault is neither ended nor repeated while nothing is
    // known about the card.
    EXPECT_TRUE(handOver("OUTPUT", 2, rig.silence("OUTPUT", 2)).empty());
    const CardStatus* s = watch.status("OC2");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, CardState::Offline);
    ASSERT_TRUE(s->offlineSince.has_value());
    EXPECT_EQ(s->offlineSince->minute, 7);
    EXPECT_EQ(watch.worst("OC"), CardState::Offline);
    rig.inventory.InitCardArrays();
    // A new read of the frame, with the card still silent, must not turn Offline into Absent.
    EXPECT_TRUE(watch.inventory(rig.inventory).empty());
    EXPECT_EQ(watch.state("OC2"), CardState::Offline) << "a new read of the frame keeps it";

    // When the card answers again, what changed meanwhile is told: the hot fault ends at 50, and
    // offlineSince is cleared.
    EXPECT_EQ(texts(poll("OUTPUT", 2, {{1, good}, {10, temperatureWord(2, 50)}})),
              std::vector<std::string>{"- Output 2: OUTPUT 2 has cooled to 50" + kDeg + "."});
    EXPECT_EQ(watch.state("OC2"), CardState::Ok);
    EXPECT_FALSE(watch.status("OC2")->offlineSince.has_value());

    // A slot nothing has answered in since the frame was read is an empty slot, however
    // often it is polled.
    rig.silence("MATRIX", 1);
    // A fresh watch has never seen matrix 1 answer, so after this read the slot counts as empty.
    rig.inventory.InitCardArrays();
    FaultWatch fresh{rig.clock};
    fresh.inventory(rig.inventory);
    EXPECT_EQ(fresh.state("MC1"), CardState::Absent);
    EXPECT_TRUE(handOver("MATRIX", 1, rig.pollAgain("MATRIX", 1)).empty());
    EXPECT_TRUE(fresh.cardPolled(*rig.inventory.card("MATRIX", 1), 3, 1).empty());
    EXPECT_EQ(fresh.state("MC1"), CardState::Absent);
    EXPECT_FALSE(fresh.status("MC1")->offlineSince.has_value());
}

// A slot the inventory remembers a card in (it answered in an earlier run) is a card gone
// offline when it does not answer, not an empty slot; a read of the frame the operator asked
// for to forget what is gone makes a slot no longer remembered empty again.
TEST_F(FaultWatchTest, ARememberedSlotThatDoesNotAnswerIsOfflineUntilTheOperatorForgetsIt) {
    rig.silence("MATRIX", 1);
    rig.silence("OUTPUT", 2);
    rig.inventory.InitCardArrays();
    // Matrix 1 is remembered from an earlier run and output 2 is not, so the same silence gives
    // Offline for one slot and Absent for the other.
    rig.inventory.remember({{"MATRIX", 1}});
    FaultWatch fresh{rig.clock};
    fresh.inventory(rig.inventory);
    EXPECT_EQ(fresh.state("MC1"), CardState::Offline);
    ASSERT_TRUE(fresh.status("MC1")->offlineSince.has_value());
    EXPECT_EQ(fresh.state("OC2"), CardState::Absent);
    EXPECT_EQ(fresh.counts("").offline, 1);
    // Read again as the engine does by itself: still remembered, still offline.
    fresh.inventory(rig.inventory);
    EXPECT_EQ(fresh.state("MC1"), CardState::Offline);
    // The operator reads it anew: what does not answer now is forgotten.
    rig.inventory.remember({});
    // The second argument marks the read as one the operator asked for. With the memory now empty,
    // the silent matrix slot goes back to Absent.
    fresh.inventory(rig.inventory, true);
    EXPECT_EQ(fresh.state("MC1"), CardState::Absent);
    EXPECT_FALSE(fresh.status("MC1")->offlineSince.has_value());
    // A card that answers stays a card whatever the memory says.
    fresh.inventory(rig.inventory, true);
    EXPECT_EQ(fresh.state("IC1"), CardState::Ok);
}

// The status bar's counts, and the worst state a category node shows: offline outranks a
// fault, a fault outranks errors since they were last cleared.
TEST_F(FaultWatchTest, CountsAndTheWorstStateOfAGroup) {
    // HealthCounts, judging by the text checked at the end, holds online, offline and faulted
    // counts first and errors last. A card with a fault or with errors still counts as online.
    struct Case {
        const char* name;
        std::function<void()> act;
        HealthCounts all;
        CardState outputs;
        CardState frame;
    };
    const int good = statusWord1(0, true, true, true, true);
    // 2 inputs, 2 outputs, 1 matrix, 16 supplies, 2 fan controllers, all answering.
    const Case cases[] = {
        {"all well", [] {}, {23, 0, 0, 0, 0}, CardState::Ok, CardState::Ok},
        {"an output with errors",
         [&] {
             // A nonzero error total makes the output Errors, which is also the worst state of the
             // frame.
             poll("OUTPUT", 1, {{1, good}}, 4);
         },
         {23, 0, 0, 0, 1},
         CardState::Errors,
         CardState::Errors},
        {"a hot input outranks the errors",
         [&] {
             // A hot input makes the frame's worst state Fault, while the outputs stay at Errors.
             poll("INPUT", 1, {{1, good}, {3, temperatureWord(1, 85)}});
         },
         {23, 0, 1, 0, 1},
         CardState::Errors,
         CardState::Fault},
        {"the other output offline outranks both",
         [&] { handOver("OUTPUT", 2, rig.silence("OUTPUT", 2)); },
         {22, 1, 1, 0, 1},
         CardState::Offline,
         CardState::Offline},
        {"the output's errors cleared",
         [&] {
             // A total of 0 clears the errors count, but Offline still outranks everything else.
             poll("OUTPUT", 1, {{1, good}}, 0);
         },
         {22, 1, 1, 0, 0},
         CardState::Offline,
         CardState::Offline},
        {"no fan controllers after all",
         [&] { watch.setFanControllers(0); },
         {20, 1, 1, 0, 0},
         CardState::Offline,
         CardState::Offline},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(watch.counts(), c.all) << c.name;
        EXPECT_EQ(watch.worst("OC"), c.outputs) << c.name;
        EXPECT_EQ(watch.worst(""), c.frame) << c.name;
        // With the second argument true the concern follows the frame's worst state; with it false
        // the concern is LinkLost whatever the cards hold.
        EXPECT_EQ(watch.concern("", true), concernOf(c.frame)) << c.name;
        EXPECT_EQ(watch.concern("", false), Concern::LinkLost) << c.name;
    }
    EXPECT_EQ(watch.worst("IC"), CardState::Fault);
    EXPECT_EQ(watch.worst("MC"), CardState::Ok);
    EXPECT_EQ(watch.counts("IC"), (HealthCounts{2, 0, 1, 0, 0}));
    EXPECT_EQ(healthCountsText(watch.counts()),
              "Cards: 1 offline, 1 with faults, 0 with errors, 20 online");
}

// The cards with errors since they were last cleared, in the tree's order whatever order
// their keys sort in, each with its count; a card whose errors come with a worse fault is
// listed too, one gone offline is not (what it counts now is not known).
TEST_F(FaultWatchTest, CardsWithErrorsAreListedInTheTreesOrder) {
    const int good = statusWord1(0, true, true, true, true);
    EXPECT_TRUE(watch.cardsWithErrors().empty());
    EXPECT_EQ(cardsWithErrorsText(watch.cardsWithErrors()), "");
    poll("MATRIX", 1, {{1, good}}, 4);
    EXPECT_EQ(cardsWithErrorsText(watch.cardsWithErrors()),
              "1 card has errors since they were last cleared: Matrix 1 (4)");
    poll("OUTPUT", 2, {{1, good}}, 1);
    poll("INPUT", 2, {{1, good}, {3, temperatureWord(1, 90)}}, 2);
    poll("POWER", 10, {}, 3);
    poll("INPUT", 1, {{1, good}}, 7);
    handOver("INPUT", 1, rig.silence("INPUT", 1));
    const auto cards = watch.cardsWithErrors();
    // Tree order puts inputs, outputs, matrix and power in turn, where key order would put MC1
    // before OC2. IC2 is listed despite its hot fault; IC1, gone silent with 7 errors, is not.
    EXPECT_EQ(cards, (std::vector<CardErrors>{{"IC2", "Input 2", 2},
                                              {"OC2", "Output 2", 1},
                                              {"MC1", "Matrix 1", 4},
                                              {"PC10", "Power 10", 3}}));
    EXPECT_EQ(cardsWithErrorsText(cards),
              "4 cards have errors since they were last cleared: Input 2 (2), Output 2 (1), "
              "Matrix 1 (4), Power 10 (3)");
    // The wording switches between singular and plural with the count.
    EXPECT_EQ(errorsSinceClearedText(1), "1 error since it was last cleared");
    EXPECT_EQ(errorsSinceClearedText(12), "12 errors since they were last cleared");
}

TEST_F(FaultWatchTest, TheControllersOwnFaultsCountForTheFrame) {
    ControllerReading r;
    r.temperature = 90;
    r.sync = {std::string("OK"), std::string("NO SYNC")};
    // A hot controller starts a frame-level fault; the frame's worst state becomes Fault but the
    // outputs' does not.
    EXPECT_EQ(texts(watch.controllerRead(r)),
              std::vector<std::string>{"+ Frame Controller Status: The frame controller is at 90" +
                                       kDeg + " (81" + kDeg + " or more)."});
    EXPECT_EQ(watch.worst(""), CardState::Fault);
    EXPECT_EQ(watch.worst("OC"), CardState::Ok);
    // The same reading again tells nothing.
    EXPECT_TRUE(watch.controllerRead(r).empty());
    r.temperature = 60;
    r.sync[0] = "BAD";
    // Within one reading the temperature event comes before the sync event. sync[0] is reported as
    // Sync1.
    EXPECT_EQ(texts(watch.controllerRead(r)),
              (std::vector<std::string>{
                  "- Frame Controller Status: The frame controller has cooled to 60" + kDeg + ".",
                  "+ Frame Controller Status: Sync1 reference is lost (BAD)."}));
    r.sync[0] = "OK";
    EXPECT_EQ(texts(watch.controllerRead(r)),
              std::vector<std::string>{"- Frame Controller Status: Sync1 reference is back (OK)."});
    EXPECT_EQ(watch.worst(""), CardState::Ok);
}

// A card already at fault when the frame is first read is told then; reading the frame again
// tells nothing new, and a card the frame no longer lists is forgotten.
TEST_F(FaultWatchTest, TheFirstReadTellsFaultsAlreadyThere) {
    FaultWatch fresh{rig.clock};
    fresh.setFanControllers(2);
    // Fan controller 1 in slot 18 already has fan 1 failed when the fresh watch first reads the
    // frame.
    fanController(18, 0x01);
    rig.inventory.InitCardArrays();
    EXPECT_EQ(texts(fresh.inventory(rig.inventory)),
              std::vector<std::string>{"+ Fan Controller 1: Fan controller 1 fan 1 has stopped."});
    // Reading the frame again repeats no event for a fault already told.
    EXPECT_TRUE(fresh.inventory(rig.inventory).empty());

    // The roll call now lists a single output card, so output 2's status is dropped entirely
    // rather than marked Absent.
    rig.channel.replies["RC O,A"] = testing::rollCallReply(1);
    rig.channel.replies["RC O,B"] = testing::rollCallReply(1);
    rig.inventory.InitCardArrays();
    fresh.inventory(rig.inventory);
    EXPECT_EQ(fresh.status("OC2"), nullptr);
    EXPECT_NE(fresh.status("OC1"), nullptr);
}

} // namespace
} // namespace tessivar
