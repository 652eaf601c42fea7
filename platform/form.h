#pragma once

// TForm: a top-level window with a menu bar and a client area that the program
// draws on.
//
// Maps onto Qt: a QMainWindow whose central widget is a scroll area; its
// viewport is the client area (ClientWidth, ClientHeight exclude the menu bar
// and the scroll bars). The client area keeps a retained image, the surface,
// and the part of it that is invalid:
// - Invalidate marks the whole client area invalid; the paint comes after the
//   handler has returned.
// - Drawing outside a paint goes straight onto the surface, clipped to leave
//   out the edit boxes and buttons, and is shown at once.
// - A paint repaints only the invalid part of what it must show: fill with the
//   window colour, OnPaint clipped to that part less the labels, then the
//   labels in creation order; then it shows the surface.
// - Strips that a resize adds, and areas that the desktop uncovers, become
//   invalid, so an earlier drawing does not outlive them.
// - The controls scroll when the client area is smaller than they need; the
//   drawing keeps to the client area's own coordinates.
// Leaves out: borders other than sizeable, MDI, docking, form-level key preview.

#include "canvas.h"
#include "component.h"
#include "control.h"
#include "graphics.h"
#include "notify_event.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;
class QMainWindow;
class QWidget;
class QFont;
class TControl;
class TLabel;
class TMainMenu;
class TPublishedTable;
struct TFormWindow;

class TForm : public TComponent, private TDeviceContextSource {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    TCanvas& Canvas() { return canvas_; }
    int ClientWidth() const;
    int ClientHeight() const;
    TColor Color() const { return clBtnFace; }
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

    // The client area's retained pixels, as the screen shows them once the
    // pending paints are done. For tests and screenshots.
    const QImage& Surface() const;

    // For the layer's controls.
    QMainWindow* Window() const;
    QWidget* ClientWidget() const;
    const QFont& Font() const;
    // A length of the design in pixels of this screen.
    int Scaled(int designPixels) const;
    // Marks a rectangle of the client area for repainting.
    void InvalidateArea(const TRect& area);
    // Where bounds in the client area before scrolling stand now.
    TRect InClientArea(const TRect& bounds) const;
    void LayOutControls();
    const std::vector<TControl*>& Controls() const { return controls_; }

protected:
    // Builds the window from the description compiled into the program under
    // `resourceName`, binding fields and handlers through `published`. Throws
    // EFormDescriptionError naming whatever does not fit.
    void ReadDescription(std::string_view resourceName, const TPublishedTable& published);
    void ReadDescriptionText(std::string_view text, const TPublishedTable& published);

private:
    friend struct TFormWindow;
    friend class TClientArea;
    QPainter& DeviceContext() override;
    void Drawn(const QRect& bounds) override;
    void RepaintSurface(QPainter& painter, const class QRegion& area);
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
    TCanvas canvas_;
    std::vector<TControl*> controls_;
    TControl* activeControl_ = nullptr;
    int designDpi_ = 96;
    int screenDpi_ = 96;
    TPoint designPosition_ { 0, 0 };
    TPoint designSize_ { 0, 0 };
    int designFontHeight_ = 13;
    // The paint's device context while OnPaint runs.
    QPainter* paintContext_ = nullptr;
};
