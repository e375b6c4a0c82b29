#pragma once
// "Facility Overview": one tile per frame the console watches, worst first, each with its
// label, its link's and controller's state and its counts of offline cards, cards with faults
// and waiting alerts, coloured by the worst of them. What a tile says, its colour, the order
// and how many fit on a row are core's (views/FacilityOverview.h); this draws them and tells
// which frame a click was on.

#include "views/FacilityOverview.h"

#include <QScrollArea>

#include <functional>
#include <vector>

namespace tessivar::ui {

class OverviewTiles;

class frmOverview : public QScrollArea {
    Q_OBJECT
public:
    explicit frmOverview(QWidget* parent = nullptr);

    // The frames as they are now, in the console's order; the tiles follow overviewOrder.
    void setFrames(std::vector<FrameGlance> frames);
    const std::vector<FrameGlance>& frames() const { return frames_; }
    // The tiles in the order shown, and each one's index into frames().
    const std::vector<OverviewTile>& tiles() const { return tiles_; }
    const std::vector<std::size_t>& order() const { return order_; }
    const TileGrid& grid() const { return grid_; }
    // The frame (index into frames()) whose tile is at this point of the tiles' widget; -1 for
    // none. Its rectangle, empty for an index out of range.
    int frameAt(const QPoint& point) const;
    QRect tileRect(std::size_t shown) const;
    QWidget* tileArea() const;

    // Told of a click on a frame's tile, with its index into frames().
    std::function<void(std::size_t frame)> opened;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class OverviewTiles;
    void layoutTiles();

    OverviewTiles* tilesWidget_ = nullptr;
    std::vector<FrameGlance> frames_;
    std::vector<OverviewTile> tiles_;
    std::vector<std::size_t> order_;
    TileGrid grid_;
};

} // namespace tessivar::ui
