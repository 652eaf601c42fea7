#pragma once

// TControl: what every control on a form has, a place and a size in the
// client area and a place in the tab order.
//
// Bounds are given in pixels of the design and kept in pixels of this screen;
// the form scales them when the screen's density differs from the design's.
//
// Maps onto Qt: a control with a window of its own keeps that widget, a child
// of the client area's viewport, at its bounds less the scrolling.
// Leaves out: anchors, alignment, visibility, enabling, hints.

#include "platform/component.h"
#include "platform/control_site.h"
#include "platform/graphics.h"

class QColor;
class QFont;
class QPainter;
class QWidget;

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
