/*
 * Shows the facility overview as a vertical scroll area holding one painted child with a tile per
 * frame. setFrames keeps the frames, gets the display order from overviewOrder and builds one tile
 * per frame in that order; layoutTiles asks overviewGrid for the columns, rows and tile size that
 * fit the viewport. tileRect turns a shown position into its rectangle, and frameAt turns a point
 * back, through order_, into an index into frames_. The child paints the tiles, shows tooltips and
 * calls opened with that frame index on a left click.
 */
#include "ui/views/frmOverview.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

namespace tessivar::ui {

namespace {

// Unpacks 0xRRGGBB: 0x336699 gives red 51, green 102, blue 153; the top byte is ignored.
QColor colourOf(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

} // namespace

// The tiles themselves: one widget that paints them all, so 64 frames are 64 rectangles, not
// 64 widgets with layouts of their own.
class OverviewTiles : public QWidget {
public:
    explicit OverviewTiles(frmOverview& owner) : QWidget(&owner), owner_(owner) {
        setObjectName(QStringLiteral("tiles"));
        // Mouse tracking sends moves with no button held, so the cursor changes as it passes over
        // tiles.
        setMouseTracking(true);
        // paintEvent fills its whole rectangle first, so Qt need not clear the background.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().brush(QPalette::Window));
        QFont title = font();
        title.setBold(true);
        title.setPointSizeF(title.pointSizeF() * 1.15);
        const QFontMetrics titleMetrics(title);
        const QFontMetrics lineMetrics(font());
        for (std::size_t i = 0; i < owner_.tiles_.size(); ++i) {
            const OverviewTile& t = owner_.tiles_[i];
            const QRect r = owner_.tileRect(i);
            // Each tile's border is a darker shade of its own background.
            p.setPen(QPen(colourOf(t.background).darker(140), 1));
            p.setBrush(colourOf(t.background));
            // Shrinking by one pixel keeps the 1-pixel border inside the tile.
            p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 4, 4);
            p.setPen(colourOf(t.foreground));
            // Text is inset 8 pixels at the sides and 6 at the top and bottom.
            const QRect text = r.adjusted(8, 6, -8, -6);
            p.setFont(title);
            int y = text.top();
            p.drawText(QRect(text.left(), y, text.width(), titleMetrics.height()),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       titleMetrics.elidedText(QString::fromStdString(t.title), Qt::ElideRight,
                                               text.width()));
            y += titleMetrics.height() + 2;
            p.setFont(font());
            for (const std::string& line : t.lines) {
                // Lines stop at the first one that would cross the bottom: with an inner height of
                // 80, a title of 20 plus 2 and lines of 16, lines start at 22, 38 and 54, and the
                // next would end at 86, so three lines show.
                if (y + lineMetrics.height() > text.bottom() + 1)
                    break;
                p.drawText(QRect(text.left(), y, text.width(), lineMetrics.height()),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           lineMetrics.elidedText(QString::fromStdString(line), Qt::ElideRight,
                                                  text.width()));
                y += lineMetrics.height();
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        const int frame = owner_.frameAt(event->position().toPoint());
        // frame is an index into frames_, not a shown position; a click off every tile, or with no
        // opened callback set, does nothing.
        if (frame >= 0 && owner_.opened)
            owner_.opened(static_cast<std::size_t>(frame));
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        setCursor(owner_.frameAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor
                                                                   : Qt::ArrowCursor);
    }

    // Tooltips are built afresh from the frame with all its lines, so they also show lines the
    // tile had no room for.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const int frame = owner_.frameAt(help->pos());
            if (frame < 0) {
                // Off a tile any tooltip is hidden; returning true stops the default handling.
                QToolTip::hideText();
                return true;
            }
            const OverviewTile tile = overviewTile(owner_.frames_[static_cast<std::size_t>(frame)]);
            QString text = QString::fromStdString(tile.title);
            for (const std::string& line : tile.lines)
                text += QLatin1Char('\n') + QString::fromStdString(line);
            text += QStringLiteral("\nClick to show the frame in the tree.");
            QToolTip::showText(help->globalPos(), text, this);
            return true;
        }
        return QWidget::event(e);
    }

private:
    frmOverview& owner_;
};

// The widget is not resized by the scroll area, so layoutTiles sets its size; horizontal scrolling
// is off because the grid fits the viewport width.
frmOverview::frmOverview(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("frmOverview"));
    setWindowTitle(QStringLiteral("Facility Overview"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    tilesWidget_ = new OverviewTiles(*this);
    setWidget(tilesWidget_);
}

QWidget* frmOverview::tileArea() const {
    return tilesWidget_;
}

// After this tiles_[i] is shown position i and order_[i] is that tile's index into frames_.
void frmOverview::setFrames(std::vector<FrameGlance> frames) {
    frames_ = std::move(frames);
    order_ = overviewOrder(frames_);
    tiles_.clear();
    for (std::size_t i : order_)
        tiles_.push_back(overviewTile(frames_[i]));
    layoutTiles();
}

// A new viewport size can change the column count, so the grid is worked out again.
void frmOverview::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layoutTiles();
}

void frmOverview::layoutTiles() {
    const QSize room = viewport()->size();
    grid_ = overviewGrid(tiles_.size(), room.width(), room.height());
    // With 3 rows, a tile height of 100 and a gap of 8, the height is 3 × 108 + 8 = 332.
    const int height = grid_.rows * (grid_.tileHeight + kTileGap) + kTileGap;
    // The child is at least as tall as the viewport, so its painted background fills it.
    tilesWidget_->resize(room.width(), std::max(height, room.height()));
    tilesWidget_->update();
}

QRect frmOverview::tileRect(std::size_t shown) const {
    // An empty rectangle contains no point, so frameAt skips out-of-range positions and grids
    // without columns.
    if (shown >= tiles_.size() || grid_.columns <= 0)
        return {};
    // Tiles fill row by row: with 4 columns, shown position 6 is column 2 of row 1.
    const int column = static_cast<int>(shown) % grid_.columns;
    const int row = static_cast<int>(shown) / grid_.columns;
    return {kTileGap + column * (grid_.tileWidth + kTileGap),
            kTileGap + row * (grid_.tileHeight + kTileGap), grid_.tileWidth, grid_.tileHeight};
}

// Returns -1 when the point is in no tile, including the gaps between tiles.
int frmOverview::frameAt(const QPoint& point) const {
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (tileRect(i).contains(point))
            return static_cast<int>(order_[i]);
    return -1;
}

} // namespace tessivar::ui
