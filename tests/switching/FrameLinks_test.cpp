/*
 * Checks how a connection path, a serial port or a network address, becomes a frame key, how
 * stored frames are listed and linked, and how FrameRouting picks the frame whose names and
 * protection a connection uses. storeTwoFrames seeds a MemorySettingsStore that FrameLinks or
 * FrameRouting then reads. In the routing cases, a FakePrompt's picks answer the "Which Frame?"
 * box. A second FrameRouting over the same store then shows what the answer left stored.
 */
#include "switching/FrameLinks.h"

#include "common/SettingsStore.h"
#include "link/ComSelect.h"
#include "support/Fakes.h"
#include "switching/PortNames.h"
#include "switching/ProtectedOutputs.h"
#include "switching/RoutingState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using Texts = std::vector<std::string>;

// What the store holds of two frames before this connection: one over serial, one at an
// address.
void storeTwoFrames(MemorySettingsStore& store) {
    // COM7 ends up with two protected outputs and one output name, so it is listed as {"COM7", 1,
    // 2}: the key, the name count, then the protected count.
    store.write(ProtectedOutputs::kSection, "COM7", "3-4");
    store.write(PortNames::kSection, "COM7/Outputs", "number,name\r\n3,PGM\r\n");
    store.write(PortNames::kSection, "10.20.30.40/Inputs", "1,CAM 1\r\n2,CAM 2\r\n");
    // Emptied since: nothing worth linking to.
    store.write(ProtectedOutputs::kSection, "10.0.0.9", "");
}

