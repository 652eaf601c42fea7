/*
 * Keeps a control's bounds in screen pixels and moves its window, when it has one, to match them.
 * A design length set through a property is scaled by the site, stored by SetBounds and handed
 * through BoundsChanged to Place, which takes off the scrolling. The site has to outlive the
 * control, whose constructor and destructor both report to it.
 */
#include "control.h"

#include "platform_error.h"
#include "property_table.h"
#include "qt_graphics.h"

#include <QWidget>

namespace {

TControlSite& SiteOf(TComponent* owner)
{
    TControlSite* site = owner ? owner->ChildSite() : nullptr;
    if (!site)
        throw EPlatformError("A control must be owned by a form");
    return *site;
}

} // namespace

void MakeOpaque(QWidget& widget)
{
    widget.setBackgroundRole(QPalette::Button);
    widget.setAutoFillBackground(true);
}

TControl::TControl(TComponent* owner)
    : TComponent(owner)
    , site_(SiteOf(owner))
{
    // The derived class is not built yet, so a virtual call on the control from here reaches
    // TControl's own version.
    site_.ControlMade(*this);
}

TControl::~TControl() { site_.ComponentGone(*this); }

void TControl::SetBounds(const TRect& bounds)
{
    // Equal bounds stop here, so BoundsChanged runs for real changes only.
    if (bounds == bounds_)
        return;
    const TRect before = bounds_;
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

void TControl::SetDesignBound(TSide side, int designPixels)
{
    TRect bounds = bounds_;
    bounds.*side = site_.Scaled(designPixels);
    SetBounds(bounds);
}

const TPropertyTable<TControl>& TControl::Properties()
{
    using T = TControl;
    static const auto table
        = TPropertyTable<T>("TControl")
              .Integer("Left", [](T& c, int v) { c.SetDesignBound(&TRect::Left, v); })
              .Integer("Top", [](T& c, int v) { c.SetDesignBound(&TRect::Top, v); })
              .Integer("Width", [](T& c, int v) { c.SetDesignBound(&TRect::Width, v); })
              .Integer("Height", [](T& c, int v) { c.SetDesignBound(&TRect::Height, v); });
    return table;
}
