/*
 * Fills and outlines polygons through a QPainter, whose pen, brush and mode stay changed
 * afterwards.
 */
#include "platform/device_context.h"

#include <QPainter>
#include <QPolygon>

void PaintPolygon(QPainter& painter, const QPolygon& points, const QPen& pen, const QBrush& brush)
{
    painter.setPen(pen);
    painter.setBrush(brush);
    // A mode left on the painter by earlier drawing would otherwise change the blending.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPolygon(points);
}

void TPaintContext::Polygon(const QPolygon& points, const QPen& pen, const QBrush& brush)
{
    PaintPolygon(painter_, points, pen, brush);
}
