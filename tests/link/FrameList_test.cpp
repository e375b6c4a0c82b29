// The frames offered again at the next start: kept in a section of their own, nothing written
// for a console of one frame, a hand-edited list read as far as it makes sense; each added
// frame's own settings in a scope of its own; and the label a frame has until it is named.

#include "link/FrameList.h"

#include "common/SettingsStore.h"
#include "link/clsConnectionData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

TEST(FrameList, WrittenAndReadBackInOrderAndGoneForOneFrameInItsUsualPlace) {
    MemorySettingsStore store;
    FrameList list(store);
    EXPECT_TRUE(list.read().empty());
    // A console of one frame writes nothing at all.
    list.write({{"studio A", ""}});
    list.write({});
    EXPECT_TRUE(store.writes().empty());
    EXPECT_TRUE(store.keys("Frames").empty());
    const std::vector<SavedFrame> three = {{"studio A", ""}, {"b", "Frame 2"}, {"c", "Frame 4"}};
    list.write(three);
    EXPECT_EQ(list.read(), three);
    EXPECT_TRUE(FrameList::worthOffering(three));
    // Down to the first frame again: the next start is the usual one.
    list.write({{"studio A", ""}});
    EXPECT_TRUE(list.read().empty());
    EXPECT_TRUE(store.keys("Frames").empty());
    // One frame that is not the first one's is still offered: its settings are its scope's.
    list.write({{"b", "Frame 2"}});
    EXPECT_EQ(list.read(), (std::vector<SavedFrame>{{"b", "Frame 2"}}));
    EXPECT_TRUE(FrameList::worthOffering(list.read()));
    EXPECT_FALSE(FrameList::worthOffering({{"a", ""}}));
    EXPECT_FALSE(FrameList::worthOffering({}));
}

TEST(FrameList, AHandEditedListIsReadAsFarAsItMakesSense) {
    const struct {
        const char* count;
        std::vector<std::pair<std::string, std::string>> entries; // label, scope
        std::vector<SavedFrame> read;
    } cases[] = {
        {"2", {{"a", ""}, {"b", "Frame 2"}}, {{"a", ""}, {"b", "Frame 2"}}},
        // No label, an unknown scope, a scope taken twice: skipped.
        {"4",
         {{"", "Frame 2"}, {"b", "Parms"}, {"c", "Frame 3"}, {"d", "Frame 3"}},
         {{"c", "Frame 3"}}},
        {"3", {{"a", "Frame 1"}, {"b", "Frame 02"}, {"c", "Frame x"}}, {}},
        // A count that is no number, or more than a console watches: nothing.
        {"two", {{"a", ""}}, {}},
        {"65", {{"a", ""}}, {}},
        // Fewer entries than counted: the ones there are.
        {"3", {{"a", ""}}, {{"a", ""}}},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        store.write("Frames", "Count", c.count);
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            store.write("Frames", std::to_string(i + 1) + "/Label", c.entries[i].first);
            store.write("Frames", std::to_string(i + 1) + "/Scope", c.entries[i].second);
        }
        EXPECT_EQ(FrameList(store).read(), c.read) << c.count;
    }
}

TEST(FrameList, AFreeScopeIsOneNoFrameUses) {
    EXPECT_EQ(FrameList::freeScope({}), "Frame 2");
    EXPECT_EQ(FrameList::freeScope({{"a", ""}, {"b", "Frame 2"}, {"c", "Frame 4"}}), "Frame 3");
    EXPECT_EQ(FrameList::freeScope({{"b", "Frame 2"}, {"c", "Frame 3"}}), "Frame 4");
}

TEST(FrameList, AnAddedFrameKeepsItsConnectionApartAndSharesTheRest) {
    MemorySettingsStore store;
    ScopedSettingsStore first(store, "");
    ScopedSettingsStore second(store, "Frame 2");
    clsConnectionData a(first);
    a.ConnectionType("Telnet");
    a.TelnetAddress("10.0.0.1");
    a.commitParameters();
    clsConnectionData b(second);
    b.ConnectionType("Serial");
    b.ComPort(3);
    b.commitParameters();
    EXPECT_EQ(clsConnectionData(first).TelnetAddress(), "10.0.0.1");
    EXPECT_EQ(clsConnectionData(first).ConnectionType(), "Telnet");
    EXPECT_EQ(clsConnectionData(second).ConnectionType(), "Serial");
    EXPECT_EQ(store.get("Frame 2/Parms", "ConnectType", ""), "Serial");
    // The output monitor's size is the frame's; names, protection and the alert mode are the
    // console's, whichever frame writes them.
    second.write("Matrix", "inLasts", "64");
    EXPECT_EQ(store.read("Matrix", "inLasts"), std::nullopt);
    for (const char* shared : {"Names", "Protected", "FrameLinks", "Options", "Ports"}) {
        second.write(shared, "k", "v");
        EXPECT_EQ(store.get(shared, "k", ""), "v") << shared;
        EXPECT_EQ(second.keys(shared), store.keys(shared)) << shared;
    }
    second.remove("Parms", "ConnectType");
    EXPECT_EQ(store.read("Frame 2/Parms", "ConnectType"), std::nullopt);
    EXPECT_EQ(store.get("Parms", "ConnectType", ""), "Telnet");
}

TEST(FrameList, AFrameIsNamedByItsAddressOrPortUntilTheOperatorNamesIt) {
    const struct {
        ComSelectFields fields;
        const char* label;
    } cases[] = {
        {{LinkKind::Local, "3", {}, "23", ""}, "COM3"},
        {{LinkKind::Local, "007", {}, "23", ""}, "COM7"},
        {{LinkKind::Remote, "1", {"10", "20", "30", "40"}, "23", ""}, "10.20.30.40"},
        // Frames behind one terminal server differ by port only.
        {{LinkKind::Remote, "1", {"10", "020", "30", "40"}, "2001", ""}, "10.20.30.40:2001"},
        {{LinkKind::Remote, "1", {"127", "0", "0", "1"}, "23000", ""}, "127.0.0.1:23000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultFrameLabel(c.fields), c.label);
}

} // namespace
} // namespace tessivar
