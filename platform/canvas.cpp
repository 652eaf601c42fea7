#include "canvas.h"

#include "qt_graphics.h"

#include <QPainter>
#include <QPolygon>

void PaintPolygon(QPainter& painter, const QPolygon& points, const QPen& pen, const QBrush& brush)
{
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPolygon(points);
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    TDeviceContext& context = source_.DeviceContext();
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& point : points)
        polygon << QPoint(point.X, point.Y);

    // A pen of any width keeps its round ends and joins, as wide outlines do on
    // the desktop the program was first drawn for.
    const QPen pen(QtColor(Pen.Color), Pen.Width, Pen.Style == psSolid ? Qt::SolidLine : Qt::NoPen,
        Qt::RoundCap, Qt::RoundJoin);
    const QBrush brush
        = Brush.Style == bsSolid ? QBrush(QtColor(Brush.Color)) : QBrush(Qt::NoBrush);
    context.Polygon(polygon, pen, brush);
}
