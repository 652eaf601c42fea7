// SPDX-License-Identifier: MIT
#include "platform/form.h"

#include "desktop/x11_desktop.h"
#include "platform/client_area.h"
#include "platform/control.h"
#include "platform/controls.h"
#include "platform/graphics.h"
#include "platform/platform_error.h"

#include <QApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QMainWindow>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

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

// The form's client area: what it does on its paints, resizes and scrolls is
// the form's.
class TFormClientArea final : public TClientArea {
public:
    TFormClientArea(QWidget* parent, TForm& form)
        : TClientArea(parent)
        , form_(form)
    {
    }

protected:
    void PaintArea(QPainter& painter, const QRegion& area, QPoint scrollOffset) override
    {
        form_.PaintClientArea(painter, area, scrollOffset);
    }
    void Resized() override { Dispatch(form_.OnResize, &form_); }
    void Scrolled() override { form_.LayOutControls(); }

private:
    TForm& form_;
};

// The top-level window of a form: a main window whose central widget is the
// client area. Uncovered areas become invalid: the desktop would otherwise
// show what an earlier drawing left there. A window that another program
// destroys under it is closed, as the desktop closes it.
class TFormWindow final : public QMainWindow {
public:
    explicit TFormWindow(TForm& form)
        : form_(form)
        , client_(new TFormClientArea(this, form))
    {
        setCentralWidget(client_);
        CloseWhenDestroyedElsewhere(*this);
    }

    TClientArea& Client() const { return *client_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == windowHandle() && event->type() == QEvent::Expose
            && windowHandle()->isExposed()) {
            const QRegion exposed = ExposedRegion(*static_cast<QExposeEvent*>(event));
            if (exposed.isEmpty())
                client_->InvalidateAll();
            else
                client_->InvalidateRegion(
                    exposed.translated(-client_->viewport()->mapTo(this, QPoint())));
        }
        return QMainWindow::eventFilter(watched, event);
    }

    void changeEvent(QEvent* event) override
    {
        QMainWindow::changeEvent(event);
        // Minimising and restoring count as changes of size.
        if (event->type() == QEvent::WindowStateChange)
            Dispatch(form_.OnResize, &form_);
    }

private:
    TForm& form_;
    TClientArea* client_;
};

TForm::TForm(TComponent* owner)
    : TComponent(owner)
    , window_(std::make_unique<TFormWindow>(*this))
    , site_(*window_, window_->Client())
    , canvas_(*this)
{
    // The controls and menus that the form owns stand on its site; what they
    // do there, the form reads from it.
    SetChildSite(&site_);
    QObject::connect(qApp, &QApplication::focusChanged, window_.get(),
        [this](QWidget*, QWidget* now) { FocusMovedTo(now); });
}

TForm::~TForm()
{
    // The components' widgets live in the window: they go first.
    DestroyComponents();
}

int TForm::ClientWidth() const { return window_->Client().viewport()->width(); }
int TForm::ClientHeight() const { return window_->Client().viewport()->height(); }
std::string TForm::Caption() const { return window_->windowTitle().toStdString(); }
QImage TForm::Shown() const { return window_->Client().Shown(); }
QMainWindow* TForm::Window() const { return window_.get(); }

void TForm::Invalidate() { window_->Client().InvalidateAll(); }
void TForm::InvalidateArea(const TRect& area) { window_->Client().InvalidateRegion(QtRect(area)); }

void TForm::LayOutControls()
{
    for (TControl* control : site_.Controls())
        control->Place();
}

void TForm::Show()
{
    window_->winId();
    QWindow& handle = *window_->windowHandle();
    handle.installEventFilter(window_.get());
    // The description gives the outer frame's place and size. A window manager
    // that tells its frame in advance gets the window placed inside it;
    // elsewhere Qt knows the frame itself and places it.
    const QSize outer(designFrame_.Width, designFrame_.Height);
    const auto frame = AskFrameExtents(handle);
    if (frame) {
        window_->move(designFrame_.Left + frame->left(), designFrame_.Top + frame->top());
        window_->resize(outer.shrunkBy(*frame));
    } else {
        window_->move(designFrame_.Left, designFrame_.Top);
        window_->resize(outer.shrunkBy(handle.frameMargins()));
        TakeFrameWhenTold(*window_, QRect(QPoint(designFrame_.Left, designFrame_.Top), outer));
    }
    const QMargins qtFrame = handle.frameMargins();
    // A row of client area at least: with none, Qt's layout would leave the
    // client area at its last size, out of sight, instead of shrinking it.
    if (const QWidget* menu = window_->menuWidget())
        window_->setMinimumHeight(menu->sizeHint().height() + 1);
    window_->show();
    // Where Qt draws the frame itself (on Wayland without the compositor's),
    // it knows the frame only once the window is shown; the first frame is
    // still to come, so the window takes its size now, without a jump.
    if (!frame && handle.frameMargins() != qtFrame)
        window_->resize(outer.shrunkBy(handle.frameMargins()));
}

void TForm::Close() { window_->close(); }

