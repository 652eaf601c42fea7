#pragma once

// TControlSite: the window that a form's controls and menus stand on, as they
// see it. The form owns one and sets it up; the controls and menus made on it
// ask it for their parents, font, colour and scale, tell it when they are made
// and when they go, and mark their areas for repainting through it. It reaches
// only the client area below it, so the controls never call the form: the form
// reads from the site what stands on it.

#include "platform/graphics.h"

#include <functional>
#include <vector>

class QFont;
class QObject;
class QWidget;
class TClientArea;
class TComponent;
class TControl;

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

    // Marks a rectangle of the client area, after scrolling, for repainting.
    void InvalidateArea(const TRect& area);
    // Runs `check` once the current event is done, before what was drawn on
    // the client area outside a paint is shown, unless `context` is gone.
    void BeforeDrawingsShown(const QObject& context, std::function<void()> check);
    // Whether a drawing made outside a paint covers part of `area`, a
    // rectangle of the client area after scrolling, until it is repainted.
    bool DrawnOver(const TRect& area) const;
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
