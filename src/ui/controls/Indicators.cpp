/*
 * Custom-painted indicator widgets and a read-only table. LedIndicator is a round lamp with an
 * optional colour. VIndicator is a vertical bar with labelled marks. AnalogMeter is a needle over
 * an arc. MultiColumnList is a table filled cell by cell. Each setter stores its value and calls
 * update only on a change, and paintEvent draws from the stored state. The bar and the meter keep
 * the value given to them but clamp it for drawing.
 */
#include "ui/controls/Indicators.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessivar::ui {

// Builds an opaque QColor from the red, green and blue components of a Colour.
QColor toQColor(Colour colour) {
    return QColor(colourRed(colour), colourGreen(colour), colourBlue(colour));
}

LedIndicator::LedIndicator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LedIndicator::setColour(Colour colour) {
    if (colour_ == colour)
        return;
    colour_ = colour;
    update();
}

// Does nothing when the LED is already off, so no repaint is made.
void LedIndicator::setOff() {
    if (!colour_)
        return;
    colour_.reset();
    update();
}

void LedIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The lamp is a circle 2 pixels smaller than the shorter side, centred.
    const int side = std::min(width(), height()) - 2;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // When off, the lamp uses the window colour with no highlight, so it looks flat.
    const QColor base = colour_ ? toQColor(*colour_) : palette().color(QPalette::Window);
    // The highlight centre is moved up and left by a fifth of the side, and the lit centre is
    // lighter(170).
    QRadialGradient glow(r.center() - QPointF(side / 5.0, side / 5.0), side * 0.7);
    glow.setColorAt(0, colour_ ? base.lighter(170) : base);
    glow.setColorAt(1, base);
    p.setBrush(glow);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.drawEllipse(r);
}

VIndicator::VIndicator(QWidget* parent) : QWidget(parent) {
    // New bars start with the temperature marks at 35, 80 and 100.
    setMarks(temperatureMarks());
}

std::vector<VIndicator::Mark> VIndicator::temperatureMarks() {
    return {{35, QStringLiteral("35"), kGreen},
            {80, QStringLiteral("80"), kYellow},
            {100, QStringLiteral("100"), kRed}};
}

void VIndicator::setValue(double value) {
    if (value == value_)
        return;
    value_ = value;
    update();
}

// The scale is 0 to 100. For example, 120 is drawn as 100.
double VIndicator::shownValue() const {
    return std::clamp(value_, 0.0, 100.0);
}

void VIndicator::setMarks(std::vector<Mark> marks) {
    marks_ = std::move(marks);
    update();
}

void VIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = p.fontMetrics();
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("100")) + 6;
    // Bar width is whatever is left after the labels, limited to between 14 and 28 pixels.
    const int barWidth = std::max(14, std::min(28, width() - labelWidth - 6));
    // Half a text line is kept at each end so the labels on marks at 0 and 100 are not cut off.
    const int top = fm.height() / 2 + 1;
    const int bottom = height() - fm.height() / 2 - 1;
    const QRect trough(2, top, barWidth, std::max(1, bottom - top));

    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(trough);

    // Outside values pin to an end of the bar; the value itself is kept.
    const double shown = shownValue();
    // Fill height is in proportion to the shown value. For example, a 200-pixel trough at 50 gets
    // 100 pixels.
    const int fill = static_cast<int>(std::lround(trough.height() * shown / 100.0));
    QLinearGradient g(trough.topLeft(), trough.topRight());
    const QColor bar = toQColor(barColour_);
    g.setColorAt(0, bar);
    g.setColorAt(0.5, bar.lighter(140));
    g.setColorAt(1, bar);
    p.fillRect(QRect(trough.left() + 1, trough.bottom() - fill + 1, trough.width() - 1, fill), g);

    for (const Mark& m : marks_) {
        // Marks use the same scale as the fill, measured up from the bottom of the trough. Marks
        // outside 0 to 100 are not clamped.
        const int y = trough.bottom() - static_cast<int>(std::lround(trough.height() * m.at / 100));
        p.setPen(QPen(toQColor(m.colour).darker(110), 2));
        p.drawLine(trough.right() + 1, y, trough.right() + 5, y);
        // Yellow marks keep their yellow tick, but their label is drawn in another colour. Other
        // marks use their own colour for both.
        p.setPen(toQColor(m.colour == kYellow ? 0x00C0C0 : m.colour));
        p.drawText(QRect(trough.right() + 7, y - fm.height() / 2, labelWidth, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, m.text);
    }
}

