#include "platform/control.h"

#include "platform/graphics.h"

#include <QWidget>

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
