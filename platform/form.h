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

#include "canvas.h"
#include "component.h"
#include "control_site.h"
#include "graphics.h"
#include "notify_event.h"

#include <memory>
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
class TPublishedTable;
class TFormWindow;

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

    // The window's place and outer size, caption, design density and font, its
    // menu bar, OnPaint and OnResize. Controls and a main menu nest inside it.
    static const TPropertyTable<TForm>& Properties();
    bool AdoptChild(TReadable& child) override;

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
    void InvalidateArea(const TRect& area) { site_.InvalidateArea(area); }

protected:
    // Builds the window from the description compiled into the program under
    // `resourceName`, binding fields and handlers through `published`. Throws
    // EFormDescriptionError naming whatever does not fit.
    void ReadDescription(std::string_view resourceName, const TPublishedTable& published);
    void ReadDescriptionText(std::string_view text, const TPublishedTable& published);

private:
    void LayOutControls();
    // What the form does on its client area's events.
    void PaintClientArea(QPainter& painter, const QRegion& area, QPoint scrollOffset);
    void FocusMovedTo(QWidget* widget);
    void FinishReading();
    // What the description sets, beyond the plain fields.
    void SetCaption(const std::string& caption);
    void SetDesignDpi(int dpi);
    void SetFontName(const std::string& name);
    void SetFontHeight(int height);
    void SetFontStyle(const std::string& style);
    void SetMenu(TReadable& component);

    std::unique_ptr<TFormWindow> window_;
    // What the controls and menus stand on, and what stands there.
    TControlSite site_;
    TCanvas canvas_;
    // The outer frame's place and size in the design.
    TRect designFrame_;
    int designFontHeight_ = 13;
};
