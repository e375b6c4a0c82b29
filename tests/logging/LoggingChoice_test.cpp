#include "logging/LoggingChoice.h"

#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessivar {
namespace {

using testing::FakeClock;
using testing::FakePrompt;
using testing::MemoryFileSystem;

// The logging window's pair and the poll cycle's, each with a store of its own so that what
// the cycle's side writes can be seen alone.
class LoggingPairs : public ::testing::Test {
protected:
    // What the operator chose in the window.
    void choose() {
        windowLogging.simpleLog(true);
        windowLogging.detailLog(true);
        windowFile.SimpleLogEnable(true);
        windowFile.DetailLogEnable(true);
        windowFile.TimeStamp(false);
        windowFile.setSimpleFileName("events.log");
        windowFile.setDetailFileName("status.log");
        windowLogging.logInputs(true);
        windowLogging.setInputsToLog("1-3");
        windowLogging.setOutputsToLog("ALL");
        windowLogging.logMatrices(true);
        windowLogging.setPowerToLog("7");
    }

    MemoryFileSystem files;
    FakePrompt prompt;
    FakeClock clock;
    FixedTimeFormatter formatter;
    MemorySettingsStore windowStore;
    MemorySettingsStore cycleStore;
    clsLogFile windowFile{files, windowStore, prompt, clock, formatter};
    clsLogging windowLogging{windowStore};
    clsLogFile cycleFile{files, cycleStore, prompt, clock, formatter};
    clsLogging cycleLogging{cycleStore};
};

TEST_F(LoggingPairs, TheCycleLogsAsTheWindowChose) {
    choose();
    const LoggingChoice choice = captureLogging(windowFile, windowLogging);
    const LoggingChoice expected{true,
                                 true,
                                 false,
                                 true,
                                 "events.log",
                                 "status.log",
                                 {true, false, true, false},
                                 {"1-3", "ALL", "", "7"}};
    EXPECT_EQ(choice, expected);

    applyLogging(choice, cycleFile, cycleLogging);
    EXPECT_EQ(captureLogging(cycleFile, cycleLogging), choice);
    // The selections are applied, not only their texts kept.
    EXPECT_TRUE(cycleLogging.IsInputSetForLogging(3));
    EXPECT_FALSE(cycleLogging.IsInputSetForLogging(4));
    EXPECT_TRUE(cycleLogging.IsOutputSetForLogging(99));
    EXPECT_FALSE(cycleLogging.IsMatrixSetForLogging(1));
    EXPECT_TRUE(cycleLogging.IsPowerSetForLogging(7));
    EXPECT_TRUE(cycleFile.SimpleLogEnable());
    EXPECT_TRUE(cycleFile.DetailLogEnable());
    // The date without the time, in the file the window named.
    ASSERT_TRUE(cycleFile.addEntry("entry"));
    EXPECT_EQ(files.files[files.directory + "/events.log"],
              formatter.monthDayYear(clock.local) + " : entry\r\n");
    // A fresh pair holds the defaults: only what differs from them is stored.
    EXPECT_EQ(cycleStore.writes(), (std::vector<std::string>{
                                       "Parms/SimpleLogFileName", "Parms/DetailLogFileName",
                                       "Parms/LogInputs", "Parms/WhichInputs", "Parms/WhichOutputs",
                                       "Parms/LogMatrices", "Parms/WhichPower"}));
}

TEST_F(LoggingPairs, ApplyingAgainWritesOnlyWhatChanged) {
    choose();
    const LoggingChoice base = captureLogging(windowFile, windowLogging);
    struct Case {
        const char* name;
        std::function<void(LoggingChoice&)> change;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"nothing", [](LoggingChoice&) {}, {}},
        // The switches and stamps live in the pair only.
        {"switches and stamps",
         [](LoggingChoice& c) {
             c.simpleLog = false;
             c.detailLog = false;
             c.timeStamp = true;
             c.dateStamp = false;
         },
         {}},
        {"a selection", [](LoggingChoice& c) { c.texts[2] = "4"; }, {"Parms/WhichMatrices"}},
        {"a category box", [](LoggingChoice& c) { c.flags[3] = true; }, {"Parms/LogPower"}},
        {"a file name",
         [](LoggingChoice& c) { c.detailName = "other.log"; },
         {"Parms/DetailLogFileName"}},
        // A name never set in the window leaves the one in use.
        {"no file name", [](LoggingChoice& c) { c.simpleName.clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applyLogging(base, cycleFile, cycleLogging);
        cycleStore.clearWrites();
        LoggingChoice changed = base;
        c.change(changed);
        applyLogging(changed, cycleFile, cycleLogging);
        EXPECT_EQ(cycleStore.writes(), c.writes);
        EXPECT_EQ(cycleFile.simpleNameInUse(), "events.log");
    }
}

} // namespace
} // namespace tessivar
