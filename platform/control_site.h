#pragma once

// TControlSite: what a control asks of the window it stands on. A form is one;
// its controls and menus know it through this alone, so the form may know its
// controls without the controls knowing the form.

#include "graphics.h"

class QFont;
class QMenuBar;
class QWidget;
class TComponent;
class TControl;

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

    // A control has been made on this window: it stands here from now on, in
    // the order the controls are made.
    virtual void ControlMade(TControl& control) = 0;
    // A main menu has been made on this window: `bar` is what it puts on the
    // window when the form takes it as its menu.
    virtual void MenuMade(const TComponent& menu, QMenuBar& bar) = 0;
    // What was made here is going away.
    virtual void ComponentGone(const TComponent& component) = 0;

protected:
    ~TControlSite() = default;
};
