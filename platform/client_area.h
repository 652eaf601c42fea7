// SPDX-License-Identifier: MIT
#pragma once

// The client area of a form, its Qt side: it paints straight into the
// window's backing store, which keeps what was shown until it is painted again.
// It knows the part that is invalid, and has scroll bars that appear when the
// controls do not fit. Private to the layer. It calls nothing above it: what
// its form does on its paints, resizes and scrolls are its virtual hooks, which
// the form's own client area overrides.

#include "platform/graphics.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QImage>
#include <QPen>
#include <QPointer>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <functional>
#include <vector>

class TClientArea : public QAbstractScrollArea {
public:
    explicit TClientArea(QWidget* parent);

    // Marks `area`, in the client area's pixels after scrolling, for repainting.
    void InvalidateRegion(const QRegion& area);
    void InvalidateAll();
    // The extent of the controls; smaller client areas scroll.
    void SetContentExtent(QSize extent);
    QPoint ScrollOffset() const;
    // Scrolls just far enough to show `bounds` (in the client area's
    // coordinates before scrolling) whole, as automatic scroll bars bring a
    // newly focused control into view; centred on it when it is larger than
    // the client area. Nothing when it shows already.
    void ScrollIntoView(const QRect& bounds);
    // The pixels the window shows of the client area, as last flushed, without
    // a copy: valid until the next event is handled. Clipped to the window when
    // the client area reaches past it; null where the backing store is not an
    // image.
    QImage Shown() const;

    // Draws a polygon outside a paint. The drawing is kept and shown once the
    // current event is done: over what the window shows, leaving out the child
    // controls and whatever is due for repainting.
    void DrawPolygon(const QPolygon& points, const QPen& pen, const QBrush& brush);
    // Runs `check` once the current event is done, before the drawings made
    // outside a paint in it are shown: what it marks for repainting is painted
    // whole, and no such drawing lands on it. A check whose `context` has been
    // destroyed by then does not run.
    void BeforeDrawingsShown(const QObject& context, std::function<void()> check);
    // Whether a drawing made outside a paint covers part of `area`, in the
    // client area's pixels after scrolling: shown there and not repainted since,
    // or due to be shown at the end of this event.
    bool DrawnOver(const QRect& area) const;

    // The window may be made as small as the user likes; the bars then scroll.
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    // Repaints `area` of the client area whole, with the painter clipped to
    // it: the window colour, the form's own drawing, the labels. The point is
    // how far the controls have scrolled.
    virtual void PaintArea(QPainter& /*painter*/, const QRegion& /*area*/, QPoint /*scrollOffset*/)
    {
    }
    // The client area has a new size.
    virtual void Resized() { }
    // The client area has scrolled: the controls' windows move with it.
    virtual void Scrolled() { }

    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct TDrawing {
        QPolygon Points;
        QPen Pen;
        QBrush Brush;
    };

    // Starts the drawings of this event outside a paint.
    void OpenImmediateDrawing();
    void Paint(const QRegion& region);
    void ViewportResized();
    void UpdateScrollBars();
    void AtEndOfEvent();
    void EndOfEvent();
    void EndImmediateDrawing();
    void PaintPending();
    // The backing store's image of the top-level window, where it is one.
    const QImage* StoreImage() const;
    // A copy of the pixels the backing store holds for `area` of the client
    // area; null where the store is not an image, or where it keeps what it
    // showed through a paint, as every store but Wayland's does.
    QImage HeldPixels(const QRect& area) const;

    QSize size_;
    // The part due for repainting: invalid_ less the areas painted since.
    const QRegion& Invalid();
    QRegion invalid_;
    std::vector<QRegion> paintedSince_;
    QSize extent_;
    // The drawings made outside a paint in this event, where they can land (the
    // client area less the child windows) and where they did, at most.
    bool endOfEventDue_ = false;
    struct TCheck {
        QPointer<const QObject> Context;
        std::function<void()> Perform;
    };
    std::vector<TCheck> checks_;
    bool immediateOpen_ = false;
    std::vector<TDrawing> immediate_;
    QRegion immediateArea_;
    // The client area less the child windows, for the size and the places of
    // the children it was made for; the places found now.
    QRegion drawable_;
    QSize drawableSize_;
    std::vector<QRect> drawablePlaces_;
    std::vector<QRect> childPlaces_;
    QRect immediateDrawn_;
    // While those drawings are being shown: the part of a paint that gets only
    // them, over the pixels the window showed there before the paint.
    QRegion replayArea_;
    QImage replayBase_;
    QRect replayBaseArea_;
    // Where drawings made outside a paint show, until repainted.
    QRegion drawnOver_;
};
