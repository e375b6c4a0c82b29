#pragma once
// The facility overview without widgets: one tile per frame with its label, the state of its
// link and of its controller, and its counts of offline cards, cards with faults and waiting
// alerts, coloured by the worst of them; the tiles' order (worst first); and how many fit on
// a row of the window. The status bar's words for several frames are here too.

#include "link/LinkSupervisor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessivar {

// What the overview shows of one frame.
struct FrameGlance {
    std::string label;
    LinkState link = LinkState::Opening;
    // The controller's state as it last said it ("ACTIVE", "STANDBY", "SINGLE"); empty until
    // it was read.
    std::string controller;
    int offline = 0; // cards gone offline
    int faults = 0;  // cards answering with a fault
    int alerts = 0;  // alerts waiting to be acknowledged
    bool operator==(const FrameGlance&) const = default;
};

// In rising order of concern. A frame still connecting is not known to be well; a lost link
// hides everything else; a card gone offline is worse than one with a fault.
enum class FrameConcern { Good, Connecting, Alerts, Fault, Offline, LinkLost };

FrameConcern concernOf(const FrameGlance& frame);

struct OverviewTile {
    std::string title; // the frame's label
    // "Link: connected", "Controller: ACTIVE", "Offline: 0   Faults: 2   Alerts: 1".
    std::vector<std::string> lines;
    std::uint32_t background = 0;
    std::uint32_t foreground = 0;
    FrameConcern concern = FrameConcern::Good;
};

OverviewTile overviewTile(const FrameGlance& frame);

// The tiles' order as indexes into frames: the worst concern first, then by label, numbers in
// a label compared as numbers ("frame 2" before "frame 10"), then in the order given.
std::vector<std::size_t> overviewOrder(const std::vector<FrameGlance>& frames);

// Room between tiles and around them, and the sizes a tile keeps to: the text of four lines
// needs the least; beyond the most a tile only grows empty.
inline constexpr int kTileGap = 6;
inline constexpr int kTileMinWidth = 150;
inline constexpr int kTileMinHeight = 86;
inline constexpr int kTileMaxWidth = 340;
inline constexpr int kTileMaxHeight = 150;

struct TileGrid {
    int columns = 0;
    int rows = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    // Every tile is seen at once; otherwise the rows scroll at the least tile height.
    bool fits = true;
    bool operator==(const TileGrid&) const = default;
};

// The grid for this many tiles in an area of this size (pixels): the largest tiles that fit,
// wider than high as their text is; the least size and scrolling when none fits.
TileGrid overviewGrid(std::size_t tiles, int width, int height);

// The status bar's words for the links of several frames: "Links: 7 connected, 1 lost".
std::string framesLinkText(const std::vector<FrameGlance>& frames);

} // namespace tessivar