void VIndicator::setBarColour(Colour colour) {
    if (colour == barColour_)
        return;
    barColour_ = colour;
    update();
}

AnalogMeter::AnalogMeter(QWidget* parent) : QWidget(parent) {}

void AnalogMeter::setValue(double value) {
    if (value == value_)
        return;
    value_ = value;
    update();
}

double AnalogMeter::shownValue() const {
    return std::clamp(value_, min_, max_);
}

void AnalogMeter::setCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void AnalogMeter::setRange(double minimum, double maximum, double majorStep) {
    // A range that is empty, inverted or has a step that is not positive is ignored, and the
    // previous range stays.
    if (maximum <= minimum || majorStep <= 0)
        return;
    min_ = minimum;
    max_ = maximum;
    step_ = majorStep;
    update();
}

void AnalogMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = p.fontMetrics();
    // Radius is limited by half the width and by the height left for the caption, with at least 20
    // pixels.
    const double radius =
        std::max(20.0, std::min(width() / 2.0 - 8, height() - fm.height() * 2.5 - 8));
    const QPointF centre(width() / 2.0, 8 + radius);
    constexpr double kSweep = 100.0; // degrees either side of straight up is 50
    // t = 0 maps to 140° and t = 1 to 40°. For example, with a range of 0 to 10, a value of 5
    // gives t = 0.5, which is 90°, straight up.
    auto angleOf = [&](double v) {
        const double t = (std::clamp(v, min_, max_) - min_) / (max_ - min_);
        return (90.0 + kSweep / 2 - t * kSweep) * std::numbers::pi / 180.0;
    };
    auto pointAt = [&](double v, double r) {
        const double a = angleOf(v);
        // y is subtracted because screen y grows downward.
        return QPointF(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
    };

    // Face and scale.
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(QColor(250, 248, 235));
    QPainterPath face;
    face.moveTo(centre);
    // The face starts at 36° and spans 108°, which is 4° wider than the scale on each side.
    face.arcTo(
        QRectF(centre.x() - radius - 6, centre.y() - radius - 6, 2 * radius + 12, 2 * radius + 12),
        90 - kSweep / 2 - 4, kSweep + 8);
    face.closeSubpath();
    p.drawPath(face);

    p.setPen(QPen(Qt::black, 1));
    // The 1e-9 absorbs rounding. For example, a range of 0 to 1 with step 0.1 gives 9.999…, which
    // floors to 10 rather than 9.
    const int ticks = static_cast<int>(std::floor((max_ - min_) / step_ + 1e-9));
    for (int i = 0; i <= ticks; ++i) {
        const double v = min_ + i * step_;
        // Every fifth tick and the last tick are long and labelled, so the end of the range always
        // gets a label.
        const bool major = i % 5 == 0 || i == ticks;
        p.drawLine(pointAt(v, radius - (major ? 12 : 6)), pointAt(v, radius));
        if (major) {
            const QString label = QString::number(v, 'f', 1);
            const QPointF at = pointAt(v, radius - 24);
            const int w = fm.horizontalAdvance(label);
            p.drawText(QPointF(at.x() - w / 2.0, at.y() + fm.ascent() / 2.0), label);
        }
    }

    // Needle.
    p.setPen(QPen(QColor(180, 20, 20), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The needle uses the clamped value, so it stops at the ends of the scale.
    p.drawLine(centre, pointAt(shownValue(), radius - 4));
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, 4, 4);

    // Caption under the scale.
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(0, centre.y() + 6, width(), fm.height() * 1.6), Qt::AlignCenter, caption_);
}

// The table cannot be edited, selected or focused. It only displays.
MultiColumnList::MultiColumnList(const QStringList& headings, QWidget* parent)
    : QTableWidget(0, static_cast<int>(headings.size()), parent) {
    setHorizontalHeaderLabels(headings);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void MultiColumnList::setCell(int row, int column, const QString& text) {
    // Negative indices and columns past the end are ignored. Rows are added as needed, so writing
    // row 5 of an empty list creates 6 rows.
    if (row < 0 || column < 0 || column >= columnCount())
        return;
    if (row >= rowCount())
        setRowCount(row + 1);
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem(text);
        setItem(row, column, it);
    } else if (it->text() != text) {
        it->setText(text);
    }
}

QString MultiColumnList::cell(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    // A cell that was never set reads as an empty string.
    return it ? it->text() : QString();
}

} // namespace tessivar::ui
