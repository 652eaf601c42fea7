#include "canvas.h"

#include "qt_colors.h"

#include <QPainter>
#include <QPolygon>

namespace {

Qt::PenStyle QtPenStyle(TPenStyle style)
{
    switch (style) {
    case psSolid:
        return Qt::SolidLine;
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psClear:
        return Qt::NoPen;
    }
    return Qt::SolidLine;
}

} // namespace

void TCanvas::Polygon(std::span<const TPoint> points)
{
    QPainter& painter = source_.DeviceContext();
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& point : points)
        polygon << QPoint(point.X, point.Y);

    // A pen of any width keeps its round ends and joins, as wide outlines do on
    // the desktop the program was first drawn for.
    QPen pen(QtColor(Pen.Color), Pen.Width, QtPenStyle(Pen.Style), Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Brush.Style == bsSolid ? QBrush(QtColor(Brush.Color)) : QBrush(Qt::NoBrush));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPolygon(polygon);
}
