#include "form.h"

#include "client_area.h"
#include "control.h"
#include "desktop/x11_desktop.h"
#include "device_context.h"
#include "form_reader.h"
#include "form_window.h"
#include "qt_graphics.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The window's font takes its final size as soon as the description gives it,
// before the controls are read: they measure and lay out their text in the
// font they will show, and no font is loaded only to be dropped again.
void SetFontPixelSize(QWidget& window, int pixelSize)
{
    QFont font = window.font();
    font.setPixelSize(std::max(1, pixelSize));
    window.setFont(font);
}

} // namespace

TForm::TForm(TComponent* owner)
    : TComponent(owner)
    , window_(std::make_unique<TFormWindow>())
    , site_(*window_, window_->Client())
    , canvas_(window_->Client())
{
    // The controls and menus that the form owns stand on its site; what they
    // do there, the form reads from it.
    SetChildSite(&site_);
    // The window and its client area call nothing above them: the form
    // installs what it does on their events.
    TClientArea& client = window_->Client();
    client.OnPaintArea = [this](QPainter& painter, const QRegion& area, QPoint scrollOffset) {
        PaintClientArea(painter, area, scrollOffset);
    };
    client.OnResized = [this] { Dispatch(OnResize, this); };
    window_->OnResized = client.OnResized;
    client.OnScrolled = [this] { LayOutControls(); };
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
        TPaintContext context(painter);
        canvas_.SetPaintContext(&context);
        Dispatch(OnPaint, this);
        canvas_.SetPaintContext(nullptr);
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

void TForm::ReadDescription(std::string_view resourceName, const TPublishedTable& published)
{
    QFile file(QStringLiteral(":/")
        + QString::fromUtf8(resourceName.data(), static_cast<qsizetype>(resourceName.size())));
    if (!file.open(QIODevice::ReadOnly))
        throw EFormDescriptionError(
            "the window description " + std::string(resourceName) + " is missing from the program");
    const QByteArray text = file.readAll();
    ReadDescriptionText(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())), published);
}

void TForm::ReadDescriptionText(std::string_view text, const TPublishedTable& published)
{
    TFormReader reader(*this, Properties(), published);
    reader.Read(ParseFormDescription(text));
    FinishReading();
}

void TForm::FinishReading()
{
    SetFontPixelSize(*window_, site_.Scaled(designFontHeight_));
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

const TPropertyTable<TForm>& TForm::Properties()
{
    using T = TForm;
    static const auto table
        = TPropertyTable<T>("TForm")
              .Integer("Left", [](T& f, int v) { f.designFrame_.Left = v; })
              .Integer("Top", [](T& f, int v) { f.designFrame_.Top = v; })
              .Integer("Width", [](T& f, int v) { f.designFrame_.Width = v; })
              .Integer("Height", [](T& f, int v) { f.designFrame_.Height = v; })
              .String("Caption", &T::SetCaption)
              .Integer("PixelsPerInch", &T::SetDesignDpi)
              .Integer("TextHeight") // the designer's own record; the fonts say it again
              .String("Font.Name", &T::SetFontName)
              .Integer("Font.Height", &T::SetFontHeight)
              .Choice("Font.Style", { "fsBold", "fsRegular" }, &T::SetFontStyle)
              .Choice("Font.Color", { "clWindowText" })
              .Choice("Font.Charset", { "DEFAULT_CHARSET" })
              .Reference("Menu", &T::SetMenu)
              .Event("OnPaint", &T::OnPaint)
              .Event("OnResize", &T::OnResize);
    return table;
}

void TForm::SetCaption(const std::string& caption)
{
    window_->setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetDesignDpi(int dpi)
{
    site_.SetDesignDensity(dpi);
    SetFontPixelSize(*window_, site_.Scaled(designFontHeight_));
}

void TForm::SetFontName(const std::string& name)
{
    QFont font = window_->font();
    font.setFamily(QString::fromStdString(name));
    window_->setFont(font);
}

void TForm::SetFontHeight(int height)
{
    // A negative height is the character height without the leading.
    designFontHeight_ = std::abs(height);
    SetFontPixelSize(*window_, site_.Scaled(designFontHeight_));
}

void TForm::SetFontStyle(const std::string& style)
{
    QFont font = window_->font();
    font.setBold(style == "fsBold");
    window_->setFont(font);
}

void TForm::SetMenu(TReadable& component)
{
    QMenuBar* bar = site_.MenuBarOf(component);
    if (!bar)
        throw EPropertyValueError("'" + component.Name() + "' is not a TMainMenu");
    window_->setMenuBar(bar);
}

bool TForm::AdoptChild(TReadable& child)
{
    // Controls and main menus stand on the form from when they are made; a
    // main menu joins the window through the Menu property. Nothing else
    // nests in a form.
    const std::vector<TControl*>& controls = site_.Controls();
    return std::any_of(controls.begin(), controls.end(), [&child](const TComponent* control) {
        const TReadable* readable = control;
        return readable == &child;
    }) || site_.MenuBarOf(child);
}
