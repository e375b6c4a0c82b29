/*
 * Draws the health-mark icons with QPainter at four pixel sizes and caches one QIcon per mark for
 * the rest of the program. Each mark except None is drawn from a filled shape plus white strokes,
 * with every coordinate a fraction of the size so that each size scales the same.
 */
#include "ui/controls/HealthMarks.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace tessivar::ui {

namespace {

const QColor kAlarmFill(0xE0, 0x10, 0x10);
const QColor kAlarmEdge(0x90, 0, 0);

// Bar width is 16% of the size and its height is 38%. The dot starts at top + 46%. At size 16, w =
// 2.56, so the bar sits at x = 6.72.
void exclamation(QPainter& p, int size, double top) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double w = size * 0.16;
    const double x = size / 2.0 - w / 2;
    p.drawRoundedRect(QRectF(x, size * top, w, size * 0.38), w / 2, w / 2);
    p.drawEllipse(QRectF(x, size * (top + 0.46), w, w));
}

QPixmap draw(HealthMark mark, int size) {
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 pixel so the 1-pixel edge pen stays inside the pixmap.
    const QRectF disc(1, 1, size - 2, size - 2);
    switch (mark) {
    case HealthMark::None:
        break;
    case HealthMark::Errors: {
        // A warning triangle: calmer than a fault's disc, and told apart by its shape too.
        QPainterPath triangle;
        // Apex at top centre. The base sits 1.5 pixels above the bottom so the pen is not clipped.
        triangle.moveTo(size / 2.0, 1);
        triangle.lineTo(size - 1, size - 1.5);
        triangle.lineTo(1, size - 1.5);
        triangle.closeSubpath();
        p.setPen(QPen(QColor(0x80, 0x40, 0x00), 1));
        p.setBrush(QColor(0xF0, 0x96, 0x10));
        p.drawPath(triangle);
        exclamation(p, size, 0.3);
        break;
    }
    case HealthMark::Fault:
        p.setPen(QPen(kAlarmEdge, 1));
        p.setBrush(kAlarmFill);
        p.drawEllipse(disc);
        exclamation(p, size, 0.2);
        break;
    case HealthMark::Offline: {
        p.setPen(QPen(kAlarmEdge, 1));
        p.setBrush(kAlarmFill);
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, size * 0.14, Qt::SolidLine, Qt::RoundCap));
        // At size 32, m = 9.6, so the cross runs from (9.6, 9.6) to (22.4, 22.4). The stroke is
        // 4.48 pixels wide.
        const double m = size * 0.3;
        p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
        p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
        break;
    }
    case HealthMark::LinkLost: {
        // Two links of a chain pulled apart.
        p.setPen(QPen(kAlarmEdge, 1));
        p.setBrush(kAlarmFill);
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, size * 0.12, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const double h = size * 0.22;
        const double w = size * 0.26;
        // The left link starts at 16% across and 30% down. The right link ends at 84% across and
        // 48% down. The offset keeps the links apart both across and down.
        p.drawRoundedRect(QRectF(size * 0.16, size * 0.3, w, h), h / 2, h / 2);
        p.drawRoundedRect(QRectF(size * 0.84 - w, size * 0.48, w, h), h / 2, h / 2);
        break;
    }
    }
    return pix;
}

} // namespace

QIcon healthMarkIcon(HealthMark mark) {
    // None returns early, so it is never drawn or cached.
    if (mark == HealthMark::None)
        return {};
    // Each mark is drawn on first request at 12, 16, 24 and 32 pixels. QIcon then chooses among
    // these sizes when drawing.
    static std::map<HealthMark, QIcon> icons;
    auto it = icons.find(mark);
    if (it == icons.end()) {
        QIcon icon;
        for (int size : {12, 16, 24, 32})
            icon.addPixmap(draw(mark, size));
        it = icons.emplace(mark, icon).first;
    }
    return it->second;
}

} // namespace tessivar::ui
