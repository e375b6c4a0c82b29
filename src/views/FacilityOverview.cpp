/*
 * Turns each frame's glance into a coloured tile and lays the tiles out for the overview window.
 * concernOf ranks a frame by its link first and only then by its offline, fault and alert counts.
 * overviewTile colours a tile by that rank through lookOf, and overviewOrder sorts indexes by the
 * same rank, worst first, then by naturalLess on the labels. overviewGrid chooses columns, rows
 * and tile size for a pixel area from the tile count alone, and framesLinkText tallies the links
 * for the status bar; nothing here keeps state between calls.
 */
#include "views/FacilityOverview.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace tessivar {

namespace {

// A concern's background and text colour, chosen together so each concern has a single look.
struct Look {
    std::uint32_t background;
    std::uint32_t foreground;
};

// Calm states in light tints with dark text; the alarms saturated, with white text, so a red
// tile stands out among 63 green ones.
Look lookOf(FrameConcern concern) {
    switch (concern) {
    case FrameConcern::Good:
        return {0xD6EFD6, 0x000000};
    case FrameConcern::Connecting:
        return {0xDDDDDD, 0x000000};
    case FrameConcern::Alerts:
        return {0xFFF1A8, 0x000000};
    case FrameConcern::Fault:
        return {0xFFB74D, 0x000000};
    case FrameConcern::Offline:
        return {0xD32F2F, 0xFFFFFF};
    case FrameConcern::LinkLost:
        return {0x8E0000, 0xFFFFFF};
    }
    // Reached only for a value outside the six enumerators the switch names; such a value gets the
    // Connecting look.
    return {0xDDDDDD, 0x000000};
}

// Labels as an operator reads them: runs of digits by their value, letters ignoring case.
bool naturalLess(const std::string& a, const std::string& b) {
    // i and j move separately because digit runs may differ in length between the labels, as in
    // "f007" against "f7".
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            // Leading zeros say nothing of the value.
            std::size_t si = i;
            std::size_t sj = j;
            // The si + 1 < ei test keeps the last digit, so a run of zeros such as "000" still
            // compares as "0".
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // Without leading zeros, the shorter run is the smaller number: "frame 2" against
            // "frame 10" compares lengths 1 and 2 and returns true without looking at the digits.
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            // Runs of equal length compare digit by digit as characters, which orders them by
            // value; "07" and "7" compare equal here and the scan goes on.
            const int c = a.compare(si, ei - si, b, sj, ej - sj);
            if (c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        // Any other character compares in lower case, so "Frame" and "frame" tie and the rest of
        // the label decides.
        const int la = std::tolower(ca);
        const int lb = std::tolower(cb);
        if (la != lb)
            return la < lb;
        ++i;
        ++j;
    }
    // One label ran out: the one with fewer characters left is less, so a prefix sorts first;
    // equal remainders give false, which leaves the order to stable_sort.
    return a.size() - i < b.size() - j;
}

} // namespace

// Unless the link is Connected the counts are never read, so a lost link outranks any number of
// offline cards; once connected, the first nonzero count among offline, faults and alerts decides.
FrameConcern concernOf(const FrameGlance& frame) {
    switch (frame.link) {
    case LinkState::Lost:
        return FrameConcern::LinkLost;
    case LinkState::Opening:
    case LinkState::Closed:
        return FrameConcern::Connecting;
    case LinkState::Connected:
        break;
    }
    if (frame.offline > 0)
        return FrameConcern::Offline;
    if (frame.faults > 0)
        return FrameConcern::Fault;
    if (frame.alerts > 0)
        return FrameConcern::Alerts;
    return FrameConcern::Good;
}

