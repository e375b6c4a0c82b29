#include "common/OverlaySettingsStore.h"
#include "common/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessivar {
namespace {

// A removed key reads as one never written, and leaves the section's key list; an overlay
// removes it from its own view only.
TEST(SettingsStores, ARemovedKeyIsGoneFromReadsAndKeys) {
    MemorySettingsStore below;
    below.write("Parms", "TelnetPass", "below");
    below.write("Parms", "TelnetPort", "23");
    OverlaySettingsStore overlay(below);
    overlay.write("Parms", "Extra", "1");

    MemorySettingsStore memory;
    memory.write("Parms", "TelnetPass", "x");
    memory.write("Parms", "TelnetPort", "23");
    for (ISettingsStore* store :
         {static_cast<ISettingsStore*>(&memory), static_cast<ISettingsStore*>(&overlay)}) {
        store->remove("Parms", "TelnetPass");
        store->remove("Parms", "NeverThere");
        EXPECT_EQ(store->read("Parms", "TelnetPass"), std::nullopt);
        EXPECT_EQ(store->get("Parms", "TelnetPass", "default"), "default");
        auto keys = store->keys("Parms");
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "TelnetPass"), 0);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), "TelnetPort"), 1);
        // Written again, it is back.
        store->write("Parms", "TelnetPass", "again");
        EXPECT_EQ(store->read("Parms", "TelnetPass"), "again");
    }
    EXPECT_EQ(below.read("Parms", "TelnetPass"), "below");
}

} // namespace
} // namespace tessivar