void TForm::PaintClientArea(QPainter& painter, const QRegion& area, QPoint scrollOffset)
{
    // The colours of this paint, looked up once.
    const QColor background = QtColor(Color());
    const QColor text = QtColor(clWindowText);
    for (const QRect& rect : area)
        painter.fillRect(rect, background);

    // The labels, which have no window of their own, stand where their bounds
    // put them before scrolling. OnPaint draws on the paint's own device
    // context, under the labels, in the client area's own coordinates. Each
    // label in the area fills its rectangle after it, so OnPaint needs no clip
    // of its own (a clip of a tall region costs a pass over its rows), and an
    // area that lies inside labels gets nothing of it.
    const std::vector<TControl*>& controls = site_.Controls();
    const auto inLabel = [&controls, scrollOffset](const QRect& rect) {
        return std::any_of(controls.begin(), controls.end(), [&](const TControl* control) {
            return control->PaintsOnClientArea()
                && QtRect(control->BoundsRect()).translated(-scrollOffset).contains(rect);
        });
    };
    if (OnPaint && !std::all_of(area.begin(), area.end(), inLabel)) {
        canvas_.SetPaintPainter(&painter);
        Dispatch(OnPaint, this);
        canvas_.SetPaintPainter(nullptr);
    }

    // A label outside the area would be clipped away whole, after its text
    // had been laid out: most of what a small repaint costs.
    const bool scrolled = !scrollOffset.isNull();
    const bool oneRect = area.rectCount() == 1;
    bool penSet = false;
    for (const TControl* control : controls) {
        if (!control->PaintsOnClientArea())
            continue;
        const QRect rect = QtRect(control->BoundsRect()).translated(-scrollOffset);
        if (!(oneRect ? area.boundingRect().intersects(rect) : area.intersects(rect)))
            continue;
        if (!std::exchange(penSet, true)) {
            if (scrolled)
                painter.translate(-scrollOffset);
            painter.setFont(Font());
            painter.setPen(text);
        }
        control->Paint({ painter, background, text, Font() });
    }
    if (penSet && scrolled)
        painter.translate(scrollOffset);
}

void TForm::FocusMovedTo(QWidget* widget)
{
    if (!widget)
        return;
    // Only a change of the focused control counts: menus taking the keyboard
    // for a moment and the window being activated again do not.
    const std::vector<TControl*>& controls = site_.Controls();
    const auto control = std::find_if(controls.begin(), controls.end(),
        [widget](const TControl* c) { return c->Widget() == widget; });
    if (control == controls.end() || *control == site_.FocusedControl())
        return;
    TControl& entered = **control;
    site_.SetFocusedControl(&entered);
    const bool byMouse = QGuiApplication::mouseButtons() != Qt::NoButton;
    // A control that the keyboard reaches is scrolled into view; one that was
    // clicked shows already, and the click stays where it landed.
    if (!byMouse)
        window_->Client().ScrollIntoView(QtRect(entered.BoundsRect()));
    entered.Entered(byMouse);
}

void TForm::SetDesign(const TFormDesign& design)
{
    designFrame_ = design.Frame;
    window_->setWindowTitle(QString::fromStdString(design.Caption));
    site_.SetDesignDensity(design.PixelsPerInch);
    // The window's font takes its final size with the window's design, before
    // the controls are made: they measure and lay out their text in the font
    // they will show, and no font is loaded only to be dropped again.
    QFont font = window_->font();
    font.setFamily(QString::fromStdString(design.FontName));
    font.setBold(design.FontBold);
    font.setPixelSize(std::max(1, site_.Scaled(std::abs(design.FontHeight))));
    window_->setFont(font);
}

void TForm::SetMenu(const TMainMenu& menu) { window_->setMenuBar(menu.MenuBar()); }

bool TForm::GivesDeviceContext() const { return window_->testAttribute(Qt::WA_WState_Created); }

void TForm::FinishLayout()
{
    for (TControl* control : site_.Controls())
        control->FontChanged();

    // The tab order, and from it the first control to take the focus.
    std::vector<TControl*> focusable;
    for (TControl* control : site_.Controls()) {
        if (control->Widget() && control->TabOrder() >= 0)
            focusable.push_back(control);
    }
    std::stable_sort(focusable.begin(), focusable.end(),
        [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (std::size_t i = 1; i < focusable.size(); ++i)
        QWidget::setTabOrder(focusable[i - 1]->Widget(), focusable[i]->Widget());

    QRect extent;
    for (const TControl* control : site_.Controls()) {
        const TRect& r = control->BoundsRect();
        extent |= QRect(0, 0, r.Right(), r.Bottom());
    }
    window_->Client().SetContentExtent(extent.size());
    LayOutControls();
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (!paintPainter_ && !form_.GivesDeviceContext())
        throw EPlatformError("Error creating window device context");
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& point : points)
        polygon << QPoint(point.X, point.Y);

    // A pen of any width keeps its round ends and joins, as wide outlines do on
    // the desktop the program was first drawn for.
    const QPen pen(QtColor(Pen.Color), Pen.Width, Pen.Style == psSolid ? Qt::SolidLine : Qt::NoPen,
        Qt::RoundCap, Qt::RoundJoin);
    const QBrush brush
        = Brush.Style == bsSolid ? QBrush(QtColor(Brush.Color)) : QBrush(Qt::NoBrush);
    if (paintPainter_)
        PaintPolygon(*paintPainter_, polygon, pen, brush);
    else
        form_.window_->Client().DrawPolygon(polygon, pen, brush);
}
