#pragma once

// TControlSite: what a control asks of the window it stands on. A form is one;
// its controls and menus know it through this alone, so the form may know its
// controls without the controls knowing the form.

#include "graphics.h"

class QFont;
class QWidget;

// A rectangle in pixels of this screen.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

class TControlSite {
public:
    // The top-level window: the parent of the menu bar and the menus' actions.
    virtual QWidget* TopWidget() const = 0;
    // The client area: the parent of the controls' own windows.
    virtual QWidget* ClientWidget() const = 0;
    // What the controls' text is shown in, and on.
    virtual const QFont& Font() const = 0;
    virtual TColor Color() const = 0;
    // A length of the design in pixels of this screen.
    virtual int Scaled(int designPixels) const = 0;
    // Marks a rectangle of the client area, after scrolling, for repainting.
    virtual void InvalidateArea(const TRect& area) = 0;
    // Where bounds in the client area before scrolling stand now.
    virtual TRect InClientArea(const TRect& bounds) const = 0;

protected:
    ~TControlSite() = default;
};
