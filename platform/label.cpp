#include "label.h"

#include "property_table.h"
#include "qt_graphics.h"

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
    const QFontMetrics metrics(Site().Font());
    // An empty label keeps the width of one space, so it can still be found.
    const QString text = caption_.empty() ? QStringLiteral(" ") : QString::fromStdString(caption_);
    TRect bounds = BoundsRect();
    bounds.Width = metrics.horizontalAdvance(text);
    bounds.Height = metrics.height();
    SetBounds(bounds);
}

void TLabel::BoundsChanged(const TRect& before)
{
    Site().InvalidateArea(Site().InClientArea(before));
    Site().InvalidateArea(ClientRect());
    if (BoundsRect() != before)
        accessibility_.BoundsChanged();
}

void TLabel::Paint(const TClientPaint& paint) const
{
    const QRect rect = QtRect(BoundsRect());
    // Opaque: the label hides whatever was drawn beneath it.
    paint.Painter.fillRect(rect, paint.Background);
    paint.Painter.setFont(paint.Font);
    paint.Painter.setPen(paint.Text);
    paint.Painter.drawText(
        rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(caption_));
}

const TPropertyTable<TLabel>& TLabel::Properties()
{
    static const auto table = TPropertyTable<TLabel>("TLabel", TControl::Properties())
                                  .String("Caption", &TLabel::SetCaption)
                                  .Reference("FocusControl", &TLabel::SetFocusControl);
    return table;
}

void TLabel::SetFocusControl(TReadable& component)
{
    auto* control = dynamic_cast<TControl*>(&component);
    if (!control || !control->Widget())
        throw EPropertyValueError("'" + component.Name() + "' cannot take the focus");
    accessibility_.SetDescribedWidget(control->Widget());
}
