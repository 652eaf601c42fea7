#include "form_window.h"

#include "control.h"
#include "form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWindow>
#include <utility>
#include <xcb/xcb.h>

TClientArea::TClientArea(TForm& form, QWidget* parent)
    : QAbstractScrollArea(parent)
    , form_(form)
{
    setFrameShape(QFrame::NoFrame);
    // The first control in the tab order takes the focus, never the area itself.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    // Every pixel of the viewport comes from the surface.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TClientArea::Invalidate(const QRegion& area)
{
    const QRegion clipped = area & QRect(QPoint(), surface_.size());
    if (clipped.isEmpty())
        return;
    invalid_ += clipped;
    viewport()->update(clipped);
}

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

QPainter& TClientArea::ImmediatePainter()
{
    if (immediate_.isActive() || surface_.isNull())
        return immediate_;
    immediate_.begin(&surface_);
    QRegion clip(surface_.rect());
    for (const TControl* control : form_.Controls()) {
        if (const QWidget* widget = control->Widget(); widget && widget->isVisible())
            clip -= widget->geometry();
    }
    immediate_.setClipRegion(clip);
    immediateArea_ = clip;
    immediateDrawn_ = QRect();
    AfterCurrentEvent([this] { EndImmediateDrawing(); });
    return immediate_;
}

void TClientArea::ImmediateDrawn(const QRect& bounds)
{
    if (immediate_.isActive())
        immediateDrawn_ |= bounds;
}

void TClientArea::EndImmediateDrawing()
{
    if (!immediate_.isActive())
        return;
    immediate_.end();
    // Shown at once, and only where the drawings landed: the child windows were
    // clipped out and look as they did. The paint this asks for repaints
    // nothing that is valid.
    viewport()->repaint(
        std::exchange(immediateArea_, QRegion()) & std::exchange(immediateDrawn_, QRect()));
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

void TClientArea::Paint(const QRegion& shown)
{
    const QRegion repaint = invalid_ & shown;
    if (!repaint.isEmpty()) {
        invalid_ -= repaint;
        QPainter painter(&surface_);
        form_.RepaintSurface(painter, repaint);
    }
    QPainter screen(viewport());
    screen.drawImage(QPoint(), surface_);
}

void TClientArea::ViewportResized()
{
    const QSize size = viewport()->size();
    if (size == surface_.size())
        return;
    const QRect before(QPoint(), surface_.size());
    QImage resized(size, QImage::Format_RGB32);
    if (!resized.isNull()) {
        resized.fill(Qt::black);
        if (!surface_.isNull()) {
            QPainter copy(&resized);
            copy.drawImage(QPoint(), surface_);
        }
    }
    if (immediate_.isActive())
        immediate_.end();
    surface_ = std::move(resized);
    // What the old size already showed stays; only the new strips need painting.
    const QRect after(QPoint(), size);
    invalid_ = (invalid_ & after) + (QRegion(after) - before);
    viewport()->update(invalid_);
    Dispatch(form_.OnResize, &form_);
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
    form_.LayOutControls();
    Invalidate(QRect(QPoint(), surface_.size()));
}

TFormWindow::TFormWindow(TForm& owner)
    : form(owner)
    , client(new TClientArea(owner, this))
{
    setCentralWidget(client);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TFormWindow::~TFormWindow() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool TFormWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY)
        return false;
    // Qt forgets the id of a window it destroys itself before the news comes.
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == internalWinId())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
}

namespace {

// The part of the window that the desktop uncovered, in the window's pixels;
// empty when it does not say. Qt 6 keeps the region for its widgets and marks
// the accessor deprecated; the platform still fills it in.
QRegion ExposedRegion(const QExposeEvent& event)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return event.region();
    QT_WARNING_POP
}

} // namespace

bool TFormWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        const QRegion exposed = ExposedRegion(*static_cast<QExposeEvent*>(event));
        if (exposed.isEmpty())
            form.Invalidate();
        else
            client->Invalidate(exposed.translated(-client->viewport()->mapTo(this, QPoint())));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimising and restoring count as changes of size.
    if (event->type() == QEvent::WindowStateChange)
        Dispatch(form.OnResize, &form);
}
