#pragma once
// The crosspoint grid of "XY Crosspoints": inputs across, outputs down, one square cell per
// crosspoint, drawn straight from the routing state (frmXYCrosspoints) for the cells on
// screen only, so the full frame (1024 × 1024) scrolls and zooms as quickly as a small one.
// Headers carry the numbers and names; every sixteenth line (a card's edge) is darker. The
// routed crosspoint of an output is a filled green square, a pending scratch route a blue
// ring, a protected output's row an amber band.
//
// Left click: put the crosspoint into the scratchpad (again: take it out). Right click on a
// row or its header: protect or free that output. Ctrl + wheel, or the window's buttons,
// zoom around the pointer; the wheel and the scroll bars scroll. Hovering shows
// "input → output" with the names.

#include "common/Notifier.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QStaticText>

#include <optional>
#include <unordered_map>

namespace tessivar {
class frmXYCrosspoints;
}

namespace tessivar::ui {

class CrosspointHeader;

class CrosspointView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMinCell = 4;
    static constexpr int kMaxCell = 40;

    explicit CrosspointView(tessivar::frmXYCrosspoints& core, QWidget* parent = nullptr);
    ~CrosspointView() override;

    // Pixels per crosspoint. The point under anchor (viewport coordinates) stays where it is.
    int cellSize() const { return cell_; }
    void setCellSize(int pixels, std::optional<QPoint> anchor = std::nullopt);
    void zoomIn();
    void zoomOut();
    // The largest cells that show the whole frame, within the zoom limits.
    int fittingCellSize() const;

    // The routing state's shape or the names changed: sizes and headers again.
    void relayout();

    // (input, output) of the crosspoint at a point of the viewport; nothing off the grid.
    struct Crosspoint {
        int input = 0;
        int output = 0;
        bool operator==(const Crosspoint&) const = default;
    };
    std::optional<Crosspoint> crosspointAt(QPoint viewportPos) const;
    // Where a crosspoint is drawn, in viewport coordinates.
    QRect cellRect(int input, int output) const;
    // Scrolls so that the crosspoint is on screen.
    void ensureVisible(int input, int output);

    // What a left click on the crosspoint does: into the scratchpad (or out of it again).
    void click(int input, int output);

    // Draws the cells of the region (viewport coordinates); paintEvent and the benchmark.
    void paintCells(QPainter& painter, const QRect& region) const;

    int headerWidth() const { return leftWidth_; }
    int headerHeight() const { return topHeight_; }

signals:
    // A click was handled; message is empty when the scratchpad took it.
    void placed(const QString& message);
    // The pointer is over this crosspoint's tip text, or over none (empty).
    void hovered(const QString& tip);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class CrosspointHeader;

    int inputs() const;
    int outputs() const;
    int firstInput() const;
    int firstOutput() const;
    void updateScrollBars();
    void placeHeaders();
    void outputMenu(int output, QPoint globalPos);
    void setHover(std::optional<Crosspoint> hover);
    // The steps between labelled header positions, so labels never overlap.
    int labelStep() const;
    void paintTopHeader(QPainter& painter, const QRect& area) const;
    // A header's label for an input or output, elided to the header's room.
    const QStaticText& headerLabel(std::unordered_map<int, QStaticText>& labels, int number,
                                   bool input) const;
    void paintLeftHeader(QPainter& painter, const QRect& area) const;

    tessivar::frmXYCrosspoints& core_;
    CrosspointHeader* top_ = nullptr;
    CrosspointHeader* left_ = nullptr;
    QWidget* corner_ = nullptr;
    int cell_ = 12;
    int leftWidth_ = 48;
    int topHeight_ = 40;
    std::optional<Crosspoint> hover_;
    mutable std::unordered_map<int, QStaticText> topLabels_;
    mutable std::unordered_map<int, QStaticText> leftLabels_;
    Subscription rowsChanged_;
};

} // namespace tessivar::ui
