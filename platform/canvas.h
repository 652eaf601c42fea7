#pragma once

// TCanvas: drawing on a form's client area with a pen and a brush.
//
// Maps onto Qt: each drawing becomes a polygon with a QPen and a QBrush,
// antialiasing off, handed to a device context (device_context.h). Inside a
// paint that context is the paint's own, clipped to the area being repainted
// less the labels. Outside a paint it is the client area's, which covers the
// client area less the child controls and is given back once the current
// event has been handled; what was drawn on it shows on the screen then.
// Leaves out: text, lines, ellipses, pixels, dashed pens, pen modes other
// than copying onto the surface.

#include "graphics.h"

#include <span>

class TClientArea;
class TDeviceContext;

class TCanvas {
public:
    // A canvas on `clientArea`, which gives the device context for drawing
    // outside a paint.
    explicit TCanvas(TClientArea& clientArea)
        : clientArea_(clientArea)
    {
    }

    TPen Pen;
    TBrush Brush;

    // A closed outline through the points, drawn with the pen, its inside filled
    // with the brush.
    void Polygon(std::span<const TPoint> points);

    // While a paint's handler runs, the canvas draws on that paint's device
    // context; null once it has returned. The form sets it.
    void SetPaintContext(TDeviceContext* context) { paintContext_ = context; }

private:
    // Throws "Error creating window device context" when none can be had.
    TDeviceContext& DeviceContext();

    TClientArea& clientArea_;
    TDeviceContext* paintContext_ = nullptr;
};
