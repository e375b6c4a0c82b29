#include "monitor/CardMemory.h"

#include "monitor/FrameChange.h"
#include "monitor/MonitorRig.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

using Slots = CardMemory::Slots;

TEST(CardMemory, RemembersAcrossRunsAndWritesOnlyWhatChanged) {
    testing::MemoryFileSystem files;
    const std::string path = "/state/telnet-10.0.0.5-23.cards";
    {
        CardMemory memory(files, path);
        EXPECT_TRUE(memory.known().empty());
        memory.add({{"OUTPUT", 3}, {"INPUT", 12}});
        EXPECT_EQ(files.files[path], "INPUT 12\nOUTPUT 3\n");
        // Nothing new: the file is not written again.
        files.files[path] = "kept";
        memory.add({{"OUTPUT", 3}});
        EXPECT_EQ(files.files[path], "kept");
        files.files[path] = "INPUT 12\nOUTPUT 3\n";
    }
    // The next run starts from what the last one knew.
    CardMemory again(files, path);
    EXPECT_TRUE(again.remembers({"OUTPUT", 3}));
    EXPECT_FALSE(again.remembers({"OUTPUT", 4}));
    // A read of the frame the operator asked for forgets what does not answer now.
    again.keepOnly({{"INPUT", 12}});
    EXPECT_EQ(files.files[path], "INPUT 12\n");

    // A file that cannot be written keeps the memory for this run and says why.
    files.failing[path] = true;
    again.add({{"MATRIX", 2}});
    EXPECT_TRUE(again.remembers({"MATRIX", 2}));
    EXPECT_EQ(again.lastFailure(), "No space left on device");

    // Without a file it remembers for this run only.
    CardMemory inMemory(files, "");
    inMemory.add({{"POWER", 18}});
    EXPECT_TRUE(inMemory.remembers({"POWER", 18}));
}

TEST(CardMemory, ReadsOnlyLinesThatNameASlotOfTheFrame) {
    const struct {
        const char* text;
        Slots expected;
    } cases[] = {
        {"OUTPUT 3\nINPUT 64\n", {{"INPUT", 64}, {"OUTPUT", 3}}},
        {"  MATRIX  2  \r\nPOWER 19", {{"MATRIX", 2}, {"POWER", 19}}},
        {"OUTPUT_OPTION 7\n", {{"OUTPUT_OPTION", 7}}},
        // Beyond the category's slots, not a number, no such category, nothing at all.
        {"INPUT 65\nPOWER 20\nOUTPUT 0\nOUTPUT -1\n", {}},
        {"OUTPUT x\nOUTPUT 3x\nOUTPUT\n3\n", {}},
        {"output 3\nFRAME 1\n", {{"OUTPUT", 3}}},
        {"", {}},
        {"OUTPUT 99999999999999999999\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardMemory::parse(c.text), c.expected) << c.text;
    EXPECT_EQ(CardMemory::parse(CardMemory::text({{"INPUT", 1}, {"POWER", 17}})),
              (Slots{{"INPUT", 1}, {"POWER", 17}}));
}

TEST(CardMemory, AFileNamePerLinkThatNoLinkTextCanTurnIntoAPath) {
    EXPECT_EQ(CardMemory::fileName("telnet-10.0.0.5-23"), "telnet-10.0.0.5-23.cards");
    EXPECT_EQ(CardMemory::fileName("serial-COM1"), "serial-COM1.cards");
    EXPECT_EQ(CardMemory::fileName("telnet-../../etc/passwd-23"),
              "telnet-..-..-etc-passwd-23.cards");
    EXPECT_EQ(CardMemory::fileName("a b/c\\d"), "a-b-c-d.cards");
}

TEST(FrameChange, NumberRunsAndWhatCameAndWent) {
    EXPECT_EQ(numberRuns({}), "");
    EXPECT_EQ(numberRuns({4}), "4");
    EXPECT_EQ(numberRuns({1, 2, 3, 4, 7, 9, 10}), "1-4, 7, 9-10");

    testing::MonitorRig rig;
    rig.start({2, 4, 1, 0, 0});
    const clsCardInventory::Image before = rig.inventory.image();
    EXPECT_EQ(frameChangeText(before, rig.inventory), "");
    rig.silence("OUTPUT", 2);
    rig.silence("OUTPUT", 3);
    rig.scriptFrame({3, 4, 1, 0, 0});
    rig.silence("OUTPUT", 2);
    rig.silence("OUTPUT", 3);
    rig.inventory.InitCardArrays();
    EXPECT_EQ(frameChangeText(before, rig.inventory),
              "Input 3 answers now; Output 2-3 no longer answer.");
    EXPECT_EQ(frameChangeText(rig.inventory.image(), rig.inventory), "");
    EXPECT_EQ(totalSlots(rig.inventory), 8);
}

} // namespace
} // namespace tessivar
