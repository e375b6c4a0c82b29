/*
 * Draws and handles input for the crosspoint grid and its two headers. CrosspointView is a
 * QAbstractScrollArea whose viewport margins leave room for a top and a left CrosspointHeader,
 * which placeHeaders sets by hand over those margins. The headers hold no state: they paint, show
 * tooltips and take right clicks by calling back into the view, which owns the scroll values,
 * cell_ and the label caches. Every paint works out the visible column and row span from the
 * scroll bar values and cell_, then asks core_ only for those rows. A change to every routing row
 * calls relayout, which resizes the headers and clears the label caches that headerLabel refills
 * lazily; a change to fewer rows only repaints.
 */
#include "ui/switching/CrosspointView.h"

#include "switching/ProtectedOutputs.h"
#include "switching/frmXYCrosspoints.h"
#include "ui/controls/Indicators.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessivar::ui {

namespace {

// Fill of an output's routed crosspoint when its row mark is not flagged as sent.
const QColor kRoutedColour(0x1E, 0x9E, 0x3E);
// A switch that was answered but not read back: the frame may not have made it.
const QColor kSentColour(0x8F, 0xD1, 0x9E);
// Pending scratch routes: the ring's pen, and, lightened, its fill and the solid cell at small
// sizes.
const QColor kPendingColour(0x15, 0x65, 0xC0);
const QColor kLineColour(0xE2, 0xE2, 0xE2);
// Used for every sixteenth line, in the grid and as tick marks in both headers.
const QColor kCardLineColour(0xA8, 0xA8, 0xA8);
const QColor kHoverColour(0xE6, 0xEE, 0xFA);

// The grid's protected-row band, 25% lighter than the full colour the left header paints for the
// same row.
QColor protectedBand() {
    return toQColor(kProtectedColour).lighter(125);
}

} // namespace

// The headers around the grid: input labels across the top (turned upright), output labels
// down the left side. They draw and take clicks for the view, which knows the scroll state.
class CrosspointHeader : public QWidget {
public:
    // Parented to the view rather than its viewport, so it can sit in the margins that relayout
    // reserves; placeHeaders sets its geometry.
    CrosspointHeader(CrosspointView& view, Qt::Orientation orientation)
        : QWidget(&view), view_(view), orientation_(orientation) {
        setMouseTracking(true);
    }

protected:
    // The event rect is in header coordinates; the view's header painters add the scroll value
    // along their axis themselves.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (orientation_ == Qt::Horizontal)
            view_.paintTopHeader(painter, event->rect());
        else
            view_.paintLeftHeader(painter, event->rect());
    }
    // Only the row matters here, so x is 0; crosspointAt adds the horizontal scroll value, which
    // still lands on a visible column.
    void mousePressEvent(QMouseEvent* event) override {
        if (orientation_ == Qt::Vertical && event->button() == Qt::RightButton) {
            if (auto point = view_.crosspointAt(QPoint(0, event->position().toPoint().y())))
                view_.outputMenu(point->output, event->globalPosition().toPoint());
        }
    }
    // Each header tests only its own axis: the other coordinate is 0, so the point always falls on
    // a valid row or column. Off the grid the tip is hidden and the event is still consumed.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QPoint pos = help->pos();
            const auto point = view_.crosspointAt(
                orientation_ == Qt::Horizontal ? QPoint(pos.x(), 0) : QPoint(0, pos.y()));
            if (!point) {
                QToolTip::hideText();
                return true;
            }
            const std::string text = orientation_ == Qt::Horizontal
                                         ? view_.core_.inputLabel(point->input)
                                         : view_.core_.outputLabel(point->output);
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
            return true;
        }
        return QWidget::event(event);
    }

private:
    CrosspointView& view_;
    Qt::Orientation orientation_;
};

