// SPDX-License-Identifier: MIT
#include "platform/control.h"

#include "platform/client_area.h"
#include "platform/component.h"
#include "platform/graphics.h"
#include "platform/platform_error.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

// Ties controls to the window they stand on: a control finds its owner's site when constructed,
// registers there, and unregisters when destroyed. Bounds are stored before scrolling; ClientRect
// subtracts the scroll offset, and Place gives the result to the control's widget, if it has one.
// Changed bounds reach Place through the virtual BoundsChanged, so a control without a widget can
// repaint there instead.
TControlSite::TControlSite(QWidget& top, TClientArea& clientArea)
    : top_(top)
    , clientArea_(clientArea)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenDpi_ = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
}

TControlSite& TControlSite::Of(const TComponent* owner, const char* kind)
{
    TControlSite* site = owner ? owner->ChildSite() : nullptr;
    if (!site)
        throw EPlatformError("A " + std::string(kind) + " must be owned by a form");
    return *site;
}

QWidget* TControlSite::ClientWidget() const { return clientArea_.viewport(); }

const QFont& TControlSite::Font() const { return top_.font(); }

int TControlSite::Scaled(int designPixels) const
{
    // Rounded to nearest, as the desktop scales a design to a denser screen.
    const long long scaled = static_cast<long long>(designPixels) * screenDpi_;
    // Half the divisor is added away from zero before the truncating division. For a 96 dpi design
    // on a 120 dpi screen, 10 gives (1200 + 48) / 96 = 13, and -10 gives -13.
    return static_cast<int>(
        (scaled + (scaled >= 0 ? designDpi_ / 2 : -designDpi_ / 2)) / designDpi_);
}

// At least 1, because Scaled divides by it.
void TControlSite::SetDesignDensity(int dpi) { designDpi_ = std::max(1, dpi); }

TRect TControlSite::InClientArea(const TRect& bounds) const
{
    const QPoint offset = clientArea_.ScrollOffset();
    return { bounds.Left - offset.x(), bounds.Top - offset.y(), bounds.Width, bounds.Height };
}

void TControlSite::ControlMade(TControl& control) { controls_.push_back(&control); }

void TControlSite::ControlGone(const TControl& control)
{
    std::erase(controls_, &control);
    // FocusedControl would otherwise keep returning a destroyed control.
    if (focused_ == &control)
        focused_ = nullptr;
}

void MakeOpaque(QWidget& widget)
{
    widget.setBackgroundRole(QPalette::Button);
    widget.setAutoFillBackground(true);
}

TControl::TControl(TComponent* owner)
    : TComponent(owner)
    , site_(TControlSite::Of(owner, "control"))
{
    site_.ControlMade(*this);
}

TControl::~TControl() { site_.ControlGone(*this); }

void TControl::SetBounds(const TRect& bounds)
{
    if (bounds == bounds_)
        return;
    const TRect before = bounds_;
    // Stored before the call: BoundsChanged reads the new bounds through ClientRect and gets the
    // old ones only as its argument.
    bounds_ = bounds;
    BoundsChanged(before);
}

void TControl::BoundsChanged(const TRect&) { Place(); }

TRect TControl::ClientRect() const { return site_.InClientArea(bounds_); }

void TControl::Place()
{
    if (QWidget* widget = Widget()) {
        widget->setGeometry(QtRect(ClientRect()));
    }
}

void TControl::SetDesignBounds(const TRect& design)
{
    SetBounds({ site_.Scaled(design.Left), site_.Scaled(design.Top), site_.Scaled(design.Width),
        site_.Scaled(design.Height) });
}