// Leading zeros are dropped from the port number and from each address part, and the remote port
// and last field play no part in the key. So "007" and "7" both give "COM7".
TEST(FrameLinks, TheDialogsFieldsGiveTheKeyTheStoredSettingsGive) {
    struct Case {
        ComSelectFields fields;
        const char* key;
    } cases[] = {
        {{LinkKind::Local, "7", {}, {}, {}}, "COM7"},
        {{LinkKind::Local, "007", {}, {}, {}}, "COM7"},
        {{LinkKind::Remote, {}, {"10", "20", "30", "40"}, "23", "x"}, "10.20.30.40"},
        {{LinkKind::Remote, {}, {"010", "020", "030", "040"}, "2323", "x"}, "10.20.30.40"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameKeyOf(c.fields), c.key) << c.key;
}

TEST(FrameLinks, StoredFramesAreListedWithWhatTheyHold) {
    MemorySettingsStore store;
    storeTwoFrames(store);
    FrameLinks links(store);
    EXPECT_EQ(links.storedFrames(),
              (std::vector<StoredFrame>{{"10.20.30.40", 2, 0}, {"COM7", 1, 2}}));
    // Protected outputs are named before names, a count of one takes the singular, and a zero
    // count is left out of the text.
    EXPECT_EQ(storedFrameText({"COM7", 1, 2}), "COM7: 2 protected outputs, 1 name");
    EXPECT_EQ(storedFrameText({"10.20.30.40", 2, 0}), "10.20.30.40: 2 names");
    EXPECT_EQ(storedFrameText({"COM2", 0, 1}), "COM2: 1 protected output");

    // A link goes to the frame itself, however many paths lead there.
    EXPECT_EQ(links.frameOf("COM2"), "COM2");
    links.link("COM2", "COM7");
    links.link("127.0.0.1", "COM2");
    EXPECT_EQ(links.frameOf("127.0.0.1"), "COM7");
    // The store holds the frame at the end of the chain, COM7, not the path it was linked through.
    EXPECT_EQ(store.read(FrameLinks::kSection, "127.0.0.1"), std::optional<std::string>("COM7"));
    // Only a path with a link entry counts as linked; COM7, the end of the chain, does not.
    EXPECT_TRUE(links.isLinked("COM2"));
    EXPECT_FALSE(links.isLinked("COM7"));
}

// The console connects through a path. A path linked to a stored frame, or with names or
// protection of its own, starts with them; a path with nothing, while other frames have
// something, is asked about once per connection, listing them, and the answer Same Frame links
// it for good.
TEST(FrameLinks, ANewPathIsAskedAboutAndLinkedToTheFrameTheOperatorPicks) {
    // A pick of 1 chooses the second listed frame, COM7. With -1 the path stays its own frame. No
    // pick means no box is expected.
    struct Case {
        const char* name;
        const char* path;
        std::optional<int> pick; // none: no question
        const char* frame;
        std::set<std::int16_t> protectedOutputs;
        const char* inForce;
    } cases[] = {
        {"its own keys keep working",
         "COM7",
         std::nullopt,
         "COM7",
         {3, 4},
         "Protection in force: COM7 (2 outputs protected)"},
        {"names only are its own too",
         "10.20.30.40",
         std::nullopt,
         "10.20.30.40",
         {},
         "Protection in force: 10.20.30.40 (no outputs protected)"},
        {"the same frame",
         "127.0.0.1",
         1,
         "COM7",
         {3, 4},
         "Protection in force: COM7 (2 outputs protected), reached through 127.0.0.1"},
        {"another frame",
         "127.0.0.1",
         -1,
         "127.0.0.1",
         {},
         "Protection in force: 127.0.0.1 (no outputs protected)"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh store, so a link made by one case cannot change the next.
        MemorySettingsStore store;
        storeTwoFrames(store);
        testing::FakePrompt prompt;
        if (c.pick)
            prompt.picks = {*c.pick};
        FrameRouting routing(store);
        routing.connectThrough(c.path, prompt);
        EXPECT_EQ(routing.path(), c.path) << c.name;
        EXPECT_EQ(routing.frame(), c.frame) << c.name;
        EXPECT_EQ(routing.protection().outputs(), c.protectedOutputs) << c.name;
        EXPECT_EQ(routing.protectionInForce(), c.inForce) << c.name;
        if (!c.pick) {
            EXPECT_TRUE(prompt.boxes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(prompt.boxes.size(), 1U) << c.name;
        EXPECT_EQ(prompt.boxes[0].title, "Which Frame?");
        EXPECT_EQ(prompt.boxes[0].message,
                  "No names or protected outputs are stored for the frame reached through "
                  "127.0.0.1.\rIs it one of these frames, reached another way? Its names and "
                  "protected outputs are then in force here too.");
        // The choices are the storedFrames list rendered by storedFrameText, in the same order.
        EXPECT_EQ(prompt.boxes[0].choices,
                  (Texts{"10.20.30.40: 2 names", "COM7: 2 protected outputs, 1 name"}));
        EXPECT_EQ(prompt.boxes[0].first, "Same Frame");
        EXPECT_EQ(prompt.boxes[0].second, "Another Frame");

        // The next connection through the same path.
        FrameRouting again(store);
        again.connectThrough(c.path, prompt);
        EXPECT_EQ(again.frame(), c.frame) << c.name;
        // Same Frame was stored as a link, so the second connection asks nothing and the count
        // stays at 1. Another Frame stores nothing, so the path is asked about again and a second
        // box appears.
        EXPECT_EQ(prompt.boxes.size(), *c.pick >= 0 ? 1U : 2U) << c.name;
    }
}

TEST(FrameLinks, WhatIsProtectedThroughALinkIsStoredForTheFrame) {
    MemorySettingsStore store;
    storeTwoFrames(store);
    testing::FakePrompt prompt;
    prompt.picks = {1};
    FrameRouting routing(store);
    routing.connectThrough("127.0.0.1", prompt);
    routing.protection().setProtected({9}, true);
    routing.names().setName(PortKind::Output, 9, "AIR");
    // Output 9, protected through the linked path, is written under COM7's key and joins the
    // stored "3-4" as "3-4,9". Nothing is written under the path.
    EXPECT_EQ(store.read(ProtectedOutputs::kSection, "COM7"), std::optional<std::string>("3-4,9"));
    EXPECT_EQ(store.read(ProtectedOutputs::kSection, "127.0.0.1"), std::nullopt);

    // Over serial, the same frame.
    FrameRouting serial(store);
    serial.connectThrough("COM7", prompt);
    EXPECT_TRUE(serial.protection().isProtected(9));
    EXPECT_EQ(serial.names().name(PortKind::Output, 9), "AIR");

    // With nothing stored anywhere there is nothing to ask.
    MemorySettingsStore empty;
    testing::FakePrompt quiet;
    FrameRouting fresh(empty);
    // COM1 becomes its own frame without any box.
    fresh.connectThrough("COM1", quiet);
    EXPECT_TRUE(quiet.boxes.empty());
    EXPECT_EQ(fresh.frame(), "COM1");
}

} // namespace
} // namespace tessivar
