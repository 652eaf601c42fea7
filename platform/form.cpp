#include "form.h"

#include "client_area.h"
#include "control.h"
#include "desktop/x11_desktop.h"
#include "fault_injection.h"
#include "form_reader.h"
#include "form_window.h"
#include "platform_error.h"
#include "qt_graphics.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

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

// A paint's device context: drawings go straight onto the painter.
class TPaintContext final : public TDeviceContext {
public:
    explicit TPaintContext(QPainter& painter)
        : painter_(painter)
    {
    }
    void Polygon(const QPolygon& points, const QPen& pen, const QBrush& brush) override
    {
        PaintPolygon(painter_, points, pen, brush);
    }

private:
    QPainter& painter_;
};

} // namespace

TForm::TForm(TComponent* owner)
    : TComponent(owner)
    // The window knows the form only as its client area's owner.
    , window_(std::make_unique<TFormWindow>(static_cast<TClientAreaOwner&>(*this)))
    , canvas_(*this)
{
    QObject::connect(qApp, &QApplication::focusChanged, window_.get(),
        [this](QWidget*, QWidget* now) { FocusMovedTo(now); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenDpi_ = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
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
QWidget* TForm::TopWidget() const { return window_.get(); }
QWidget* TForm::ClientWidget() const { return window_->Client().viewport(); }
const QFont& TForm::Font() const { return window_->font(); }

int TForm::Scaled(int designPixels) const
{
    // Rounded to nearest, as the desktop scales a design to a denser screen.
    const long long scaled = static_cast<long long>(designPixels) * screenDpi_;
    return static_cast<int>(
        (scaled + (scaled >= 0 ? designDpi_ / 2 : -designDpi_ / 2)) / designDpi_);
}

void TForm::Invalidate() { window_->Client().InvalidateAll(); }

void TForm::InvalidateArea(const TRect& area) { window_->Client().Invalidate(QtRect(area)); }

TRect TForm::InClientArea(const TRect& bounds) const
{
    const QPoint offset = window_->Client().ScrollOffset();
    return { bounds.Left - offset.x(), bounds.Top - offset.y(), bounds.Width, bounds.Height };
}

void TForm::LayOutControls()
{
    for (TControl* control : controls_)
        control->Place();
}

void TForm::ClientAreaScrolled() { LayOutControls(); }

void TForm::ClientAreaResized() { Dispatch(OnResize, this); }

void TForm::Show()
{
    window_->winId();
    QWindow& handle = *window_->windowHandle();
    handle.installEventFilter(window_.get());
    // The description gives the outer frame's place and size. A window manager
    // that tells its frame in advance gets the window placed inside it;
    // elsewhere Qt knows the frame itself and places it.
    const QSize outer(designFrame_.Width, designFrame_.Height);
    if (const auto frame = AskFrameExtents(handle)) {
        window_->move(designFrame_.Left + frame->left(), designFrame_.Top + frame->top());
        window_->resize(outer.shrunkBy(*frame));
    } else {
        window_->move(designFrame_.Left, designFrame_.Top);
        window_->resize(outer.shrunkBy(handle.frameMargins()));
    }
    // A row of client area at least: with none, Qt's layout would leave the
    // client area at its last size, out of sight, instead of shrinking it.
    if (const QWidget* menu = window_->menuWidget())
        window_->setMinimumHeight(menu->sizeHint().height() + 1);
    window_->show();
}

void TForm::Close() { window_->close(); }

TDeviceContext& TForm::DeviceContext()
{
    if (paintContext_)
        return *paintContext_;
    if (TFaultInjection::DeviceContextFails || !window_->testAttribute(Qt::WA_WState_Created))
        throw EPlatformError("Error creating window device context");
    return window_->Client().ImmediateContext();
}

void TForm::PaintClientArea(QPainter& painter, const QRegion& area, QPoint scrollOffset)
{
    // The colours of this paint, looked up once.
    const QColor background = QtColor(Color());
    const QColor text = QtColor(clWindowText);
    painter.setClipRegion(area);
    for (const QRect& rect : area)
        painter.fillRect(rect, background);

    // The labels, which have no window of their own, stand where their bounds
    // put them before scrolling.
    const QRegion scrolledArea = area.translated(scrollOffset);
    std::vector<const TControl*> labels;
    QRegion labelArea;
    for (const TControl* control : controls_) {
        if (control->PaintsOnClientArea()) {
            const QRect rect = QtRect(control->BoundsRect());
            labelArea += rect;
            // A label outside the area would be clipped away whole, after its
            // text had been laid out: most of what a small repaint costs.
            if (scrolledArea.intersects(rect))
                labels.push_back(control);
        }
    }

    // OnPaint draws on the paint's own device context, under the labels, in
    // the client area's own coordinates. Each label in the area fills its
    // rectangle after it, so OnPaint needs no clip of its own (a clip of a
    // tall region costs a pass over its rows).
    if (OnPaint && !(area - labelArea.translated(-scrollOffset)).isEmpty()) {
        TPaintContext context(painter);
        paintContext_ = &context;
        Dispatch(OnPaint, this);
        paintContext_ = nullptr;
    }

    if (labels.empty())
        return;
    painter.translate(-scrollOffset);
    const TClientPaint paint { painter, background, text, Font() };
    for (const TControl* label : labels)
        label->Paint(paint);
    painter.translate(scrollOffset);
}

void TForm::FocusMovedTo(QWidget* widget)
{
    if (!widget)
        return;
    // Only a change of the focused control counts: menus taking the keyboard
    // for a moment and the window being activated again do not.
    const auto control = std::find_if(controls_.begin(), controls_.end(),
        [widget](const TControl* c) { return c->Widget() == widget; });
    if (control == controls_.end() || *control == activeControl_)
        return;
    activeControl_ = *control;
    const bool byMouse = QGuiApplication::mouseButtons() != Qt::NoButton;
    // A control that the keyboard reaches is scrolled into view; one that was
    // clicked shows already, and the click stays where it landed.
    if (!byMouse)
        window_->Client().ScrollIntoView(QtRect(activeControl_->BoundsRect()));
    activeControl_->Entered(byMouse);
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
    SetFontPixelSize(*window_, Scaled(designFontHeight_));
    for (TControl* control : controls_)
        control->FontChanged();

    // The tab order, and from it the first control to take the focus.
    std::vector<TControl*> focusable;
    for (TControl* control : controls_) {
        if (control->Widget() && control->TabOrder() >= 0)
            focusable.push_back(control);
    }
    std::stable_sort(focusable.begin(), focusable.end(),
        [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (std::size_t i = 1; i < focusable.size(); ++i)
        QWidget::setTabOrder(focusable[i - 1]->Widget(), focusable[i]->Widget());

    QRect extent;
    for (const TControl* control : controls_) {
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
    designDpi_ = std::max(1, dpi);
    SetFontPixelSize(*window_, Scaled(designFontHeight_));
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
    SetFontPixelSize(*window_, Scaled(designFontHeight_));
}

void TForm::SetFontStyle(const std::string& style)
{
    QFont font = window_->font();
    font.setBold(style == "fsBold");
    window_->setFont(font);
}

void TForm::SetMenu(TReadable& component)
{
    const auto menu = std::find_if(menus_.begin(), menus_.end(),
        [&component](const TMenu& m) { return m.Component == &component; });
    if (menu == menus_.end())
        throw EPropertyValueError("'" + component.Name() + "' is not a TMainMenu");
    window_->setMenuBar(menu->Bar);
}

void TForm::ControlMade(TControl& control) { controls_.push_back(&control); }

void TForm::MenuMade(const TComponent& menu, QMenuBar& bar) { menus_.push_back({ &menu, &bar }); }

void TForm::ComponentGone(const TComponent& component)
{
    std::erase_if(controls_, [&component](const TControl* c) { return c == &component; });
    std::erase_if(menus_, [&component](const TMenu& m) { return m.Component == &component; });
    if (activeControl_ == &component)
        activeControl_ = nullptr;
}

bool TForm::AdoptChild(TReadable& child)
{
    // Controls and main menus stand on the form from when they are made; a
    // main menu joins the window through the Menu property. Nothing else
    // nests in a form.
    const auto made = [&child](const TComponent* component) {
        const TReadable* readable = component;
        return readable == &child;
    };
    return std::any_of(controls_.begin(), controls_.end(), made)
        || std::any_of(
            menus_.begin(), menus_.end(), [&made](const TMenu& m) { return made(m.Component); });
}
