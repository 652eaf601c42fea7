#include "canvas.h"

#include "qt_colors.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

void TCanvas::Polygon(std::span<const TPoint> points)
{
    QPainter& painter = source_.DeviceContext();
    if (!painter.isActive())
        return; // a client area of no pixels: nothing to draw on
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& point : points)
        polygon << QPoint(point.X, point.Y);

    // A pen of any width keeps its round ends and joins, as wide outlines do on
    // the desktop the program was first drawn for.
    const QPen pen(QtColor(Pen.Color), Pen.Width, Pen.Style == psSolid ? Qt::SolidLine : Qt::NoPen,
        Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Brush.Style == bsSolid ? QBrush(QtColor(Brush.Color)) : QBrush(Qt::NoBrush));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPolygon(polygon);
    // The outline reaches half the pen's width past the points.
    const int reach = std::max(1, Pen.Width);
    source_.Drawn(polygon.boundingRect().adjusted(-reach, -reach, reach, reach));
}
