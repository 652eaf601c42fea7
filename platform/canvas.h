#pragma once

// TCanvas: drawing on a form's client area with a pen and a brush.
//
// Maps onto Qt: each drawing becomes a polygon with a QPen and a QBrush,
// antialiasing off, handed to the device context that the form gives. Inside
// a paint that context is the paint's own, clipped to the area being repainted
// less the labels. Outside a paint it covers the client area less the child
// controls and is given back once the current event has been handled; what
// was drawn on it shows on the screen then.
// Leaves out: text, lines, ellipses, pixels, dashed pens, pen modes other
// than copying onto the surface.

#include "graphics.h"

#include <span>

class QBrush;
class QPainter;
class QPen;
class QPolygon;

// Where a canvas draws.
class TDeviceContext {
public:
    // A closed outline through the points with the pen, its inside filled with
    // the brush.
    virtual void Polygon(const QPolygon& points, const QPen& pen, const QBrush& brush) = 0;

protected:
    ~TDeviceContext() = default;
};

// Whatever can hand a canvas a device context: the form.
class TDeviceContextSource {
public:
    // Throws "Error creating window device context" when none can be had.
    virtual TDeviceContext& DeviceContext() = 0;
    virtual ~TDeviceContextSource() = default;
};

// The one way a polygon is put into pixels, in a paint or when a drawing made
// outside one is shown.
void PaintPolygon(QPainter& painter, const QPolygon& points, const QPen& pen, const QBrush& brush);

class TCanvas {
public:
    explicit TCanvas(TDeviceContextSource& source)
        : source_(source)
    {
    }

    TPen Pen;
    TBrush Brush;

    // A closed outline through the points, drawn with the pen, its inside filled
    // with the brush.
    void Polygon(std::span<const TPoint> points);

private:
    TDeviceContextSource& source_;
};
