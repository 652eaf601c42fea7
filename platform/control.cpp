#include "control.h"

#include "form.h"
#include "form_description.h"
#include "form_reader.h"
#include "platform_error.h"

#include <QWidget>

namespace {

TForm& FormOf(TComponent* owner)
{
    auto* form = dynamic_cast<TForm*>(owner);
    if (!form)
        throw EPlatformError("A control must be owned by a form");
    return *form;
}

} // namespace

void MakeOpaque(QWidget& widget)
{
    widget.setBackgroundRole(QPalette::Button);
    widget.setAutoFillBackground(true);
}

TControl::TControl(TComponent* owner)
    : TComponent(owner)
    , form_(FormOf(owner))
{
}

void TControl::SetBounds(const TRect& bounds)
{
    if (bounds == bounds_)
        return;
    const TRect before = bounds_;
    bounds_ = bounds;
    BoundsChanged(before);
}

void TControl::BoundsChanged(const TRect&) { Place(); }

TRect TControl::ClientRect() const { return form_.InClientArea(bounds_); }

void TControl::Place()
{
    if (QWidget* widget = Widget()) {
        const TRect r = ClientRect();
        widget->setGeometry(r.Left, r.Top, r.Width, r.Height);
    }
}

void TControl::ReadProperty(const TDescribedProperty& property, TFormReader& reader)
{
    const std::string& name = property.Name;
    TRect bounds = bounds_;
    if (name == "Left")
        bounds.Left = form_.Scaled(reader.Integer(property));
    else if (name == "Top")
        bounds.Top = form_.Scaled(reader.Integer(property));
    else if (name == "Width")
        bounds.Width = form_.Scaled(reader.Integer(property));
    else if (name == "Height")
        bounds.Height = form_.Scaled(reader.Integer(property));
    else if (name == "TabOrder" && Widget())
        tabOrder_ = reader.Integer(property);
    else
        return TComponent::ReadProperty(property, reader);
    SetBounds(bounds);
}
