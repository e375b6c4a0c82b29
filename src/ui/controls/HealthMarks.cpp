#include "ui/controls/HealthMarks.h"

#include <QPainter>
#include <QPixmap>

namespace tessivar::ui {

namespace {

QPixmap draw(HealthMark mark, int size) {
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1, 1, size - 2, size - 2);
    if (mark == HealthMark::Fault) {
        p.setPen(QPen(QColor(0x90, 0, 0), 1));
        p.setBrush(QColor(0xE0, 0x10, 0x10));
        p.drawEllipse(disc);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const double w = size * 0.16;
        const double x = size / 2.0 - w / 2;
        p.drawRoundedRect(QRectF(x, size * 0.2, w, size * 0.4), w / 2, w / 2);
        p.drawEllipse(QRectF(x, size * 0.68, w, w));
    } else if (mark == HealthMark::Offline) {
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(QColor(0xB0, 0xB0, 0xB0));
        p.drawEllipse(disc);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), size * 0.14, Qt::SolidLine, Qt::RoundCap));
        const double m = size * 0.27;
        p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
        p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
    }
    return pix;
}

} // namespace

QIcon healthMarkIcon(HealthMark mark) {
    if (mark == HealthMark::None)
        return {};
    static const QIcon fault = [] {
        QIcon icon;
        for (int size : {12, 16, 24, 32})
            icon.addPixmap(draw(HealthMark::Fault, size));
        return icon;
    }();
    static const QIcon offline = [] {
        QIcon icon;
        for (int size : {12, 16, 24, 32})
            icon.addPixmap(draw(HealthMark::Offline, size));
        return icon;
    }();
    return mark == HealthMark::Fault ? fault : offline;
}

} // namespace tessivar::ui
