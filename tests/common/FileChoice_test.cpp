/*
 * Tests three helpers for file dialogs: adding a default extension only when the last part of a
 * path has none, picking a dialog's start folder from the folder remembered for its kind of file
 * with fallbacks to documents and home, and suggesting a file name from a description and a local
 * time.
 */
#include "common/FileChoice.h"

#include "common/SettingsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace tessivar {
namespace {

TEST(FileChoice, AnExtensionIsAddedOnlyWhenTheNameHasNone) {
    // A dot in a folder name does not count, a name that only begins with a dot still gets the
    // extension, a trailing dot counts as one, and a path ending in a slash is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/op/studio", "/home/op/studio.spd"},
        {"/home/op/studio.spd", "/home/op/studio.spd"},
        {"/home/op/studio.txt", "/home/op/studio.txt"},
        {"/home/op/v1.2/studio", "/home/op/v1.2/studio.spd"},
        {"/home/op/.studio", "/home/op/.studio.spd"},
        {"/home/op/studio.", "/home/op/studio."},
        {"studio", "studio.spd"},
        {"/home/op/", "/home/op/"},
    };
    for (const auto& [typed, saved] : cases)
        EXPECT_EQ(withDefaultExtension(typed, ".spd"), saved) << typed;
}

// A dialog starts in the folder last used for its kind of file while that folder is still
// there; else in the user's documents folder; else, on an account without one, at home.
TEST(FileChoice, DialogsStartWhereTheOperatorLastWorkedElseInTheDocuments) {
    testing::TempDir tmp;
    const std::string home = tmp.path().string();
    const std::string documents = home + "/Documents";
    const std::string presets = home + "/presets";
    std::filesystem::create_directory(documents);
    std::filesystem::create_directory(presets);
    // Checks the real disk, so removing the presets folder below changes the answer.
    const FolderCheck isFolder = [](const std::string& path) {
        return std::filesystem::is_directory(path);
    };
    const UserFolders user{documents, home};

    MemorySettingsStore store;
    EXPECT_EQ(startFolder(store, "Scratchpad", user, isFolder), documents);
    EXPECT_EQ(startFolder(store, "Scratchpad", {home + "/Dokumente", "/home/op"}, isFolder),
              "/home/op");

    rememberFolder(store, "Scratchpad", presets + "/studio.spd");
    rememberFolder(store, "Names", "/no/such/folder/outputs.csv");
    // A name with no folder part falls back to the documents folder, just like a remembered folder
    // that no longer exists.
    rememberFolder(store, "Trends", "no-folder.csv");
    EXPECT_EQ(store.read("Folders", "Scratchpad"), presets);
    EXPECT_EQ(startFolder(store, "Scratchpad", user, isFolder), presets);
    EXPECT_EQ(startFolder(store, "Names", user, isFolder), documents); // gone since
    EXPECT_EQ(startFolder(store, "Trends", user, isFolder), documents);
    EXPECT_EQ(startFolder(store, "Events", user, isFolder), documents); // never used

    std::filesystem::remove(presets);
    EXPECT_EQ(startFolder(store, "Scratchpad", user, isFolder), documents);
    // A file at the root remembers "/", which exists and so is used.
    rememberFolder(store, "Events", "/export.csv");
    EXPECT_EQ(startFolder(store, "Events", user, isFolder), "/");
}

TEST(FileChoice, SuggestedNamesSayWhatAndWhen) {
    const LocalDateTime at{2026, 12, 13, 19, 2, 59};
    // Words are lowercased and joined by hyphens, path separators and colons become hyphens, outer
    // spaces are dropped, non-ASCII bytes stay, and the time stops at minutes; an empty
    // description leaves the stamp alone.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"events", ".csv", "events-2026-12-13-1902.csv"},
        {"trend Output 3", ".csv", "trend-output-3-2026-12-13-1902.csv"},
        {"trend Power Supplies Temperature", ".csv",
         "trend-power-supplies-temperature-2026-12-13-1902.csv"},
        {"Output names", ".csv", "output-names-2026-12-13-1902.csv"},
        {"scratchpad", ".spd", "scratchpad-2026-12-13-1902.spd"},
        {"  a/b\\c:d  ", ".csv", "a-b-c-d-2026-12-13-1902.csv"},
        {"Eingänge", ".csv", "eing\xc3\xa4nge-2026-12-13-1902.csv"},
        {"", ".csv", "2026-12-13-1902.csv"},
    };
    for (const auto& [what, extension, name] : cases)
        EXPECT_EQ(suggestedFileName(what, at, extension), name) << what;
    // Month, day, hour and minute are padded to two digits.
    EXPECT_EQ(suggestedFileName("events", {2027, 1, 2, 3, 4, 5}, ".csv"),
              "events-2027-01-02-0304.csv");
}

} // namespace
} // namespace tessivar
