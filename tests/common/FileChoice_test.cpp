#include "common/FileChoice.h"

#include "common/SettingsStore.h"

#include <gtest/gtest.h>

namespace tessivar {
namespace {

TEST(FileChoice, AnExtensionIsAddedOnlyWhenTheNameHasNone) {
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

// Each kind of file keeps its own folder; a kind never used opens where it always did.
TEST(FileChoice, EachKindRemembersTheFolderLastUsed) {
    MemorySettingsStore store;
    EXPECT_EQ(lastFolder(store, "Scratchpad", "/opt/tessivar"), "/opt/tessivar");
    rememberFolder(store, "Scratchpad", "/home/op/presets/studio.spd");
    rememberFolder(store, "Names", "/srv/names/outputs.csv");
    rememberFolder(store, "Events", "/export.csv");
    rememberFolder(store, "Trends", "no-folder.csv");
    EXPECT_EQ(lastFolder(store, "Scratchpad", "/opt/tessivar"), "/home/op/presets");
    EXPECT_EQ(lastFolder(store, "Names", "/opt/tessivar"), "/srv/names");
    EXPECT_EQ(lastFolder(store, "Events", "/opt/tessivar"), "/");
    EXPECT_EQ(lastFolder(store, "Trends", "/opt/tessivar"), "/opt/tessivar");
    EXPECT_EQ(store.read("Folders", "Scratchpad"), "/home/op/presets");
}

} // namespace
} // namespace tessivar
