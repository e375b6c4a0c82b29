// The facility overview's rules: a tile's words and colour from its frame's states, worst
// first, and a grid that shows 64 frames at once on a desk's screen.

#include "views/FacilityOverview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivar {
namespace {

FrameGlance glance(std::string label, LinkState link, int offline = 0, int faults = 0,
                   int alerts = 0, std::string controller = "ACTIVE") {
    FrameGlance g;
    g.label = std::move(label);
    g.link = link;
    g.controller = std::move(controller);
    g.offline = offline;
    g.faults = faults;
    g.alerts = alerts;
    return g;
}

TEST(FacilityOverview, ATileSaysWhatIsWorstAndIsColouredSo) {
    const struct {
        FrameGlance frame;
        FrameConcern concern;
        std::uint32_t background;
        std::vector<std::string> lines;
    } cases[] = {
        {glance("studio A", LinkState::Connected),
         FrameConcern::Good,
         0xD6EFD6,
         {"Link: connected", "Controller: ACTIVE", "Offline: 0   Faults: 0   Alerts: 0"}},
        {glance("b", LinkState::Connected, 0, 0, 2, "STANDBY"),
         FrameConcern::Alerts,
         0xFFF1A8,
         {"Link: connected", "Controller: STANDBY", "Offline: 0   Faults: 0   Alerts: 2"}},
        {glance("b", LinkState::Connected, 0, 3, 2),
         FrameConcern::Fault,
         0xFFB74D,
         {"Link: connected", "Controller: ACTIVE", "Offline: 0   Faults: 3   Alerts: 2"}},
        // An offline card outranks any number of faults.
        {glance("b", LinkState::Connected, 1, 9, 0),
         FrameConcern::Offline,
         0xD32F2F,
         {"Link: connected", "Controller: ACTIVE", "Offline: 1   Faults: 9   Alerts: 0"}},
        // A lost link outranks what was known before it went.
        {glance("b", LinkState::Lost, 1, 9, 4),
         FrameConcern::LinkLost,
         0x8E0000,
         {"Link: lost", "Controller: ACTIVE", "Offline: 1   Faults: 9   Alerts: 4"}},
        {glance("10.0.0.7", LinkState::Opening, 0, 0, 0, ""),
         FrameConcern::Connecting,
         0xDDDDDD,
         {"Link: connecting", "Controller: not read yet", "Offline: 0   Faults: 0   Alerts: 0"}},
    };
    for (const auto& c : cases) {
        const OverviewTile tile = overviewTile(c.frame);
        SCOPED_TRACE(c.lines.back());
        EXPECT_EQ(tile.title, c.frame.label);
        EXPECT_EQ(tile.concern, c.concern);
        EXPECT_EQ(tile.background, c.background);
        // White on the two alarm reds, black on the rest.
        EXPECT_EQ(tile.foreground, c.concern >= FrameConcern::Offline ? 0xFFFFFFU : 0U);
        EXPECT_EQ(tile.lines, c.lines);
    }
}

TEST(FacilityOverview, TheWorstComeFirstThenLabelsInTheirNumbersOrder) {
    const std::vector<FrameGlance> frames = {
        glance("frame 10", LinkState::Connected),      glance("frame 2", LinkState::Connected),
        glance("Frame 3", LinkState::Connected, 0, 1), glance("frame 9", LinkState::Lost),
        glance("frame 1", LinkState::Connected, 2),    glance("frame 02", LinkState::Connected),
        glance("frame 1b", LinkState::Opening),
    };
    const std::vector<std::size_t> want = {3, 4, 2, 6, 1, 5, 0};
    EXPECT_EQ(overviewOrder(frames), want);
}

TEST(FacilityOverview, TheGridTakesTheLargestTilesThatFitAndScrollsBeyond) {
    const struct {
        std::size_t tiles;
        int width, height;
        TileGrid grid;
    } cases[] = {
        {0, 1700, 950, {0, 0, 0, 0, true}},
        // Few frames: tiles at their most, not stretched over the window.
        {1, 1700, 950, {1, 1, 340, 150, true}},
        {2, 1700, 950, {2, 1, 340, 150, true}},
        {4, 1700, 950, {4, 1, 340, 150, true}},
        // The overview's area on a 1920 x 1080 screen beside the tree: 64 frames at once.
        {64, 1700, 950, {8, 8, 205, 112, true}},
        {64, 1920, 1000, {8, 8, 233, 118, true}},
        // A small window: the least tiles, the rows scroll.
        {64, 800, 600, {5, 13, 152, 86, false}},
        // Narrower than one tile: one column, still scrolling.
        {3, 100, 80, {1, 3, 150, 86, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tiles) + " in " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        const TileGrid g = overviewGrid(c.tiles, c.width, c.height);
        EXPECT_EQ(g, c.grid) << g.columns << "x" << g.rows << " " << g.tileWidth << "x"
                             << g.tileHeight << (g.fits ? " fits" : " scrolls");
        if (g.fits && c.tiles > 0) {
            EXPECT_GE(g.columns * g.rows, static_cast<int>(c.tiles));
            EXPECT_LE(g.columns * (g.tileWidth + kTileGap) + kTileGap, c.width);
            EXPECT_LE(g.rows * (g.tileHeight + kTileGap) + kTileGap, c.height);
        }
    }
}

TEST(FacilityOverview, TheStatusBarCountsTheLinksByState) {
    EXPECT_EQ(
        framesLinkText({glance("a", LinkState::Connected), glance("b", LinkState::Connected)}),
        "Links: 2 connected");
    EXPECT_EQ(framesLinkText({glance("a", LinkState::Lost), glance("b", LinkState::Connected),
                              glance("c", LinkState::Opening), glance("d", LinkState::Lost)}),
              "Links: 1 connected, 2 lost, 1 connecting");
}

} // namespace
} // namespace tessivar
