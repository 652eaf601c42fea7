// SPDX-License-Identifier: MIT
#include "platform/client_area.h"

#include "platform/event.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <utility>

TClientArea::TClientArea(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The first control in the tab order takes the focus, never the area itself.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    // Every pixel of a paint is painted here, straight into the backing store;
    // Qt clears nothing first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TClientArea::InvalidateRegion(const QRegion& area)
{
    const QRegion clipped = area & QRect(QPoint(), size_);
    if (clipped.isEmpty())
        return;
    if (clipped.rectCount() == 1 && clipped.boundingRect() == QRect(QPoint(), size_)) {
        // All of it: whatever was painted since no longer matters.
        invalid_ = clipped;
        paintedSince_.clear();
    } else {
        invalid_ = Invalid() + clipped;
    }
    viewport()->update(clipped);
}

void TClientArea::InvalidateAll() { InvalidateRegion(viewport()->rect()); }

void TClientArea::SetContentExtent(QSize extent)
{
    extent_ = extent;
    UpdateScrollBars();
}

QPoint TClientArea::ScrollOffset() const
{
    return { horizontalScrollBar()->value(), verticalScrollBar()->value() };
}

void TClientArea::ScrollIntoView(const QRect& bounds)
{
    const QRect shown(ScrollOffset(), viewport()->size());
    if (shown.contains(bounds))
        return;
    // One direction at a time, with the ends exclusive; the bar keeps the
    // value within its range.
    const auto along = [](QScrollBar& bar, int start, int length, int shownStart, int shownLength) {
        if (length > shownLength)
            bar.setValue(start + length / 2 - shownLength / 2);
        else if (start + length > shownStart + shownLength)
            bar.setValue(start + length - shownLength);
        else if (start < shownStart)
            bar.setValue(start);
    };
    along(*horizontalScrollBar(), bounds.left(), bounds.width(), shown.left(), shown.width());
    along(*verticalScrollBar(), bounds.top(), bounds.height(), shown.top(), shown.height());
}

const QImage* TClientArea::StoreImage() const
{
    QBackingStore* store = window()->backingStore();
    const auto* image = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    return image && !image->isNull() ? image : nullptr;
}

QImage TClientArea::Shown() const
{
    const QWidget* top = window();
    const QImage* image = StoreImage();
    if (!image)
        return {};
    const qreal ratio = image->devicePixelRatio();
    const QRect place(viewport()->mapTo(top, QPoint()) * ratio, viewport()->size() * ratio);
    const QRect shown = place & image->rect();
    if (shown.isEmpty())
        return {};
    if (image->depth() != 32)
        return image->copy(shown);
    const uchar* first = image->constBits()
        + static_cast<qsizetype>(shown.y()) * image->bytesPerLine()
        + static_cast<qsizetype>(shown.x()) * 4;
    return QImage(first, shown.width(), shown.height(), image->bytesPerLine(), image->format());
}

void TClientArea::OpenImmediateDrawing()
{
    immediateOpen_ = true;
    // The controls' own windows are the viewport's children. They seldom
    // move: the area is made again only when one has.
    childPlaces_.clear();
    for (const QObject* object : viewport()->children()) {
        if (!object->isWidgetType())
            continue;
        const auto* child = static_cast<const QWidget*>(object);
        if (!child->isWindow() && child->isVisible())
            childPlaces_.push_back(child->geometry());
    }
    if (drawableSize_ != size_ || drawablePlaces_ != childPlaces_) {
        QRegion area(QRect(QPoint(), size_));
        for (const QRect& place : childPlaces_)
            area -= place;
        drawable_ = area;
        drawableSize_ = size_;
        drawablePlaces_ = childPlaces_;
    }
    immediateArea_ = drawable_;
    immediateDrawn_ = QRect();
    AtEndOfEvent();
}

void TClientArea::BeforeDrawingsShown(const QObject& context, std::function<void()> check)
{
    checks_.push_back({ &context, std::move(check) });
    AtEndOfEvent();
}

void TClientArea::AtEndOfEvent()
{
    if (std::exchange(endOfEventDue_, true))
        return;
    // Outside a handler the end of the event comes later, when the area may be gone.
    AfterCurrentEvent([area = QPointer<TClientArea>(this)] {
        if (area)
            area->EndOfEvent();
    });
}

void TClientArea::EndOfEvent()
{
    endOfEventDue_ = false;
    // A check may destroy the contexts of those after it.
    while (!checks_.empty()) {
        const TCheck check = std::move(checks_.front());
        checks_.erase(checks_.begin());
        if (check.Context)
            check.Perform();
    }
    EndImmediateDrawing();
}

const QRegion& TClientArea::Invalid()
{
    for (const QRegion& painted : paintedSince_)
        invalid_ -= painted;
    paintedSince_.clear();
    return invalid_;
}

bool TClientArea::DrawnOver(const QRect& area) const
{
    if (drawnOver_.intersects(area))
        return true;
    return immediateOpen_ && !immediate_.empty()
        && immediateArea_.intersects(immediateDrawn_ & area);
}

void TClientArea::DrawPolygon(const QPolygon& points, const QPen& pen, const QBrush& brush)
{
    if (!immediateOpen_)
        OpenImmediateDrawing();
    if (size_.isEmpty())
        return; // a client area of no pixels: nothing to draw on
    immediate_.push_back({ points, pen, brush });
    // The outline reaches half the pen's width past the points.
    const int reach = std::max(1, pen.width());
    immediateDrawn_ |= points.boundingRect().adjusted(-reach, -reach, reach, reach);
}

void TClientArea::EndImmediateDrawing()
{
    if (!std::exchange(immediateOpen_, false))
        return;
    // Whatever is due for repainting at the end of the event is repainted
    // whole, whether it was invalidated before the drawing or after it.
    const QRegion replay
        = (std::exchange(immediateArea_, QRegion()) & std::exchange(immediateDrawn_, QRect()))
        - Invalid();
    // Paints that are due go first: Qt's repaint paints everything that is
    // due at once, and what the drawing lands on must be there before it.
    PaintPending();
    if (!replay.isEmpty() && !immediate_.empty()) {
        // A paint may start on pixels that are not the last frame's: Wayland's
        // backing store clears what it repaints. What it holds outside a paint
        // is the last frame on every platform, so the part being replayed is
        // taken from there first and put back beneath the drawings.
        replayBaseArea_ = replay.boundingRect();
        replayBase_ = HeldPixels(replayBaseArea_);
        replayArea_ = replay;
        viewport()->repaint(replay);
        replayArea_ = QRegion();
        replayBase_ = QImage();
        drawnOver_ += replay;
    }
    immediate_.clear();
}

QImage TClientArea::HeldPixels(const QRect& area) const
{
    static const bool clearedByPaint = QGuiApplication::platformName().startsWith(u"wayland");
    if (!clearedByPaint)
        return {};
    const QWidget* top = window();
    const QImage* image = StoreImage();
    if (!image)
        return {};
    const qreal ratio = image->devicePixelRatio();
    const QRectF place(
        QPointF(viewport()->mapTo(top, area.topLeft())) * ratio, QSizeF(area.size()) * ratio);
    return image->copy(place.toAlignedRect());
}

void TClientArea::PaintPending()
{
    QWidget* top = window();
    if (!top->isVisible())
        return;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(top, &request);
}

bool TClientArea::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        Paint(static_cast<QPaintEvent*>(event)->region());
        return true;
    case QEvent::Resize:
        ViewportResized();
        return true;
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void TClientArea::Paint(const QRegion& region)
{
    // Only the drawings made outside a paint go onto what the window showed
    // before. Everything else Qt asks for is repainted whole: invalidated
    // areas, and those that Qt no longer holds (newly shown strips, a window
    // shown again, a change of style).
    const QRegion replay = replayArea_.isEmpty() ? QRegion() : (replayArea_ & region) - Invalid();
    const QRegion repaint = replay.isEmpty() ? region : region - replay;
    // What Qt paints is no longer invalid; the subtraction waits until the
    // invalid area is next needed.
    // An area invalidated whole is painted whole, less what the controls'
    // windows hide, which is never painted here while they cover it.
    if (paintedSince_.empty() && invalid_.rectCount() == 1
        && region.boundingRect().contains(invalid_.boundingRect()))
        invalid_ = QRegion();
    else if (!invalid_.isEmpty())
        paintedSince_.push_back(region);
    if (paintedSince_.size() > 8)
        Invalid();
    if (!drawnOver_.isEmpty())
        drawnOver_ -= repaint;
    QPainter painter(viewport());
    // Qt clips the painter to the region itself; only a paint that keeps
    // part of it for the drawings needs a clip of its own.
    const bool split = !replay.isEmpty() && !repaint.isEmpty();
    if (split)
        painter.setClipRegion(repaint);
    if (!repaint.isEmpty())
        PaintArea(painter, repaint, ScrollOffset());
    if (!replay.isEmpty()) {
        if (split)
            painter.setClipRegion(replay);
        if (!replayBase_.isNull()) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(replayBaseArea_.topLeft(), replayBase_);
        }
        for (const TDrawing& drawing : immediate_)
            PaintPolygon(painter, drawing.Points, drawing.Pen, drawing.Brush);
    }
}

