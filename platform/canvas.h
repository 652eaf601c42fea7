#pragma once

// TCanvas: drawing on a form's client area with a pen and a brush.
//
// Maps onto Qt: each drawing is a QPainter call, antialiasing off, on the
// surface that the form's device context gives. Outside a paint that context
// covers the client area less the child controls and is given back once the
// current event has been handled; inside a paint it is the paint's own, clipped
// to the area being repainted less the labels.
// Leaves out: text, lines, ellipses, pixels, dashed pens, copy modes other
// than pmCopy.

#include "graphics.h"

#include <span>

class QPainter;
class QRect;

// Whatever can hand a canvas a device context: the form.
class TDeviceContextSource {
public:
    // Throws "Error creating window device context" when none can be had.
    virtual QPainter& DeviceContext() = 0;
    // Told after each drawing on that context: a rectangle that holds every
    // pixel the drawing may have changed.
    virtual void Drawn(const QRect& bounds) = 0;
    virtual ~TDeviceContextSource() = default;
};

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
