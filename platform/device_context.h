#pragma once

// Where a canvas draws: a device context, the one a paint gives, and the one
// way a polygon is put into pixels. Private to the layer.

class QBrush;
class QPainter;
class QPen;
class QPolygon;

class TDeviceContext {
public:
    // A closed outline through the points with the pen, its inside filled with
    // the brush.
    virtual void Polygon(const QPolygon& points, const QPen& pen, const QBrush& brush) = 0;

protected:
    ~TDeviceContext() = default;
};

// The one way a polygon is put into pixels, in a paint or when a drawing made
// outside one is shown.
void PaintPolygon(QPainter& painter, const QPolygon& points, const QPen& pen, const QBrush& brush);

// A paint's device context: drawings go straight onto the painter.
class TPaintContext final : public TDeviceContext {
public:
    explicit TPaintContext(QPainter& painter)
        : painter_(painter)
    {
    }
    void Polygon(const QPolygon& points, const QPen& pen, const QBrush& brush) override;

private:
    QPainter& painter_;
};
