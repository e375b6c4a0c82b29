/*
 * Tests the logging window against an in-memory file system and settings store, a fake prompt and
 * clock, and a fixed time formatter. The fixture hands one clsLogFile, one clsLogging and their
 * shared store to a LoggingForm. Each test drives the form through opening, name edits, enable
 * clicks and selection edits. It then checks what reached the store, which files were written and
 * which inputs, outputs, matrices or supplies the logging object now selects.
 */
#include "logging/LoggingForm.h"

#include "common/SettingsStore.h"
#include "common/TimeFormatter.h"
#include "logging/clsLogFile.h"
#include "logging/clsLogging.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

class LoggingFormTest : public ::testing::Test {
protected:
    // Counts the header markers in one stored file; each search resumes one character past the
    // last hit, so every marker is counted once.
    int startBlocks(const std::string& path) {
        const std::string& text = files.files[path];
        int count = 0;
        for (std::size_t at = text.find("START Logging"); at != std::string::npos;
             at = text.find("START Logging", at + 1))
            ++count;
        return count;
    }

    testing::MemoryFileSystem files;
    MemorySettingsStore settings;
    testing::FakePrompt prompt;
    testing::FakeClock clock;
    FixedTimeFormatter formatter;
    // Declared after the fakes it is built from, because members are constructed in declaration
    // order; both logging objects and the form share the one store, so all their writes appear in
    // settings.writes().
    clsLogFile logFile{files, settings, prompt, clock, formatter};
    clsLogging logging{settings};
    LoggingForm form{logFile, logging, settings, prompt};
};

TEST_F(LoggingFormTest, NamesTheFolderTheFilesAreWrittenTo) {
    files.directory = "/home/op/.local/share/Tessivar";
    EXPECT_EQ(form.folderText(), "Log files are written to: /home/op/.local/share/Tessivar");
}

TEST_F(LoggingFormTest, FirstOpeningWithNothingStoredChangesNothing) {
    form.open();
    EXPECT_EQ(form.simpleName(), "");
    EXPECT_FALSE(form.simpleEnableChecked());
    EXPECT_TRUE(settings.writes().empty());
    EXPECT_TRUE(files.files.empty());
    EXPECT_FALSE(logging.IsInputSetForLogging(1));

    // A category box alone selects nothing until its text is edited or the window reopens.
    form.clickCategory(LoggingForm::Inputs, true);
    EXPECT_FALSE(logging.IsInputSetForLogging(1));
    EXPECT_EQ(settings.get("Parms", "LogInputs", "?"), "1");
    // Reopening reads the stored box back as checked and applies the category's selection, which
    // is why input 1 becomes selected only now and not at the click above.
    form.open();
    EXPECT_TRUE(form.categoryChecked(LoggingForm::Inputs));
    EXPECT_TRUE(logging.IsInputSetForLogging(1));
}

TEST_F(LoggingFormTest, OpeningRestoresNamesAndSelectionsFromTheStore) {
    settings.write("Parms", "SimpleLogFileName", "events.log");
    settings.write("Parms", "WhichOutputs", "3");
    settings.write("Parms", "LogMatrices", "1");
    settings.write("Parms", "WhichMatrices", "2-3");
    settings.write("Parms", "LogPower", "0");
    form.open();

    EXPECT_EQ(form.simpleName(), "events.log");
    // The fake file system's folder in this fixture is /opt/tessivar, and the stored name is
    // joined to it.
    EXPECT_EQ(logFile.simpleFilePath(), "/opt/tessivar/events.log");
    EXPECT_FALSE(form.categoryChecked(LoggingForm::Outputs));
    // The box for outputs stays unchecked because nothing stored LogOutputs, yet the stored text
    // "3" is still applied: output 3 is selected and output 2 is not.
    EXPECT_TRUE(logging.IsOutputSetForLogging(3)); // unchecked, yet its text applies
    EXPECT_FALSE(logging.IsOutputSetForLogging(2));
    EXPECT_TRUE(logging.IsMatrixSetForLogging(2));
    EXPECT_FALSE(logging.IsMatrixSetForLogging(4));
    EXPECT_FALSE(logging.IsPowerSetForLogging(1));
}

