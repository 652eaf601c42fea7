#include "label.h"

#include "form.h"
#include "form_description.h"
#include "form_reader.h"
#include "qt_colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <utility>

TLabel::TLabel(TComponent* owner)
    : TControl(owner)
{
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const std::string& caption)
{
    if (caption == caption_)
        return;
    const std::string previous = std::exchange(caption_, caption);
    const TRect before = BoundsRect();
    FitToText();
    if (BoundsRect() == before)
        BoundsChanged(before); // same size, new text: it still needs painting
    accessibility_.CaptionChanged(previous);
}

void TLabel::FontChanged() { FitToText(); }

void TLabel::FitToText()
{
    const QFontMetrics metrics(Form().Font());
    // An empty label keeps the width of one space, so it can still be found.
    const QString text = caption_.empty() ? QStringLiteral(" ") : QString::fromStdString(caption_);
    TRect bounds = BoundsRect();
    bounds.Width = metrics.horizontalAdvance(text);
    bounds.Height = metrics.height();
    SetBounds(bounds);
}

void TLabel::BoundsChanged(const TRect& before)
{
    const TPoint offset = Form().ScrollOffset();
    const TRect& after = BoundsRect();
    Form().InvalidateArea(
        before.Left - offset.X, before.Top - offset.Y, before.Width, before.Height);
    Form().InvalidateArea(after.Left - offset.X, after.Top - offset.Y, after.Width, after.Height);
    if (after != before)
        accessibility_.BoundsChanged();
}

void TLabel::Paint(QPainter& painter, TPoint scrollOffset) const
{
    const TRect& r = BoundsRect();
    const QRect rect(r.Left - scrollOffset.X, r.Top - scrollOffset.Y, r.Width, r.Height);
    // Opaque: the label hides whatever was drawn beneath it.
    painter.fillRect(rect, QtColor(Form().Color()));
    painter.setFont(Form().Font());
    painter.setPen(QtColor(clWindowText));
    painter.drawText(
        rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(caption_));
}

void TLabel::ReadProperty(const TDescribedProperty& property, TFormReader& reader)
{
    if (property.Name == "Caption")
        SetCaption(reader.String(property));
    else if (property.Name == "FocusControl")
        reader.Reference(property, [this, &reader, property](TComponent& component) {
            auto* control = dynamic_cast<TControl*>(&component);
            if (!control || !control->Widget())
                reader.Fail(property.Line, "'" + component.Name() + "' cannot take the focus");
            accessibility_.SetDescribedWidget(control->Widget());
        });
    else
        TControl::ReadProperty(property, reader);
}
