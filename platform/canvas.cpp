#include "canvas.h"

#include "client_area.h"
#include "device_context.h"
#include "fault_injection.h"
#include "platform_error.h"
#include "qt_graphics.h"

#include <QPolygon>

TDeviceContext& TCanvas::DeviceContext()
{
    if (paintContext_)
        return *paintContext_;
    if (TFaultInjection::DeviceContextFails
        || !clientArea_.window()->testAttribute(Qt::WA_WState_Created))
        throw EPlatformError("Error creating window device context");
    return clientArea_.ImmediateContext();
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    TDeviceContext& context = DeviceContext();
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
