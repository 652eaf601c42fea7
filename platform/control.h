// SPDX-License-Identifier: MIT
#pragma once

// TControl and TControlSite: what every control on a form has, and the window
// it stands on as the controls see it.

#include "platform/component.h"
#include "platform/graphics.h"

#include <vector>

class QColor;
class QFont;
class QPainter;
class QWidget;
class TClientArea;
class TComponent;
class TControl;

// TControlSite: the window that a form's controls and menus stand on, as the
// controls see it. The form owns one and sets it up. The controls and menus
// made on it ask it for their parents, font, colour and scale, and tell it
// when they are made and when they go; they mark their areas for repainting
// on the client area that it gives them. The site reaches only the client
// area below it, so the controls never call the form: the form reads from the
// site what stands on it.

class TControlSite {
public:
    // A site on `top`, the top-level window, whose client area is `clientArea`.
    TControlSite(QWidget& top, TClientArea& clientArea);
    TControlSite(const TControlSite&) = delete;
    TControlSite& operator=(const TControlSite&) = delete;

    // The site that `owner` gives what it owns, for a `kind` of component to
    // stand on. Throws EPlatformError when it gives none: the owner is no form.
    static TControlSite& Of(const TComponent* owner, const char* kind);

    // The top-level window: the parent of the menu bar and the menus' actions.
    QWidget* TopWidget() const { return &top_; }
    // The client area: the parent of the controls' own windows.
    QWidget* ClientWidget() const;
    // What the controls' text is shown in, and on.
    const QFont& Font() const;
    TColor Color() const { return clBtnFace; }

    // A length of the design in pixels of this screen.
    int Scaled(int designPixels) const;
    // The density the design was made for, in dots per inch.
    void SetDesignDensity(int dpi);

    // The client area itself, for marking its parts for repainting and for
    // the drawings made on it outside a paint.
    TClientArea& ClientArea() const { return clientArea_; }
    // Where bounds in the client area before scrolling stand now.
    TRect InClientArea(const TRect& bounds) const;

    // A control has been made on this window: it stands here from now on, in
    // the order the controls are made.
    void ControlMade(TControl& control);
    // What was made here is going away.
    void ControlGone(const TControl& control);

    // The controls, in the order they were made.
    const std::vector<TControl*>& Controls() const { return controls_; }

    // The control that last took the focus, as the form saw it; null once it
    // has gone.
    TControl* FocusedControl() const { return focused_; }
    void SetFocusedControl(TControl* control) { focused_ = control; }

private:
    QWidget& top_;
    TClientArea& clientArea_;
    int designDpi_ = 96;
    int screenDpi_ = 96;
    std::vector<TControl*> controls_;
    TControl* focused_ = nullptr;
};

// TControl: what every control on a form has, a place and a size in the
// client area and a place in the tab order.
//
// Bounds are given in pixels of the design and kept in pixels of this screen;
// the form scales them when the screen's density differs from the design's.
//
// Maps onto Qt: a control with a window of its own keeps that widget, a child
// of the client area's viewport, at its bounds less the scrolling.
// Leaves out: anchors, alignment, visibility, enabling, hints.

// A paint of the client area as the controls that it paints see it: the
// painter in the client area's coordinates before scrolling, clipped to what
// is being repainted, with the font and the text colour as its pen, and the
// colours and font of this paint, looked up once.
struct TClientPaint {
    QPainter& Painter;
    const QColor& Background;
    const QColor& Text;
    const QFont& Font;
};

// A control's window paints every pixel of its rectangle, the corners its
// style leaves in the window colour: Qt then never repaints the client area
// beneath it, and a drawing on the client area never shows through.
void MakeOpaque(QWidget& widget);

class TControl : public TComponent {
public:
    // A control's owner is the form it sits on.
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // The window the control stands on.
    TControlSite& Site() const { return site_; }
    // Bounds in screen pixels, relative to the client area before scrolling.
    const TRect& BoundsRect() const { return bounds_; }
    void SetBounds(const TRect& bounds);
    // -1 for controls that never take the focus.
    int TabOrder() const { return tabOrder_; }

    // The control's own window, for those that have one.
    virtual QWidget* Widget() const { return nullptr; }
    // Where the control stands in the client area now, after scrolling.
    TRect ClientRect() const;
    // Moves the control's window to where its bounds and the scrolling put it.
    void Place();
    // The form's font has changed; the control takes it.
    virtual void FontChanged() { }

    // A control without a window of its own that the client area paints: the
    // form leaves its rectangle out of OnPaint and paints it afterwards, in
    // creation order, at its bounds before scrolling.
    virtual bool PaintsOnClientArea() const { return false; }
    virtual void Paint(const TClientPaint&) const { }
    // The control has just become the form's focused control.
    virtual void Entered(bool /*byMouse*/) { }

    // Sets the bounds from pixels of the design, scaled to this screen.
    void SetDesignBounds(const TRect& design);
    // The place in the tab order, for the controls that take the focus.
    void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }

protected:
    virtual void BoundsChanged(const TRect& before);

private:
    TControlSite& site_;
    TRect bounds_;
    int tabOrder_ = -1;
};