// The headers must exist before relayout, which places and repaints them.
CrosspointView::CrosspointView(tessivar::frmXYCrosspoints& core, QWidget* parent)
    : QAbstractScrollArea(parent), core_(core) {
    setObjectName(QStringLiteral("grdCrosspoints"));
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    top_ = new CrosspointHeader(*this, Qt::Horizontal);
    left_ = new CrosspointHeader(*this, Qt::Vertical);
    corner_ = new QWidget(this);
    corner_->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows here count from 1. With 64 rows, a change reported as (1, 64) relayouts, while (5, 5)
    // only repaints the grid and left header; the top header is not redrawn for single rows.
    rowsChanged_ = core_.routing().watchRows([this](int firstRow, int lastRow) {
        // A change of every row is a new shape, new names or new protection: the headers may
        // need other sizes. Single rows (a status read, a scratch edit) repaint only.
        if (firstRow <= 1 && lastRow >= core_.routing().rows())
            relayout();
        viewport()->update();
        left_->update();
    });
    relayout();
}

CrosspointView::~CrosspointView() = default;

// At least 1, so fittingCellSize never divides by zero and an empty range still has one column.
int CrosspointView::inputs() const {
    return std::max(core_.range().inputs(), 1);
}

int CrosspointView::outputs() const {
    return std::max(core_.routing().rows(), 1);
}

int CrosspointView::firstInput() const {
    return core_.range().firstInput;
}

int CrosspointView::firstOutput() const {
    return core_.range().firstOutput;
}

// The header depths follow the widest label, starting from the width of "0000". A widest output
// label of 150 px gives leftWidth_ 162; one of 300 px is clamped to 200. The label caches are
// cleared because their elision width depends on these depths. setViewportMargins must come before
// placeHeaders, which reads the new viewport geometry.
void CrosspointView::relayout() {
    const QFontMetrics metrics = fontMetrics();
    int widestOutput = metrics.horizontalAdvance(QStringLiteral("0000"));
    for (int o = firstOutput(); o < firstOutput() + outputs(); ++o)
        widestOutput = std::max(
            widestOutput, metrics.horizontalAdvance(QString::fromStdString(core_.outputLabel(o))));
    int widestInput = metrics.horizontalAdvance(QStringLiteral("0000"));
    for (int i = firstInput(); i < firstInput() + inputs(); ++i)
        widestInput = std::max(
            widestInput, metrics.horizontalAdvance(QString::fromStdString(core_.inputLabel(i))));
    // Long names are cut short in the headers; the tooltips show them whole.
    leftWidth_ = std::clamp(widestOutput + 12, 44, 200);
    topHeight_ = std::clamp(widestInput + 12, 40, 150);
    topLabels_.clear();
    leftLabels_.clear();
    setViewportMargins(leftWidth_, topHeight_, 0, 0);
    placeHeaders();
    updateScrollBars();
    viewport()->update();
    top_->update();
    left_->update();
}

// The viewport's geometry is in the view's coordinates, so each header is placed flush against it,
// and the corner fills the square where the two margins meet.
void CrosspointView::placeHeaders() {
    const QRect vp = viewport()->geometry();
    top_->setGeometry(vp.left(), vp.top() - topHeight_, vp.width(), topHeight_);
    left_->setGeometry(vp.left() - leftWidth_, vp.top(), leftWidth_, vp.height());
    corner_->setGeometry(vp.left() - leftWidth_, vp.top() - topHeight_, leftWidth_, topHeight_);
}