void TClientArea::ViewportResized()
{
    const QSize size = viewport()->size();
    if (size == size_)
        return;
    const QRect before(QPoint(), size_);
    size_ = size;
    // A drawing of this event was made for the old size; it is not shown.
    immediate_.clear();
    immediateDrawn_ = QRect();
    // Only the new strips need painting, as far as the window goes.
    const QRect after(QPoint(), size);
    invalid_ = (Invalid() & after) + (QRegion(after) - before);
    drawnOver_ &= after;
    viewport()->update(invalid_);
    Resized();
}

bool TClientArea::event(QEvent* event)
{
    // The area's own resizes end here; resizeEvent sees only the viewport's.
    const bool handled = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::Resize)
        UpdateScrollBars();
    return handled;
}

void TClientArea::UpdateScrollBars()
{
    // Decide from the largest viewport the area can have: a bar that is needed
    // only because the other one takes room goes again when that one goes.
    const QSize area = size();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    bool horizontal = area.width() < extent_.width();
    bool vertical = area.height() < extent_.height();
    if (horizontal && !vertical)
        vertical = area.height() - barHeight < extent_.height();
    if (vertical && !horizontal)
        horizontal = area.width() - barWidth < extent_.width();

    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const QSize shown(
        area.width() - (vertical ? barWidth : 0), area.height() - (horizontal ? barHeight : 0));
    horizontalScrollBar()->setRange(
        0, horizontal ? std::max(0, extent_.width() - shown.width()) : 0);
    horizontalScrollBar()->setPageStep(std::max(1, shown.width()));
    verticalScrollBar()->setRange(0, vertical ? std::max(0, extent_.height() - shown.height()) : 0);
    verticalScrollBar()->setPageStep(std::max(1, shown.height()));
}

void TClientArea::scrollContentsBy(int, int)
{
    Scrolled();
    InvalidateRegion(QRect(QPoint(), size_));
}
