// SPDX-License-Identifier: MIT
#pragma once

// TForm: a top-level window with a menu bar and a client area that the program
// draws on.
//
// Maps onto Qt: a QMainWindow whose central widget is a scroll area; its
// viewport is the client area (ClientWidth, ClientHeight exclude the menu bar
// and the scroll bars). The client area paints straight into the window's
// backing store, which keeps whatever was last painted there; the edit boxes
// and buttons are opaque, so nothing they do repaints the client area.
// - Invalidate marks the whole client area invalid; the paint comes after the
//   handler has returned.
// - A paint repaints what it must show: fill with the window colour, OnPaint
//   clipped to that area less the labels, then the labels in creation order.
// - Drawing outside a paint is kept, and once the current event is done it is
//   drawn over what the window shows, leaving out the edit boxes and buttons
//   and whatever is due for repainting, which is repainted first. Nothing
//   else is repainted then, so an earlier drawing stays until its area is.
// - Strips that a resize adds, and areas that the desktop uncovers, are
//   repainted, so an earlier drawing does not outlive them.
// - The controls scroll when the client area is smaller than they need; the
//   drawing keeps to the client area's own coordinates.
// Leaves out: borders other than sizeable, MDI, docking, form-level key preview.

#include "platform/component.h"
#include "platform/control.h"
#include "platform/event.h"
#include "platform/graphics.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QImage;
class QMainWindow;
class QPainter;
class QPoint;
class QRegion;
class QWidget;
class QFont;
class TControl;
class TForm;
class TFormWindow;
class TMainMenu;

// TCanvas: drawing on a form's client area with a pen and a brush.
//
// Maps onto Qt: each drawing becomes a polygon with a QPen and a QBrush,
// antialiasing off. Inside a paint it goes onto the paint's painter, clipped
// to the area being repainted less the labels. Outside a paint it goes to the
// client area, which covers the client area less the child controls and
// shows the drawing once the current event has been handled.
// Leaves out: text, lines, ellipses, pixels, dashed pens, pen modes other
// than copying onto the surface.
class TCanvas {
public:
    explicit TCanvas(TForm& form)
        : form_(form)
    {
    }

    TPen Pen;
    TBrush Brush;

    // A closed outline through the points, drawn with the pen, its inside filled
    // with the brush. Outside a paint, throws "Error creating window device
    // context" when the window gives none.
    void Polygon(std::span<const TPoint> points);

    // While a paint's handler runs, the canvas draws with that paint's
    // painter; null once it has returned. The form sets it.
    void SetPaintPainter(QPainter* painter) { paintPainter_ = painter; }

private:
    TForm& form_;
    QPainter* paintPainter_ = nullptr;
};

// What a form's design gives the window itself. Places and sizes are pixels of
// the design at PixelsPerInch; the font height is the character height
// without the leading, negative as the design gives it.
struct TFormDesign {
    TRect Frame; // the outer frame's place on the screen and outer size
    std::string Caption;
    int PixelsPerInch = 96;
    std::string FontName;
    int FontHeight = -13;
    bool FontBold = false;
};

class TForm : public TComponent {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    TCanvas& Canvas() { return canvas_; }
    int ClientWidth() const;
    int ClientHeight() const;
    TColor Color() const { return site_.Color(); }
    std::string Caption() const;

    // Marks the whole client area for repainting, its background to be erased.
    void Invalidate();

    void Show();
    void Close();

    TNotifyEvent OnPaint;
    TNotifyEvent OnResize;

    // The client area's pixels as the window shows them, read from the window's
    // backing store without a copy, valid until the next event is handled. For
    // tests and screenshots.
    QImage Shown() const;

    // The Qt side and the controls, for tests and tools that look at the
    // window from outside.
    QMainWindow* Window() const;
    QWidget* ClientWidget() const { return site_.ClientWidget(); }
    const QFont& Font() const { return site_.Font(); }
    const std::vector<TControl*>& Controls() const { return site_.Controls(); }
    // Marks a rectangle of the client area for repainting.
    void InvalidateArea(const TRect& area);

protected:
    // A form's constructor builds its window in three steps: the window's own
    // design first, so that the controls are made in the font they show; then
    // the controls and menus, each made with the form as its owner; and then
    // the layout, which gives the controls the font, the tab order and the
    // extent that the scroll bars follow.
    void SetDesign(const TFormDesign& design);
    void SetMenu(const TMainMenu& menu);
    void FinishLayout();

    // Whether the window gives a device context for drawing outside a paint:
    // once its native window exists. A test's form can refuse it.
    virtual bool GivesDeviceContext() const;

private:
    friend class TCanvas;
    friend class TFormClientArea;
    friend class TFormWindow;
    void LayOutControls();
    // What the form does on its client area's events.
    void PaintClientArea(QPainter& painter, const QRegion& area, QPoint scrollOffset);
    void FocusMovedTo(QWidget* widget);

    std::unique_ptr<TFormWindow> window_;
    // What the controls and menus stand on, and what stands there.
    TControlSite site_;
    TCanvas canvas_;
    // The outer frame's place and size in the design.
    TRect designFrame_;
};
