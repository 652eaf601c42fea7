#pragma once

// TClientAreaOwner: what a client area and its top-level window ask of the
// form they show. The form is one; the client area knows it through this
// alone, so the form may drive its client area without the client area
// knowing the form or its controls.

class QPainter;
class QPoint;
class QRegion;

class TClientAreaOwner {
public:
    // Repaints `area` of the client area whole, with `painter` clipped to it:
    // the window colour, the form's own drawing, the labels. `scrollOffset` is
    // how far the controls have scrolled.
    virtual void PaintClientArea(QPainter& painter, const QRegion& area, QPoint scrollOffset) = 0;
    // The client area has a new size, or the window was minimised or restored.
    virtual void ClientAreaResized() = 0;
    // The client area has scrolled: the controls' windows move with it.
    virtual void ClientAreaScrolled() = 0;

protected:
    ~TClientAreaOwner() = default;
};
