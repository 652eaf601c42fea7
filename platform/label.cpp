#include "platform/label.h"

#include "platform/graphics.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <utility>

namespace {

// The caption as one line, as QPainter::drawText shows a single line: breaks
// become spaces, and a length-variant separator ends the text.
QString OneLine(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n')
            text[i] = u' ';
        else if (c == QChar(0x9c))
            return text.left(i);
    }
    return text;
}

} // namespace

TLabel::TLabel(TComponent* owner)
    : TControl(owner)
{
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const std::string& caption)
{
    if (caption == caption_)
        return;
    if (!std::exchange(changing_, true)) {
        shownCaption_ = caption_;
        shownRect_ = QtRect(ClientRect());
        Site().BeforeDrawingsShown(context_, [this] { RepaintChanges(); });
    }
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
    TRect bounds = BoundsRect();
    // An empty label keeps the width of one space, so it can still be found.
    bounds.Width = WidthOf(Site().Font(), caption_.empty() ? std::string(" ") : caption_);
    bounds.Height = height_;
    SetBounds(bounds);
}

int TLabel::WidthOf(const QFont& font, const std::string& text)
{
    if (widths_.empty() || !(font == measuredFont_)) {
        widths_.clear();
        measuredFont_ = font;
        height_ = QFontMetrics(font).height();
    } else if (const auto known = widths_.find(text); known != widths_.end()) {
        return known->second;
    }
    // Whatever texts a program gives its labels, the cache stays small.
    constexpr std::size_t KeptWidths = 32;
    if (widths_.size() >= KeptWidths)
        widths_.clear();
    const int width = QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
    widths_.emplace(text, width);
    return width;
}

void TLabel::RepaintChanges()
{
    changing_ = false;
    const QRect now = QtRect(ClientRect());
    const bool unchanged
        = caption_ == shownCaption_ && now == shownRect_ && !Site().DrawnOver(ClientRect());
    AddChanged(now);
    const QRect row = std::exchange(changedRow_, QRect());
    const QRegion area = std::exchange(changedArea_, QRegion());
    if (!area.isEmpty()) {
        for (const QRect& rect : unchanged ? area - now : area)
            Site().InvalidateArea(TRect { rect.x(), rect.y(), rect.width(), rect.height() });
        return;
    }
    // One row of rectangles that all start where the label does: what is left
    // of the widest once the label's own is left out is the strip past it.
    const QRect strip = unchanged
        ? QRect(now.right() + 1, row.top(), row.right() - now.right(), row.height())
        : row;
    if (!strip.isEmpty())
        Site().InvalidateArea(TRect { strip.x(), strip.y(), strip.width(), strip.height() });
}

void TLabel::AddChanged(const QRect& rect)
{
    if (rect.isEmpty())
        return;
    if (changedArea_.isEmpty()
        && (changedRow_.isEmpty()
            || (rect.topLeft() == changedRow_.topLeft()
                && rect.height() == changedRow_.height()))) {
        changedRow_ |= rect;
        return;
    }
    if (!changedRow_.isEmpty())
        changedArea_ += std::exchange(changedRow_, QRect());
    changedArea_ += rect;
}

void TLabel::BoundsChanged(const TRect& before)
{
    const TRect after = ClientRect();
    if (changing_) {
        AddChanged(QtRect(Site().InClientArea(before)));
        AddChanged(QtRect(after));
    } else {
        Site().InvalidateArea(Site().InClientArea(before));
        Site().InvalidateArea(after);
    }
    if (BoundsRect() != before)
        accessibility_.BoundsChanged();
}

void TLabel::Paint(const TClientPaint& paint) const
{
    const QRect rect = QtRect(BoundsRect());
    // Opaque: the label hides whatever was drawn beneath it.
    QPainter& painter = paint.Painter;
    painter.fillRect(rect, paint.Background);
    if (caption_.empty())
        return;
    const QFont& font = paint.Font;
    if (!laidOut_ || layoutText_ != caption_ || !(layoutFont_ == font)
        || layoutSize_ != rect.size()) {
        const QString text = OneLine(QString::fromStdString(caption_));
        layout_ = QStaticText(text);
        layout_.setTextFormat(Qt::PlainText);
        layout_.prepare(QTransform(), font);
        inkOverflows_ = InkOverflows(text, font, rect.size());
        layoutFont_ = font;
        layoutText_ = caption_;
        layoutSize_ = rect.size();
        laidOut_ = true;
    }
    if (!inkOverflows_) {
        painter.drawStaticText(rect.topLeft(), layout_);
        return;
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawStaticText(rect.topLeft(), layout_);
    painter.restore();
}

bool TLabel::InkOverflows(const QString& text, const QFont& font, QSize size) const
{
    if (!(overflowsFont_ == font) || overflows_.size() >= 32) {
        overflows_.clear();
        overflowsFont_ = font;
    }
    if (const auto known = overflows_.find(caption_); known != overflows_.end())
        return known->second;
    // Glyphs may reach past their advance or the line's height, and the font's
    // bounds say so generously: the glyphs as drawn tell whether any of their
    // ink would show outside the label.
    const QFontMetrics metrics(font);
    const QRect inside(QPoint(), size);
    const QRect bounds = metrics.boundingRect(text).translated(0, metrics.ascent());
    bool overflows = false;
    if (!inside.contains(bounds)) {
        const QRect canvas = (bounds | inside).adjusted(-2, -2, 2, 2);
        QImage image(canvas.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawStaticText(-canvas.topLeft(), layout_);
        }
        const QRgb white = QColor(Qt::white).rgb();
        for (int y = 0; y < image.height() && !overflows; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width() && !overflows; ++x)
                overflows = row[x] != white && !inside.contains(canvas.topLeft() + QPoint(x, y));
        }
    }
    overflows_.emplace(caption_, overflows);
    return overflows;
}

void TLabel::SetFocusControl(const TControl& control)
{
    accessibility_.SetDescribedWidget(control.Widget());
}
