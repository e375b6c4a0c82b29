/*
 * Checks the protected-output lists and their text form, the message naming outputs left alone,
 * and that every way of switching skips protected outputs. ProtectedOutputs keeps one set per
 * frame in the settings store and fires changed on edits. SwitchingRig provides routing, prompt,
 * files and the switches sent. Each switching case runs twice, with outputs 2 and 3 protected and
 * with none, to show protection is the only difference.
 */
#include "switching/ProtectedOutputs.h"

#include "support/SwitchingRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tessivar {
namespace {

using testing::SwitchingRig;
using Texts = std::vector<std::string>;

// Runs of consecutive numbers are written "first-last", even a run of two such as "20-21".
TEST(ProtectedOutputs, ListsAreWrittenAsRangesAndReadLeniently) {
    EXPECT_EQ(formatNumberList({}), "");
    EXPECT_EQ(formatNumberList({3}), "3");
    EXPECT_EQ(formatNumberList({3, 7, 12, 13, 14, 15, 20, 21}), "3,7,12-15,20-21");
    struct Case {
        std::string text;
        std::set<std::int16_t> expected;
    } cases[] = {
        {"3,7,12-15", {3, 7, 12, 13, 14, 15}},
        {" 4 , 5 - 6 ", {4, 5, 6}},
        {"", {}},
        // Junk, reversed ranges, 0 and numbers beyond 16 bits are left out.
        {"x,9-8,0,40000,2-,-4,11", {11}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNumberList(c.text), c.expected) << c.text;
}

TEST(ProtectedOutputs, EachFrameKeepsItsOwnSetInTheStore) {
    MemorySettingsStore store;
    ProtectedOutputs outputs(store);
    int changes = 0;
    const Subscription counting = outputs.changed.subscribe([&] { ++changes; });
    outputs.setFrame("10.20.30.40");
    outputs.setProtected({3, 4, 5, 9}, true);
    outputs.setProtected({4}, false);
    EXPECT_TRUE(outputs.isProtected(3));
    EXPECT_FALSE(outputs.isProtected(4));
    EXPECT_FALSE(outputs.isProtected(0));
    // The set is stored under the frame key in the same ranged text form.
    EXPECT_EQ(store.read(ProtectedOutputs::kSection, "10.20.30.40"),
              std::optional<std::string>("3,5,9"));
    outputs.setFrame("COM2");
    // COM2 has nothing stored, so its set starts empty.
    EXPECT_TRUE(outputs.outputs().empty());
    ProtectedOutputs again(store);
    again.setFrame("10.20.30.40");
    EXPECT_EQ(again.outputs(), (std::set<std::int16_t>{3, 5, 9}));
    // The four calls on outputs above give four changes; again is not subscribed.
    EXPECT_EQ(changes, 4);
}

TEST(ProtectedOutputs, TheOperatorIsToldWhichWereLeftAloneWithTheirNames) {
    MemorySettingsStore store;
    PortNames names(store);
    names.setFrame("f");
    names.replaceAll(PortKind::Output, {{3, "PGM OUT"}, {12, "inside a run"}});
    // The duplicate 7 appears once. Output 12 has a name but sits inside the run 12-15, so only
    // the lone output 3 shows its name.
    EXPECT_EQ(skippedOutputsMessage({3, 7, 12, 13, 14, 15, 7}, &names, "were not switched"),
              "Protected outputs were not switched:\r3 (PGM OUT), 7, 12-15");
    EXPECT_EQ(skippedOutputsMessage({3}, nullptr, "were not switched"),
              "Protected outputs were not switched:\r3");
    std::vector<std::int16_t> many;
    // Twenty odd numbers, 1 to 39: the message lists the first twelve and counts the other eight.
    for (std::int16_t o = 1; o <= 40; o += 2)
        many.push_back(o);
    EXPECT_EQ(skippedOutputsMessage(many, nullptr, "x"),
              "Protected outputs x:\r1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23 and 8 more");
}

// Every way the console switches leaves protected outputs 2 and 3 of a 4-output frame alone
// and says so; the outputs around them are switched as if nothing were protected.
TEST(ProtectedOutputs, EveryKindOfTakeLeavesThemAloneAndSaysWhich) {
    // Inputs 1 to 16 and outputs 1 to 4. The rows' Scratch cells hold row + 4, so Take All would
    // send 1,5 2,6 3,7 4,8; with protection only 1,5 and 4,8 are sent.
    const MatrixRange range{1, 16, 1, 4};
    const std::string notSwitched = "Protected outputs were not switched:\r2-3";
    struct Case {
        const char* name;
        std::function<void(SwitchingRig&, frmSwitch&)> action;
        Texts sent;
        std::string told;
        std::size_t sentUnprotected;
    } cases[] = {
        {"Take All",
         [](SwitchingRig&, frmSwitch& p) { p.takeAll(); },
         {"SW 1,5", "SW 4,8"},
         notSwitched,
         4},
        {"Take Selected",
         [](SwitchingRig&, frmSwitch& p) {
             // Rows 2 to 4 are selected, so without protection three switches go out; with 2 and 3
             // protected only 4,8 is left.
             p.grdStatus().setSelection({{kColScratch, 2, kColScratch, 4}});
             p.takeSelected();
         },
         {"SW 4,8"},
         notSwitched,
         3},
        {"All Call",
         [](SwitchingRig&, frmSwitch& p) { p.allCall(); },
         {"SW 1,1", "SW 4,1"},
         notSwitched,
         4},
        // The inputs of the outputs after a protected one stay where the pattern puts them.
        {"Diagonal",
         [](SwitchingRig&, frmSwitch& p) { p.diagonal(); },
         {"SW 1,1", "SW 4,4"},
         notSwitched,
         4},
        {"All Call Inc",
         [](SwitchingRig&, frmSwitch& p) { p.allCallInc(); },
         {"SW 1,2", "SW 4,2"},
         notSwitched,
         4},
        {"Take in the crosspoint view",
         [](SwitchingRig& rig, frmSwitch&) {
             // The crosspoint view, opened over the same outputs, takes the same Scratch values
             // and skips the same outputs.
             rig.openView({1, 16, 1, 4})->take();
         },
         {"SW 1,5", "SW 4,8"},
         notSwitched,
         4},
        {"Scratchpad load",
         [](SwitchingRig& rig, frmSwitch& p) {
             // The file routes input 9 to all four outputs and marks sync only on row 2. Loading
             // sends nothing, hence a count of 0.
             rig.files.files["/p.spd"] = "SYN,1,0\r\nSWX,1,9,1\r\nSYN,2,1\r\nSWX,2,9,1\r\n"
                                         "SWX,3,9,1\r\nSWX,4,9,1\r\n";
             p.loadScratch("/p.spd");
             // Protected rows keep no route and no sync mark from the file.
             const bool held = rig.routing.protection().isProtected(2);
             // Unprotected, rows 2 and 3 take input 9 from the file; protected, they end up blank
             // instead of holding the "6" and "7" typed before.
             const std::string middle = held ? "" : "9";
             EXPECT_EQ(p.grdStatus().text(kColScratch, 1), "9");
             EXPECT_EQ(p.grdStatus().text(kColScratch, 2), middle);
             EXPECT_EQ(p.grdStatus().text(kColSync2, 2), held ? "" : "1");
             EXPECT_EQ(p.grdStatus().text(kColScratch, 3), middle);
             EXPECT_EQ(p.grdStatus().text(kColScratch, 4), "9");
         },
         {},
         "Protected outputs were left out of the scratchpad:\r2-3",
         0},
    };
    for (const Case& c : cases) {
        for (bool protect : {true, false}) {
            SwitchingRig rig;
            if (protect)
                rig.routing.protection().setProtected({2, 3}, true);
            // The panel is opened after protection is set, so it starts with the protected set in
            // force.
            auto panel = rig.openPanel(range);
            for (int row = 1; row <= 4; ++row)
                panel->grdStatus().setText(kColScratch, row, std::to_string(row + 4));
            c.action(rig, *panel);
            const Texts sent = rig.takeSwitches();
            if (protect) {
                EXPECT_EQ(sent, c.sent) << c.name;
                ASSERT_EQ(rig.prompt.boxes.size(), 1U) << c.name;
                EXPECT_EQ(rig.prompt.boxes[0].message, c.told) << c.name;
                // Every case uses the same title for its box.
                EXPECT_EQ(rig.prompt.boxes[0].title, kProtectedTitle) << c.name;
            } else {
                // Nothing protected: every output is switched and nothing is said.
                EXPECT_EQ(sent.size(), c.sentUnprotected) << c.name;
                EXPECT_TRUE(rig.prompt.boxes.empty()) << c.name;
            }
        }
    }
}

TEST(ProtectedOutputs, ThePanelsButtonProtectsTheSelectedRowsOrFreesThem) {
    SwitchingRig rig;
    auto panel = rig.openPanel({1, 16, 1, 8});
    // Column -1 selects whole rows 2 to 4.
    panel->grdStatus().setSelection({{-1, 2, -1, 4}});
    panel->toggleProtectSelected();
    EXPECT_EQ(rig.routing.protection().outputs(), (std::set<std::int16_t>{2, 3, 4}));
    // Protected rows are drawn in the protected colour.
    EXPECT_EQ(panel->grdStatus().rowColour(3), std::optional<Colour>(kProtectedColour));
    EXPECT_EQ(panel->grdStatus().rowColour(5), std::nullopt);
    // A selection that is partly protected is protected whole; a whole one is freed.
    panel->grdStatus().setSelection({{kColScratch, 4, kColScratch, 5}});
    panel->toggleProtectSelected();
    EXPECT_EQ(rig.routing.protection().outputs(), (std::set<std::int16_t>{2, 3, 4, 5}));
    // Rows 2 to 5 are all protected by now, so this toggle frees every one of them.
    panel->grdStatus().setSelection({{kColScratch, 2, kColScratch, 5}});
    panel->toggleProtectSelected();
    EXPECT_TRUE(rig.routing.protection().outputs().empty());
    EXPECT_EQ(panel->grdStatus().rowColour(3), std::nullopt);
}

} // namespace
} // namespace tessivar