TEST_F(LoggingFormTest, CategoryIsCheckedWhenItsStoredNumberIsOne) {
    // The stored flag is read as a number: " 1" and "1.0" both count as one, while "2" and "yes"
    // do not.
    const std::pair<const char*, bool> cases[] = {{"1", true},  {" 1", true}, {"1.0", true},
                                                  {"0", false}, {"2", false}, {"yes", false}};
    for (const auto& [stored, checked] : cases) {
        // Each case gets its own store, selection and window so that one stored value cannot leak
        // into the next; only the log file object is shared.
        MemorySettingsStore store;
        store.write("Parms", "LogInputs", stored);
        clsLogging selection{store};
        LoggingForm window{logFile, selection, store, prompt};
        window.open();
        EXPECT_EQ(window.categoryChecked(LoggingForm::Inputs), checked) << stored;
    }
}

TEST_F(LoggingFormTest, EnableNeedsAFileNameThenWritesHeaderAndFooter) {
    form.open();
    form.clickSimpleEnable(true);
    // Enabling with an empty name shows one warning and leaves both objects off with no file
    // written.
    EXPECT_EQ(prompt.messages(), std::vector<std::string>{"Please Enter a valid log file name."});
    EXPECT_FALSE(logFile.SimpleLogEnable());
    EXPECT_FALSE(logging.simpleLog());
    EXPECT_TRUE(files.files.empty());

    form.editSimpleName("events.log");
    form.clickSimpleEnable(true);
    EXPECT_TRUE(logFile.SimpleLogEnable());
    EXPECT_TRUE(logging.simpleLog());
    form.clickSimpleEnable(false);
    EXPECT_FALSE(logFile.SimpleLogEnable());
    const std::string& text = files.files["/opt/tessivar/events.log"];
    // Turning the log on writes the START marker and turning it off appends the STOP marker to the
    // same file.
    EXPECT_LT(text.find("START Logging"), text.find("STOP Logging"));
    // The empty-name warning is the only box shown; enabling and disabling with a name prompt
    // nothing.
    EXPECT_EQ(prompt.boxes.size(), 1U);
}

TEST_F(LoggingFormTest, ReopeningWhileLoggingIsOnWritesAnotherHeader) {
    form.open();
    form.editDetailName("status.log");
    form.clickDetailEnable(true);
    form.open();
    EXPECT_TRUE(form.detailEnableChecked());
    EXPECT_EQ(form.detailName(), "status.log");
    // The second open finds logging still on and writes a second header, so two START markers are
    // found.
    EXPECT_EQ(startBlocks("/opt/tessivar/status.log"), 2);
}

TEST_F(LoggingFormTest, EveryEditAppliesAndStoresTheSelection) {
    form.open();
    form.editSelection(LoggingForm::Power, "1");
    EXPECT_TRUE(logging.IsPowerSetForLogging(1));
    // A new text replaces the selection rather than adding to it: after "12", supply 1 is no
    // longer selected.
    form.editSelection(LoggingForm::Power, "12");
    EXPECT_FALSE(logging.IsPowerSetForLogging(1));
    EXPECT_TRUE(logging.IsPowerSetForLogging(12));
    EXPECT_EQ(settings.get("Parms", "WhichPower", "?"), "12");

    // Unchecking the box stores "0" but leaves the applied selection as it was.
    form.clickCategory(LoggingForm::Power, false);
    EXPECT_EQ(settings.get("Parms", "LogPower", "?"), "0");
    EXPECT_TRUE(logging.IsPowerSetForLogging(12));
}

} // namespace
} // namespace tessivar
