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
#include "client_area_owner.h"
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
class QMenuBar;
class QWidget;
class QFont;
class TControl;
class TPublishedTable;
class TFormWindow;

class TForm : public TComponent,
              private TDeviceContextSource,
              private TControlSite,
              private TClientAreaOwner {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    TCanvas& Canvas() { return canvas_; }
    int ClientWidth() const;
    int ClientHeight() const;
    TColor Color() const override { return clBtnFace; }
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
    QWidget* ClientWidget() const override;
    const QFont& Font() const override;
    const std::vector<TControl*>& Controls() const { return controls_; }
    // Marks a rectangle of the client area for repainting.
    void InvalidateArea(const TRect& area) override;

protected:
    // Builds the window from the description compiled into the program under
    // `resourceName`, binding fields and handlers through `published`. Throws
    // EFormDescriptionError naming whatever does not fit.
    void ReadDescription(std::string_view resourceName, const TPublishedTable& published);
    void ReadDescriptionText(std::string_view text, const TPublishedTable& published);

private:
    TDeviceContext& DeviceContext() override;
    // What the controls stand on, beyond what tests see.
    TControlSite* ChildSite() override { return this; }
    QWidget* TopWidget() const override;
    int Scaled(int designPixels) const override;
    TRect InClientArea(const TRect& bounds) const override;
    void ControlMade(TControl& control) override;
    void MenuMade(const TComponent& menu, QMenuBar& bar) override;
    void ComponentGone(const TComponent& component) override;
    void LayOutControls();
    // What the client area asks of its form.
    void PaintClientArea(QPainter& painter, const QRegion& area, QPoint scrollOffset) override;
    void ClientAreaResized() override;
    void ClientAreaScrolled() override;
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
    // The main menus made on the window, each with its bar.
    struct TMenu {
        const TComponent* Component;
        QMenuBar* Bar;
    };
    std::vector<TMenu> menus_;
    TControl* activeControl_ = nullptr;
    int designDpi_ = 96;
    int screenDpi_ = 96;
    // The outer frame's place and size in the design.
    TRect designFrame_;
    int designFontHeight_ = 13;
    // The paint's device context while OnPaint runs.
    TDeviceContext* paintContext_ = nullptr;
};
