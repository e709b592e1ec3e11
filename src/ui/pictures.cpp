#include "ui/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lantrov::ui {

namespace {

QColor Colour_Of(Picture picture)
{
    switch (picture) {
    case Picture::Info: return QColor(0x2B, 0x6C, 0xB0);
    case Picture::Options: return QColor(0x5A, 0x67, 0x78);
    case Picture::Close:
    case Picture::Cancel: return QColor(0xC0, 0x39, 0x2B);
    case Picture::Ok:
    case Picture::New: return QColor(0x2E, 0x8B, 0x57);
    case Picture::Open: return QColor(0xD4, 0x8A, 0x1E);
    case Picture::Download: return QColor(0x6A, 0x4C, 0x93);
    default: return QColor(0x2B, 0x6C, 0xB0);
    }
}

// The white mark inside the disc, drawn on a 0..1 square.
QPainterPath Mark_Of(Picture picture)
{
    QPainterPath path;
    switch (picture) {
    case Picture::Info:
        path.addEllipse(QPointF(0.5, 0.3), 0.05, 0.05);
        path.moveTo(0.5, 0.42);
        path.lineTo(0.5, 0.74);
        break;
    case Picture::Options:
        for (double y : {0.34, 0.5, 0.66}) {
            path.moveTo(0.3, y);
            path.lineTo(0.7, y);
        }
        break;
    case Picture::Close:
    case Picture::Cancel:
        path.moveTo(0.34, 0.34);
        path.lineTo(0.66, 0.66);
        path.moveTo(0.66, 0.34);
        path.lineTo(0.34, 0.66);
        break;
    case Picture::Ok:
        path.moveTo(0.3, 0.52);
        path.lineTo(0.44, 0.66);
        path.lineTo(0.7, 0.36);
        break;
    case Picture::New:
        path.moveTo(0.5, 0.3);
        path.lineTo(0.5, 0.7);
        path.moveTo(0.3, 0.5);
        path.lineTo(0.7, 0.5);
        break;
    case Picture::Open:
        path.moveTo(0.28, 0.68);
        path.lineTo(0.28, 0.34);
        path.lineTo(0.44, 0.34);
        path.lineTo(0.5, 0.4);
        path.lineTo(0.72, 0.4);
        path.lineTo(0.72, 0.68);
        path.closeSubpath();
        break;
    case Picture::Parameters:
        path.moveTo(0.3, 0.4);
        path.lineTo(0.7, 0.4);
        path.moveTo(0.3, 0.6);
        path.lineTo(0.7, 0.6);
        path.addEllipse(QPointF(0.42, 0.4), 0.05, 0.05);
        path.addEllipse(QPointF(0.6, 0.6), 0.05, 0.05);
        break;
    case Picture::Network:
        path.addEllipse(QPointF(0.5, 0.5), 0.2, 0.2);
        path.moveTo(0.3, 0.5);
        path.lineTo(0.7, 0.5);
        path.moveTo(0.5, 0.3);
        path.lineTo(0.5, 0.7);
        break;
    case Picture::Download:
        path.moveTo(0.5, 0.28);
        path.lineTo(0.5, 0.62);
        path.moveTo(0.36, 0.5);
        path.lineTo(0.5, 0.64);
        path.lineTo(0.64, 0.5);
        path.moveTo(0.32, 0.72);
        path.lineTo(0.68, 0.72);
        break;
    case Picture::Previous:
        path.moveTo(0.58, 0.32);
        path.lineTo(0.4, 0.5);
        path.lineTo(0.58, 0.68);
        break;
    case Picture::Next:
        path.moveTo(0.42, 0.32);
        path.lineTo(0.6, 0.5);
        path.lineTo(0.42, 0.68);
        break;
    case Picture::Refresh:
        path.arcMoveTo(0.3, 0.3, 0.4, 0.4, 60);
        path.arcTo(0.3, 0.3, 0.4, 0.4, 60, 280);
        break;
    case Picture::Logo:
        path.moveTo(0.3, 0.3);
        path.lineTo(0.3, 0.7);
        path.lineTo(0.7, 0.7);
        break;
    }
    return path;
}

}  // namespace

QIcon Picture_Icon(Picture picture, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour_Of(picture));
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    painter.scale(size, size);
    QPen pen(Qt::white, 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Mark_Of(picture));
    return QIcon(pixmap);
}

}  // namespace lantrov::ui