// The range is the content size less the viewport. For example, 1024 inputs at 12 px give 12288
// px; with an 800 px viewport the maximum is 11488.
void CrosspointView::updateScrollBars() {
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, inputs() * cell_ - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setSingleStep(cell_);
    verticalScrollBar()->setRange(0, std::max(0, outputs() * cell_ - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setSingleStep(cell_);
}

// x and y are the anchor's position in fractional cells. With cell 12, anchor x 100 and scroll
// 200, x is 25; at a new cell of 15 the scroll becomes 25 × 15 − 100 = 275. The ranges are updated
// before setValue, so the old, smaller maximum does not clamp the new value.
void CrosspointView::setCellSize(int pixels, std::optional<QPoint> anchor) {
    pixels = std::clamp(pixels, kMinCell, kMaxCell);
    if (pixels == cell_)
        return;
    const QPoint at = anchor.value_or(viewport()->rect().center());
    // The crosspoint under the anchor stays under it.
    const double x = (at.x() + horizontalScrollBar()->value()) / static_cast<double>(cell_);
    const double y = (at.y() + verticalScrollBar()->value()) / static_cast<double>(cell_);
    cell_ = pixels;
    updateScrollBars();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(x * cell_ - at.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(y * cell_ - at.y())));
    viewport()->update();
    top_->update();
    left_->update();
}

// Grows by 25%, and by at least one pixel: 12 goes to 15. setCellSize clamps to kMaxCell, and at
// 40 nothing changes.
void CrosspointView::zoomIn() {
    setCellSize(std::max(cell_ + 1, static_cast<int>(std::lround(cell_ * 1.25))));
}

// 12 / 1.25 = 9.6 rounds to 10. Below 5 the result is clamped back to kMinCell and nothing
// changes.
void CrosspointView::zoomOut() {
    setCellSize(std::min(cell_ - 1, static_cast<int>(std::lround(cell_ / 1.25))));
}

// A 800 × 600 viewport with 64 inputs and 32 outputs gives min(12, 18) = 12. With 1024 × 1024 the
// quotient is 0 and is clamped to 4, so the whole frame does not fit.
int CrosspointView::fittingCellSize() const {
    const QSize vp = viewport()->size();
    return std::clamp(std::min(vp.width() / inputs(), vp.height() / outputs()), kMinCell, kMaxCell);
}

// The negative check comes before dividing because integer division truncates toward zero: −5 / 12
// would be 0 and land on the first cell.
std::optional<CrosspointView::Crosspoint> CrosspointView::crosspointAt(QPoint pos) const {
    const int x = pos.x() + horizontalScrollBar()->value();
    const int y = pos.y() + verticalScrollBar()->value();
    if (x < 0 || y < 0)
        return std::nullopt;
    const int column = x / cell_;
    const int row = y / cell_;
    if (column >= inputs() || row >= outputs())
        return std::nullopt;
    return Crosspoint{firstInput() + column, firstOutput() + row};
}

// The inverse of crosspointAt. The rectangle can be partly or wholly outside the viewport.
QRect CrosspointView::cellRect(int input, int output) const {
    return QRect((input - firstInput()) * cell_ - horizontalScrollBar()->value(),
                 (output - firstOutput()) * cell_ - verticalScrollBar()->value(), cell_, cell_);
}

// Each axis is recentred on the cell only if the cell sticks out along that axis; otherwise that
// scroll bar is left alone.
void CrosspointView::ensureVisible(int input, int output) {
    const QRect r = cellRect(input, output);
    const QRect vp = viewport()->rect();
    if (r.left() < 0 || r.right() > vp.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.center().x() -
                                        vp.center().x());
    if (r.top() < 0 || r.bottom() > vp.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.center().y() -
                                      vp.center().y());
}

// Powers of two. With a font height of 14 (16 needed) and 4 px cells the step is 4; with 12 px
// cells it is 2. While the step is at most 16, every card's first port gets a label.
int CrosspointView::labelStep() const {
    const int needed = fontMetrics().height() + 2;
    int step = 1;
    while (step * cell_ < needed)
        step *= 2;
    return step;
}

// The region is in viewport coordinates, and i0 to i1 and o0 to o1 count from the range's first
// input and output. gridRight and gridBottom keep the bands and lines from running past the last
// cell when the grid is smaller than the viewport. Each visible row's marks are fetched once and
// serve both the bands and the points.
void CrosspointView::paintCells(QPainter& painter, const QRect& region) const {
    painter.fillRect(region, Qt::white);
    const int hs = horizontalScrollBar()->value();
    const int vs = verticalScrollBar()->value();
    const int i0 = std::max(0, (region.left() + hs) / cell_);
    const int i1 = std::min(inputs() - 1, (region.right() + hs) / cell_);
    const int o0 = std::max(0, (region.top() + vs) / cell_);
    const int o1 = std::min(outputs() - 1, (region.bottom() + vs) / cell_);
    // The region holds no cell, for example an area right of the last column.
    if (i0 > i1 || o0 > o1)
        return;
    const int gridRight = std::min(region.right(), inputs() * cell_ - hs - 1);
    const int gridBottom = std::min(region.bottom(), outputs() * cell_ - vs - 1);

    std::vector<tessivar::frmXYCrosspoints::RowMarks> marks;
    marks.reserve(static_cast<std::size_t>(o1 - o0 + 1));
    for (int o = o0; o <= o1; ++o)
        marks.push_back(core_.rowMarks(firstOutput() + o));

    // Bands first: protected outputs, then the hovered row and column.
    for (int o = o0; o <= o1; ++o)
        if (marks[static_cast<std::size_t>(o - o0)].isProtected)
            painter.fillRect(
                QRect(region.left(), o * cell_ - vs, gridRight - region.left() + 1, cell_),
                protectedBand());
    // Painted after the protected bands, so the hovered row's colour covers them.
    if (hover_) {
        const QRect h = cellRect(hover_->input, hover_->output);
        painter.fillRect(QRect(h.left(), region.top(), cell_, gridBottom - region.top() + 1),
                         kHoverColour);
        painter.fillRect(QRect(region.left(), h.top(), gridRight - region.left() + 1, cell_),
                         kHoverColour);
    }

    // Lines: every crosspoint's when there is room, every card's (16 ports) always. Filled
    // one-pixel rectangles: far cheaper for the raster engine than stroked lines.
    const int top = o0 * cell_ - vs;
    const int left = i0 * cell_ - hs;
    // Going to i1 + 1 draws the right edge of the last visible column, but never a line past
    // inputs(). Below 6 px only the card lines are drawn.
    for (int i = i0; i <= i1 + 1 && i <= inputs(); ++i) {
        if (i % 16 != 0 && cell_ < 6)
            continue;
        painter.fillRect(QRect(i * cell_ - hs, top, 1, gridBottom - top + 1),
                         i % 16 == 0 ? kCardLineColour : kLineColour);
    }
    for (int o = o0; o <= o1 + 1 && o <= outputs(); ++o) {
        if (o % 16 != 0 && cell_ < 6)
            continue;
        painter.fillRect(QRect(left, o * cell_ - vs, gridRight - left + 1, 1),
                         o % 16 == 0 ? kCardLineColour : kLineColour);
    }

    // The crosspoints: routed filled, pending as a ring (filled where a ring would not show).
    const int inset = cell_ >= 8 ? 2 : (cell_ >= 5 ? 1 : 0);
    // The pen is a sixth of the cell, at least 1.5 px. Antialiasing is on only from 8 px, the size
    // at which rings are drawn.
    const QPen ring(kPendingColour, std::max(1.5, cell_ / 6.0));
    const QBrush ringFill(kPendingColour.lighter(190));
    painter.setRenderHint(QPainter::Antialiasing, cell_ >= 8);
    for (int o = o0; o <= o1; ++o) {
        const auto& m = marks[static_cast<std::size_t>(o - o0)];
        const int y = o * cell_ - vs;
        // At a 12 px cell the inset is 2, so the square is 9 px wide, leaving the grid lines
        // clear.
        if (m.routed) {
            const int i = *m.routed - firstInput();
            if (i >= i0 && i <= i1)
                painter.fillRect(QRect(i * cell_ - hs + inset, y + inset, cell_ - 2 * inset + 1,
                                       cell_ - 2 * inset + 1),
                                 m.sent ? kSentColour : kRoutedColour);
        }
        // Drawn after the routed square, so a pending route on the routed cell shows on top. The
        // continue skips only this row's pending mark, the row's last step.
        if (m.pending) {
            const int i = *m.pending - firstInput();
            if (i < i0 || i > i1)
                continue;
            // The ellipse is shrunk by half the pen width so the stroke stays inside the cell; the
            // extra 0.5 moves it onto pixel centres.
            if (cell_ >= 8) {
                const double half = ring.widthF() / 2;
                painter.setPen(ring);
                painter.setBrush(ringFill);
                painter.drawEllipse(
                    QRectF(i * cell_ - hs, y, cell_, cell_)
                        .adjusted(half + 0.5, half + 0.5, -half + 0.5, -half + 0.5));
            } else {
                // Too small for a ring: the whole cell, larger than a routed point's square.
                painter.fillRect(QRect(i * cell_ - hs, y, cell_ + 1, cell_ + 1), kPendingColour);
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// Keyed by the absolute input or output number, with separate maps for the top and left headers.
// References into an unordered_map stay valid across later inserts, so callers may keep the
// returned label while painting. Input labels run along the header's height, so they are elided to
// topHeight_ − 8.
const QStaticText& CrosspointView::headerLabel(std::unordered_map<int, QStaticText>& labels,
                                               int number, bool input) const {
    // Laid out once per relayout: shaping and eliding each label on every paint would cost
    // more than the whole grid.
    auto it = labels.find(number);
    if (it != labels.end())
        return it->second;
    const std::string text = input ? core_.inputLabel(number) : core_.outputLabel(number);
    QStaticText label(fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideRight,
                                               input ? topHeight_ - 8 : leftWidth_ - 8));
    label.setTextFormat(Qt::PlainText);
    label.setPerformanceHint(QStaticText::AggressiveCaching);
    return labels.emplace(number, std::move(label)).first->second;
}

// Tick marks are drawn on every sixteenth column whatever the step; labels go only on multiples of
// the step.
void CrosspointView::paintTopHeader(QPainter& painter, const QRect& area) const {
    const int hs = horizontalScrollBar()->value();
    const int i0 = std::max(0, (area.left() + hs) / cell_);
    const int i1 = std::min(inputs() - 1, (area.right() + hs) / cell_);
    const int step = labelStep();
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().windowText().color());
    for (int i = i0; i <= i1; ++i) {
        const int x = i * cell_ - hs;
        if (i % 16 == 0) {
            painter.setPen(kCardLineColour);
            painter.drawLine(x, topHeight_ - 6, x, topHeight_);
            painter.setPen(palette().windowText().color());
        }
        if (i % step != 0)
            continue;
        const QStaticText& label = headerLabel(topLabels_, firstInput() + i, true);
        painter.save();
        // Upright text along the column, centred on it when the column is wide enough,
        // otherwise starting at its left edge and running over the unlabelled ones after it.
        const int across = cell_ >= metrics.height()
                               ? x + cell_ / 2 + (metrics.ascent() - metrics.descent()) / 2
                               : x + metrics.ascent();
        // After the −90° rotation the glyphs span from across − ascent to across + descent on
        // screen. Centring therefore puts the baseline half of (ascent − descent) right of the
        // column's middle; in a narrow column, across = x + ascent puts the glyph tops on the
        // column's left edge.
        painter.translate(across, topHeight_ - 4);
        painter.rotate(-90);
        painter.drawStaticText(QPointF(0, -metrics.ascent()), label);
        painter.restore();
    }
}

// Header row o is routing row o + 1, because the routing rows count from 1.
void CrosspointView::paintLeftHeader(QPainter& painter, const QRect& area) const {
    const int vs = verticalScrollBar()->value();
    const int o0 = std::max(0, (area.top() + vs) / cell_);
    const int o1 = std::min(outputs() - 1, (area.bottom() + vs) / cell_);
    const int step = labelStep();
    const QFontMetrics metrics = fontMetrics();
    for (int o = o0; o <= o1; ++o) {
        const int y = o * cell_ - vs;
        const int output = firstOutput() + o;
        if (core_.routing().isProtectedRow(o + 1))
            painter.fillRect(QRect(0, y, leftWidth_, cell_), toQColor(kProtectedColour));
        if (o % 16 == 0) {
            painter.setPen(kCardLineColour);
            painter.drawLine(leftWidth_ - 6, y, leftWidth_, y);
        }
        if (o % step != 0)
            continue;
        painter.setPen(palette().windowText().color());
        const QStaticText& label = headerLabel(leftLabels_, output, false);
        // Centred on the row when it is tall enough, otherwise from its top edge down over
        // the unlabelled rows after it.
        const int textTop = cell_ >= metrics.height() ? y + (cell_ - metrics.height()) / 2 : y;
        painter.drawStaticText(QPointF(4, textTop), label);
    }
}

void CrosspointView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    paintCells(painter, event->rect());
}

// The base class resizes the viewport first; the headers and scroll ranges then follow its new
// size.
void CrosspointView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    placeHeaders();
    updateScrollBars();
}

// The viewport's pixels are repainted rather than moved, because paintCells reads the scroll
// values directly.
void CrosspointView::scrollContentsBy(int dx, int dy) {
    // Each header moves with one scroll bar only; the other keeps its picture.
    viewport()->update();
    if (dx != 0)
        top_->update();
    if (dy != 0)
        left_->update();
}

// Clicks off the grid, and buttons other than left and right, are ignored.
void CrosspointView::mousePressEvent(QMouseEvent* event) {
    const auto point = crosspointAt(event->position().toPoint());
    if (!point)
        return;
    if (event->button() == Qt::LeftButton)
        click(point->input, point->output);
    else if (event->button() == Qt::RightButton)
        outputMenu(point->output, event->globalPosition().toPoint());
}

// hovered is sent again so that the tip shown reflects the cell's state after place.
void CrosspointView::click(int input, int output) {
    const std::string message = core_.place(input, output);
    viewport()->update();
    emit hovered(QString::fromStdString(core_.tooltip(input, output)));
    emit placed(QString::fromStdString(message));
}

// setHover repaints only when the crosspoint under the pointer changes.
void CrosspointView::mouseMoveEvent(QMouseEvent* event) {
    setHover(crosspointAt(event->position().toPoint()));
}

void CrosspointView::leaveEvent(QEvent* event) {
    setHover(std::nullopt);
    QAbstractScrollArea::leaveEvent(event);
}

// A Leave from moving onto a header arrives here, since leaveEvent fires only when the pointer
// leaves the whole view. The tip stays up while the pointer is within cellRect.
bool CrosspointView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        setHover(std::nullopt);
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto point = crosspointAt(help->pos()))
            QToolTip::showText(help->globalPos(),
                               QString::fromStdString(core_.tooltip(point->input, point->output)),
                               viewport(), cellRect(point->input, point->output));
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Ctrl + wheel uses the same steps as zoomIn and zoomOut, anchored at the pointer. The event is
// accepted so the area does not scroll as well; a purely horizontal wheel with Ctrl is consumed
// and does nothing.
void CrosspointView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const QPoint at = event->position().toPoint();
        const int before = cell_;
        if (event->angleDelta().y() > 0)
            setCellSize(std::max(before + 1, static_cast<int>(std::lround(before * 1.25))), at);
        else if (event->angleDelta().y() < 0)
            setCellSize(std::min(before - 1, static_cast<int>(std::lround(before / 1.25))), at);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Compares through Crosspoint's defaulted operator==, so moving within one cell causes no repaint
// and no signal.
void CrosspointView::setHover(std::optional<Crosspoint> hover) {
    if (hover == hover_)
        return;
    hover_ = hover;
    viewport()->update();
    emit hovered(hover ? QString::fromStdString(core_.tooltip(hover->input, hover->output))
                       : QString());
}

// WA_DeleteOnClose frees the menu once it closes. The action captures the output that was clicked,
// and its label reflects the row's protection when the menu opened.
void CrosspointView::outputMenu(int output, QPoint globalPos) {
    // A popup, not a nested event loop: the view goes on drawing what other windows change.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool isProtected = core_.rowMarks(output).isProtected;
    QAction* toggle = menu->addAction(QString::fromStdString(
        (isProtected ? "Unprotect Output " : "Protect Output ") + core_.outputLabel(output)));
    toggle->setObjectName(QStringLiteral("mnuProtectOutput"));
    connect(toggle, &QAction::triggered, this, [this, output] { core_.toggleProtected(output); });
    menu->popup(globalPos);
}

} // namespace tessivar::ui
