/*
 * Tests for clsCardInventory, which builds per-category card lists from a scripted frame.
 * InitCardArrays sends one lead command, then an A and a B roll call and one status command per
 * slot for each category, then FT, and only then sets and starts the poll timer. Each list holds
 * one more entry than its count. A mirror filled by adopt(image()) holds detached copies that send
 * nothing and live apart from the originals; adoptCard only replaces a place the mirror already
 * has. InitCardArrays on a mirror or on an inventory without a rig does nothing.
 */
#include "monitor/clsCardInventory.h"

#include "model/clsQuorvelBoard.h"
#include "monitor/MonitorRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessivar {
namespace {

using testing::MonitorRig;

// The five frame counts run input, output, matrix, power, output option, as the categories table
// below pairs them.
TEST(CardInventory, TakesRollCallPollsEverySlotReadsFrameTypeThenStartsTimer) {
    MonitorRig rig;
    rig.scriptFrame({32, 32, 16, 19, 0});
    // The interval is set before InitCardArrays, so the timer calls end as "interval 200" then
    // "start 200".
    rig.inventory.pollInterval(200);
    std::vector<std::string> progress;
    // The timer is still inactive inside every progress callback, which shows it starts only after
    // the last card is polled.
    rig.inventory.setProgress(
        [&](const std::string& category, std::int16_t card, std::int16_t count) {
            progress.push_back(category + " " + std::to_string(card) + "/" + std::to_string(count));
            // Each report comes before that card's status command.
            EXPECT_FALSE(rig.timer.active);
        });

    rig.inventory.InitCardArrays();

    // The command list opens with this one-byte command, then each category's A and B roll call
    // and its status commands, and ends with FT.
    std::vector<std::string> expected{"\x14"};
    const std::pair<const char*, int> categories[] = {
        {"INPUT", 32}, {"OUTPUT", 32}, {"MATRIX", 16}, {"POWER", 19}, {"OUTPUT_OPTION", 0}};
    const char* letters[] = {"I", "O", "M", "S", "OO"};
    int k = 0;
    for (const auto& [category, slots] : categories) {
        expected.push_back("RC " + std::string(letters[k]) + ",A");
        expected.push_back("RC " + std::string(letters[k]) + ",B");
        // Slots run from 1 to the count, so a category with no cards adds only its two roll calls.
        for (int slot = 1; slot <= slots; ++slot)
            expected.push_back(testing::statusCommand(category, slot));
        ++k;
    }
    expected.push_back("FT");
    EXPECT_EQ(rig.channel.commands, expected);
    EXPECT_EQ(rig.timer.calls, (std::vector<std::string>{"interval 200", "start 200"}));
    EXPECT_TRUE(rig.timer.active);

    EXPECT_EQ(rig.inventory.inputCount(), 32);
    EXPECT_EQ(rig.inventory.outputCount(), 32);
    EXPECT_EQ(rig.inventory.matrixCount(), 16);
    EXPECT_EQ(rig.inventory.powerCount(), 19);
    EXPECT_EQ(rig.inventory.outputOptionCount(), 0);
    // A count of 32 gives 33 entries, and a count of 0 still gives one entry.
    EXPECT_EQ(rig.inventory.inputCards().size(), 33U);
    EXPECT_EQ(rig.inventory.outputOptionCards().size(), 1U);
    // With no option cards, number 1 lies past the list and yields null, as powerCard(20) does
    // past 19.
    EXPECT_EQ(rig.inventory.outputOptionCard(1), nullptr);
    ASSERT_NE(rig.inventory.powerCard(19), nullptr);
    EXPECT_EQ(rig.inventory.powerCard(19)->boardIndex(), 19);
    EXPECT_EQ(rig.inventory.powerCard(19)->boardType(), "POWER");
    EXPECT_EQ(rig.inventory.powerCard(20), nullptr);
    // card() also accepts a lower-case category name.
    EXPECT_EQ(rig.inventory.card("matrix", 16)->boardCommand(), "MB 16");
    EXPECT_EQ(rig.inventory.frameRecord()->getFrameType(), "5");

    // 32 + 32 + 16 + 19 = 99 reports. The empty option category adds none, so the last report is
    // POWER 19/19.
    ASSERT_EQ(progress.size(), 99U);
    EXPECT_EQ(progress.front(), "INPUT 1/32");
    EXPECT_EQ(progress.back(), "POWER 19/19");
}

TEST(CardInventory, SilentCategoriesAndAbsentCardsAreQuiet) {
    MonitorRig rig;
    rig.scriptFrame({2, 0, 0, 0, 0});
    rig.silence("INPUT", 2);
    rig.inventory.InitCardArrays();
    EXPECT_EQ(rig.inventory.outputCount(), 0);
    EXPECT_EQ(rig.inventory.outputCard(1), nullptr);
    EXPECT_TRUE(rig.inventory.inputCard(1)->isBoardValid());
    EXPECT_FALSE(rig.inventory.inputCard(2)->isBoardValid());
    // A card that stays silent during the inventory is only marked invalid; no box is shown.
    EXPECT_TRUE(rig.prompt.boxes.empty());
}

TEST(CardInventory, OutputOptionRecordsReachTheirOutputCardThroughTheInventory) {
    MonitorRig rig;
    // Only output card 2's reply is scripted, yet option record 2 reports the subtype, so it reads
    // it from the output card with the same number.
    rig.scriptFrame({0, 2, 0, 0, 2});
    rig.answer("OUTPUT", 2, 0, 0x0004); // subtype ANALOGHI
    rig.inventory.InitCardArrays();
    EXPECT_EQ(rig.inventory.outputOptionCard(2)->boardSubType(), "ANALOGHI");
}

TEST(CardInventory, SecondInventoryReplacesEveryRecord) {
    MonitorRig rig;
    rig.scriptFrame({3, 2, 1, 0, 1});
    rig.inventory.InitCardArrays();
    // The shared_ptr keeps the first inventory's input 3 alive after the second InitCardArrays has
    // dropped it.
    std::shared_ptr<clsQuorvelBoard> held = rig.inventory.inputCards()[3];
    std::string heldReply = held->boardResponse();

    rig.scriptFrame({1, 2, 1, 0, 0});
    // Polling the held record again would set its error count to 9 and change its reply; the
    // checks at the end show this never happens.
    rig.answer("INPUT", 3, 9); // would change the held record if it were polled again
    rig.channel.commands.clear();
    rig.inventory.InitCardArrays();

    // The second frame has one input, so its list has 2 entries, and the option count falls to 0.
    EXPECT_EQ(rig.inventory.inputCount(), 1);
    EXPECT_EQ(rig.inventory.inputCards().size(), 2U);
    EXPECT_EQ(rig.inventory.outputOptionCount(), 0);
    EXPECT_EQ(rig.inventory.outputOptionCard(1), nullptr);
    EXPECT_NE(rig.inventory.outputCard(1), nullptr);
    EXPECT_EQ(held->boardResponse(), heldReply);
    EXPECT_EQ(held->errorCount(), 0);
    // Commands were cleared between the two inventories, so these counts cover only the second
    // one.
    EXPECT_EQ(std::count(rig.channel.commands.begin(), rig.channel.commands.end(), "IB 3"), 0);
    EXPECT_EQ(std::count(rig.channel.commands.begin(), rig.channel.commands.end(), "FT"), 1);
}

// --- The mirror the windows read ---

// Every record place of an inventory, in list order, then the frame record.
std::vector<const clsQuorvelBoard*> places(const clsCardInventory& inventory) {
    // Every entry is added, null placeholders included, so two inventories of the same shape
    // compare position by position.
    std::vector<const clsQuorvelBoard*> out;
    for (const auto* list :
         {&inventory.inputCards(), &inventory.outputCards(), &inventory.matrixCards(),
          &inventory.powerCards(), &inventory.outputOptionCards()})
        for (const auto& record : *list)
            out.push_back(record.get());
    out.push_back(inventory.frameRecord());
    return out;
}

TEST(CardInventory, AMirrorHoldsDetachedCopiesThatSendNothing) {
    MonitorRig rig;
    rig.start({2, 2, 1, 19, 1});
    // Output 2 is re-polled while silent, so the mirror must also copy a record that is now
    // invalid.
    rig.silence("OUTPUT", 2); // answered, but offline
    rig.inventory.outputCard(2)->updateStatus();
    rig.inventory.pollInterval(200);
    rig.channel.commands.clear();

    clsCardInventory mirror;
    mirror.adopt(rig.inventory.image());
    EXPECT_EQ(mirror.inputCount(), 2);
    EXPECT_EQ(mirror.powerCount(), 19);
    EXPECT_EQ(mirror.outputOptionCount(), 1);
    EXPECT_EQ(mirror.pollInterval(), 200);
    const auto live = places(rig.inventory);
    const auto copies = places(mirror);
    ASSERT_EQ(copies.size(), live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(copies[i] == nullptr, live[i] == nullptr);
        if (!live[i])
            continue;
        // Each copy is a separate object that carries the same reply and validity.
        EXPECT_NE(copies[i], live[i]);
        EXPECT_EQ(copies[i]->boardResponse(), live[i]->boardResponse());
        EXPECT_EQ(copies[i]->isBoardValid(), live[i]->isBoardValid());
    }

    // Asking a copy goes nowhere, and finding no link it keeps what it showed.
    for (clsQuorvelBoard* copy : {mirror.inputCard(1), mirror.outputCard(2), mirror.powerCard(18),
                                  mirror.outputOptionCard(1)}) {
        // A copy has no link: updateStatus leaves its reply and validity as they were, reports no
        // change of state, and sends nothing.
        const std::string reply = copy->boardResponse();
        const bool valid = copy->isBoardValid();
        copy->updateStatus();
        EXPECT_EQ(copy->boardResponse(), reply);
        EXPECT_EQ(copy->isBoardValid(), valid);
        EXPECT_FALSE(copy->hasBoardChangedState());
    }
    // The frame type is copied, but the frame type info comes back empty.
    EXPECT_EQ(mirror.frameRecord()->getFrameTypeInfo(), "");
    EXPECT_EQ(mirror.frameRecord()->getFrameType(), "5");
    EXPECT_TRUE(rig.channel.commands.empty());

    // The copies and the live records go their own ways.
    mirror.frameRecord()->setRedundantOutput(5, 1, 2);
    mirror.inputCard(1)->boardStatChange(true);
    rig.inventory.inputCard(1)->boardStatChange(false);
    EXPECT_TRUE(rig.channel.commands.empty());
    EXPECT_TRUE(mirror.frameRecord()->getRedundantOutput(5));
    EXPECT_FALSE(rig.inventory.frameRecord()->getRedundantOutput(5));
    EXPECT_FALSE(rig.inventory.inputCard(1)->boardStatChange());
    rig.answer("INPUT", 1, 9);
    rig.inventory.inputCard(1)->updateStatus();
    EXPECT_EQ(rig.inventory.inputCard(1)->errorCount(), 9);
    EXPECT_EQ(mirror.inputCard(1)->errorCount(), 0);
    EXPECT_TRUE(mirror.inputCard(1)->boardStatChange());
}

TEST(CardInventory, AMirrorTakesOneRecordOnlyAtAPlaceItHas) {
    struct Case {
        const char* category;
        std::int16_t number;
        bool taken;
    };
    // Lower-case "output" is accepted. Input 3 and power 20 lie past their lists, input 0 is
    // refused even though index 0 is held, and FAN is no category.
    const Case cases[] = {
        {"INPUT", 2, true},  {"output", 1, true},        {"MATRIX", 1, true},
        {"POWER", 19, true}, {"OUTPUT_OPTION", 1, true}, {"INPUT", 3, false},
        {"INPUT", 0, false}, {"POWER", 20, false},       {"FAN", 1, false},
    };
    MonitorRig rig;
    rig.start({2, 2, 1, 19, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + std::to_string(c.number));
        clsCardInventory mirror;
        mirror.adopt(rig.inventory.image());
        // For an accepted case, the old record's pointer is swapped for the new one and every
        // other place stays put. A refused case must leave the mirror exactly as it was.
        std::vector<const clsQuorvelBoard*> expected = places(mirror);
        auto record = std::make_shared<clsQuorvelBoard>(rig.inventory.inputCard(1)->detached());
        if (c.taken) {
            const clsQuorvelBoard* before = mirror.card(c.category, c.number);
            ASSERT_NE(before, nullptr);
            std::replace(expected.begin(), expected.end(), before,
                         static_cast<const clsQuorvelBoard*>(record.get()));
        }
        mirror.adoptCard(c.category, c.number, record);
        EXPECT_EQ(places(mirror), expected);
    }

    clsCardInventory mirror;
    mirror.adopt(rig.inventory.image());
    // adoptFrameRecord replaces the frame record outright, and sharedFrameRecord hands back that
    // same shared pointer.
    auto frame = std::make_shared<clsQuorvelBoard>(rig.inventory.frameRecord()->detached());
    mirror.adoptFrameRecord(frame);
    EXPECT_EQ(mirror.frameRecord(), frame.get());
    EXPECT_EQ(mirror.sharedFrameRecord(), frame);
}

TEST(CardInventory, AMirrorNeverTakesAnInventoryOfItsOwn) {
    MonitorRig rig;
    rig.start({2, 1, 0, 0, 0});
    rig.channel.commands.clear();
    rig.timer.calls.clear();

    // An inventory that has neither a rig nor an image stays empty and gets no frame record.
    clsCardInventory empty;
    empty.InitCardArrays();
    EXPECT_EQ(empty.inputCount(), 0);
    EXPECT_EQ(empty.frameRecord(), nullptr);

    clsCardInventory mirror;
    mirror.adopt(rig.inventory.image());
    const auto before = places(mirror);
    // On a mirror, InitCardArrays keeps every place, sends no command and makes no timer call.
    mirror.InitCardArrays();
    EXPECT_EQ(places(mirror), before);
    EXPECT_EQ(mirror.inputCount(), 2);
    EXPECT_TRUE(rig.channel.commands.empty());
    EXPECT_TRUE(rig.timer.calls.empty());
}

} // namespace
} // namespace tessivar