OverviewTile overviewTile(const FrameGlance& frame) {
    OverviewTile tile;
    tile.title = frame.label;
    tile.concern = concernOf(frame);
    const Look look = lookOf(tile.concern);
    tile.background = look.background;
    tile.foreground = look.foreground;
    tile.lines.push_back(std::string("Link: ") + linkStateText(frame.link));
    // An empty controller state shows as "not read yet" instead of a blank.
    tile.lines.push_back("Controller: " + (frame.controller.empty() ? std::string("not read yet")
                                                                    : frame.controller));
    tile.lines.push_back("Offline: " + std::to_string(frame.offline) +
                         "   Faults: " + std::to_string(frame.faults) +
                         "   Alerts: " + std::to_string(frame.alerts));
    return tile;
}

std::vector<std::size_t> overviewOrder(const std::vector<FrameGlance>& frames) {
    std::vector<std::size_t> order(frames.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // concernOf is recomputed for each comparison; stable_sort keeps frames with equal concern and
    // equal labels in their given order.
    std::stable_sort(order.begin(), order.end(), [&frames](std::size_t x, std::size_t y) {
        const FrameConcern cx = concernOf(frames[x]);
        const FrameConcern cy = concernOf(frames[y]);
        if (cx != cy)
            return cx > cy;
        return naturalLess(frames[x].label, frames[y].label);
    });
    return order;
}

TileGrid overviewGrid(std::size_t tiles, int width, int height) {
    if (tiles == 0)
        return {0, 0, 0, 0, true};
    // The cap keeps the count within an int and bounds the loop.
    const int n = static_cast<int>(std::min<std::size_t>(tiles, 100000));
    TileGrid best;
    best.fits = false;
    int bestScore = -1;
    // Example: 4 tiles in 700 by 300 give 2 columns of 340 by 141 (score 282) against 3 columns
    // (225) and 4 columns (167); one column fails on height, 67 pixels.
    for (int columns = 1; columns <= n; ++columns) {
        const int rows = (n + columns - 1) / columns;
        // There are columns + 1 gaps: before the first column, between the columns and after the
        // last.
        const int w = (width - (columns + 1) * kTileGap) / columns;
        const int h = (height - (rows + 1) * kTileGap) / rows;
        if (w < kTileMinWidth)
            break; // more columns only narrow the tiles further
        if (h < kTileMinHeight)
            continue;
        const int tileWidth = std::min(w, kTileMaxWidth);
        const int tileHeight = std::min(h, kTileMaxHeight);
        // A tile's text is a few short lines: it reads best about twice as wide as high.
        const int score = std::min(tileWidth, 2 * tileHeight);
        // Of layouts as good, the wider one: a screen is wider than high.
        if (score >= bestScore) {
            bestScore = score;
            best = {columns, rows, tileWidth, tileHeight, true};
        }
    }
    if (best.fits)
        return best;
    // Too many for the area: as many least-width columns as fit, the rows scroll.
    const int columns = std::clamp((width - kTileGap) / (kTileMinWidth + kTileGap), 1, n);
    const int rows = (n + columns - 1) / columns;
    const int w = (width - (columns + 1) * kTileGap) / columns;
    // The width is held within its limits even if that overflows a narrow area; the height is the
    // least, since the rows scroll.
    return {columns, rows, std::clamp(w, kTileMinWidth, kTileMaxWidth), kTileMinHeight, false};
}

std::string framesLinkText(const std::vector<FrameGlance>& frames) {
    int connected = 0;
    int lost = 0;
    int connecting = 0;
    for (const FrameGlance& f : frames) {
        if (f.link == LinkState::Connected)
            ++connected;
        else if (f.link == LinkState::Lost)
            ++lost;
        else
            ++connecting;
    }
    // Opening and Closed both count as connecting. Connected always appears, even at 0; the others
    // only when nonzero, so 7 connected and 1 lost gives "Links: 7 connected, 1 lost".
    std::string text = "Links: " + std::to_string(connected) + " connected";
    if (lost > 0)
        text += ", " + std::to_string(lost) + " lost";
    if (connecting > 0)
        text += ", " + std::to_string(connecting) + " connecting";
    return text;
}

} // namespace tessivar
