/*
 * Draws a window's title bar and borders in its contents margins and turns mouse input there into
 * moves, resizes and button actions. Painting and hit testing both build a TOwnFrameGeometry from
 * the frame's current size, so what is drawn and what is clicked agree. The frame is a child of
 * the window and follows its size, title and state through an event filter. A press starts a move
 * or resize at once, while a button acts only when the release lands on the button that took the
 * press.
 */
#include "own_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

using TPart = TOwnFrameGeometry::TPart;

namespace {

// The title bar's buttons: squares of this side, this far apart and from
// the right border.
constexpr int ButtonSide = 18;
constexpr int ButtonGap = 5;
constexpr int ButtonsRight = 8;
constexpr int IconSide = 22;

Qt::Edges EdgesOf(TPart part)
{
    switch (part) {
    case TPart::Left:
        return Qt::LeftEdge;
    case TPart::Right:
        return Qt::RightEdge;
    case TPart::Top:
        return Qt::TopEdge;
    case TPart::Bottom:
        return Qt::BottomEdge;
    case TPart::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case TPart::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case TPart::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case TPart::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    // The title, the buttons and the inside have no edge; the empty value tests false in
    // mousePressEvent, so no resize starts.
    default:
        return {};
    }
}

Qt::CursorShape CursorOf(TPart part)
{
    switch (part) {
    case TPart::Left:
    case TPart::Right:
        return Qt::SizeHorCursor;
    case TPart::Top:
    case TPart::Bottom:
        return Qt::SizeVerCursor;
    // Opposite corners lie on one diagonal and share its cursor.
    case TPart::TopLeft:
    case TPart::BottomRight:
        return Qt::SizeFDiagCursor;
    case TPart::TopRight:
    case TPart::BottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool IsButton(TPart part)
{
    return part == TPart::Minimize || part == TPart::Maximize || part == TPart::Close;
}

// The frame lies beneath the window's other children and fills the window;
// they cover all of it but the margins, which are all it paints.
class TOwnFrame : public QWidget {
public:
    explicit TOwnFrame(QMainWindow& window)
        : QWidget(&window)
        , window_(window)
    {
        // The title in the desktop's font, as Qt's frame has it, not the window's.
        QFont font = QGuiApplication::font();
        font.setPixelSize(14);
        // Marks every attribute of the font as set, so none is inherited from the window's font.
        font.setResolveMask(QFont::AllPropertiesResolved);
        setFont(font);
        // Moves have to arrive with no button held, or the cursor would not change over the
        // borders.
        setMouseTracking(true);
        // Qt no longer clears the background first, so paintEvent has to fill every margin pixel
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setToolTip(window.windowTitle());
        window.setContentsMargins(TOwnFrameGeometry::Margins);
        setGeometry(window.rect());
        // Puts the frame beneath the children the window already has; ones added later are stacked
        // above it anyway.
        lower();
        show();
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(window_.rect());
            break;
        case QEvent::WindowTitleChange:
            setToolTip(window_.windowTitle());
            UpdateMargins();
            break;
        case QEvent::ActivationChange:
        case QEvent::WindowStateChange:
        case QEvent::WindowIconChange:
            UpdateMargins();
            break;
        default:
            break;
        }
        // The base filter returns false, so the window still handles each event itself.
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        const TOwnFrameGeometry geometry(size());
        QPainter painter(this);
        // The fill below covers the whole rectangle; this clip holds it to the margins.
        painter.setClipRegion(event->region() & MarginsRegion());
        painter.fillRect(rect(), palette().color(QPalette::Window));
        const QColor ink = palette().color(
            window_.isActiveWindow() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
        painter.setPen(ink);

        const QIcon icon = window_.windowIcon();
        if (!icon.isNull())
            icon.paint(&painter, TOwnFrameGeometry::IconRect());
        PaintCaption(painter, geometry.CaptionRect(!icon.isNull()));
        PaintButtons(painter, geometry);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const TPart part = TOwnFrameGeometry(size()).PartAt(event->position().toPoint());
        // Inside stands for no button held, and a move or resize leaves it so. The release that
        // follows then has nothing to act on.
        pressed_ = TPart::Inside;
        if (IsButton(part))
            pressed_ = part;
        else if (part == TPart::Title)
            window_.windowHandle()->startSystemMove();
        else if (const Qt::Edges edges = EdgesOf(part))
            window_.windowHandle()->startSystemResize(edges);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Cleared whatever this release turns out to be, so a press dragged off its button is
        // dropped and cannot act later.
        const TPart pressed = std::exchange(pressed_, TPart::Inside);
        if (event->button() != Qt::LeftButton
            || TOwnFrameGeometry(size()).PartAt(event->position().toPoint()) != pressed)
            return;
        if (pressed == TPart::Close)
            window_.close();
        else if (pressed == TPart::Maximize)
            ToggleMaximized();
        else if (pressed == TPart::Minimize)
            window_.showMinimized();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Qt delivers the second press of a double click here and not to mousePressEvent, so
        // pressed_ stays Inside and the release after the toggle triggers no button.
        if (event->button() == Qt::LeftButton
            && TOwnFrameGeometry(size()).PartAt(event->position().toPoint()) == TPart::Title)
            ToggleMaximized();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        setCursor(CursorOf(TOwnFrameGeometry(size()).PartAt(event->position().toPoint())));
    }

private:
    [[nodiscard]] QRegion MarginsRegion() const
    {
        // For a frame of 200 x 100 this leaves out the 194 x 67 rectangle at (3, 30), where the
        // menu bar and client area lie.
        return QRegion(rect()) - rect().marginsRemoved(TOwnFrameGeometry::Margins);
    }

    // Only the margins: a repaint of the whole frame would repaint the client
    // area above it too.
    void UpdateMargins() { update(MarginsRegion()); }

    void ToggleMaximized()
    {
        if (window_.isMaximized())
            window_.showNormal();
        else
            window_.showMaximized();
    }

    void PaintCaption(QPainter& painter, const QRect& area) const
    {
        const QString caption = window_.windowTitle();
        const QFontMetrics metrics = fontMetrics();
        const int textWidth = metrics.horizontalAdvance(caption);
        // Returning here also keeps the clamp below valid: its upper bound falls under its lower
        // one when the text is wider than the area. In a window 400 wide with an icon the area
        // runs from 35 to 323; a text of 200 starts at its centred 100, while one of 260 would
        // start at 70 and is moved back to 63.
        if (textWidth > area.width()) {
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                metrics.elidedText(caption, Qt::ElideRight, area.width()));
            return;
        }
        // Centred on the title bar, as Qt's frame centres it, as far as the
        // icon and the buttons leave room.
        const int left
            = std::clamp((width() - textWidth) / 2, area.left(), area.right() + 1 - textWidth);
        painter.drawText(QRect(left, area.top(), textWidth, area.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }

    void PaintButtons(QPainter& painter, const TOwnFrameGeometry& geometry) const
    {
        QPen pen = painter.pen();
        pen.setWidth(2);
        painter.setPen(pen);
        // In floating point the centre of an 18 pixel square is exactly 9 from its sides; QRect's
        // centre would be rounded to a whole pixel.
        const QRectF close = geometry.ButtonRect(TPart::Close);
        const qreal half = close.height() / 4.6;
        const QPointF middle = close.center();
        // Antialiasing is for the diagonals alone; restored afterwards, the level lines and boxes
        // stay sharp.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawLine(middle + QPointF(-half, -half), middle + QPointF(half, half));
        painter.drawLine(middle + QPointF(-half, half), middle + QPointF(half, -half));
        painter.restore();

        const QRect minimize = geometry.ButtonRect(TPart::Minimize).adjusted(5, 5, -5, -5);
        painter.drawLine(minimize.bottomLeft(), minimize.bottomRight());

        pen.setWidth(1);
        painter.setPen(pen);
        const QRect maximize = geometry.ButtonRect(TPart::Maximize).adjusted(4, 5, -4, -5);
        if (window_.isMaximized()) {
            // Two windows, one behind the other: a click restores.
            painter.drawRect(maximize.adjusted(2, 0, 0, -2));
            // Covers the part of the rear window that the front one hides, before the front one is
            // outlined.
            painter.fillRect(maximize.adjusted(0, 2, -2, 0), palette().color(QPalette::Window));
            painter.drawRect(maximize.adjusted(0, 2, -2, 0));
        } else {
            painter.drawRect(maximize);
            // A second line just under the top edge thickens it into a small title bar.
            painter.drawLine(
                maximize.left(), maximize.top() + 1, maximize.right(), maximize.top() + 1);
        }
    }

    QMainWindow& window_;
    TPart pressed_ = TPart::Inside;
};

} // namespace

// The borders are tested before the title and the buttons, so the top 3 pixels of the title bar
// resize the window. A point beyond the window counts as a border or corner too, which is why a
// button released out there does nothing.
TPart TOwnFrameGeometry::PartAt(QPoint point) const
{
    const int border = Margins.left();
    const bool left = point.x() < border;
    const bool right = point.x() >= outer_.width() - border;
    const bool top = point.y() < border;
    const bool bottom = point.y() >= outer_.height() - Margins.bottom();
    if (top)
        return left ? TPart::TopLeft : right ? TPart::TopRight : TPart::Top;
    if (bottom)
        return left ? TPart::BottomLeft : right ? TPart::BottomRight : TPart::Bottom;
    if (left)
        return TPart::Left;
    if (right)
        return TPart::Right;
    // What remains above this height is the title bar between the side borders.
    if (point.y() >= Margins.top())
        return TPart::Inside;
    for (const TPart button : { TPart::Minimize, TPart::Maximize, TPart::Close })
        if (ButtonRect(button).contains(point))
            return button;
    return TPart::Title;
}

QRect TOwnFrameGeometry::ButtonRect(TPart button) const
{
    const int fromRight = button == TPart::Close ? 1 : button == TPart::Maximize ? 2 : 3;
    // Counted from the right: in a window 400 wide, Close starts at 374, Maximize at 351 and
    // Minimize at 328. A part other than Close or Maximize gets the place of Minimize.
    const int left
        = outer_.width() - ButtonsRight - fromRight * ButtonSide - (fromRight - 1) * ButtonGap;
    return { left, (Margins.top() - ButtonSide) / 2, ButtonSide, ButtonSide };
}

QRect TOwnFrameGeometry::CaptionRect(bool withIcon) const
{
    const int left = Margins.left() + ButtonGap + (withIcon ? IconSide + ButtonGap : 0);
    // One past the last usable pixel, so the width is a plain difference. A narrow window can make
    // it negative, and PaintCaption then takes its shortened branch.
    const int right = ButtonRect(TPart::Minimize).left() - ButtonGap;
    return { left, 0, right - left, Margins.top() };
}

QRect TOwnFrameGeometry::IconRect()
{
    // A top of 4 centres the icon in the title bar: 4 + 22 + 4 = 30.
    return { Margins.left() + ButtonGap, 4, IconSide, IconSide };
}

bool TakeOverQtFrame(QMainWindow& window, QSize outer)
{
    QWindow* handle = window.windowHandle();
    // Null margins mean that Qt has drawn no frame here, so there is nothing to replace.
    if (handle == nullptr || handle->frameMargins().isNull()
        || QGuiApplication::platformName() != QLatin1String("wayland"))
        return false;
    // Told to the window system only: through the widget, the window would be
    // hidden and made anew.
    window.overrideWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    handle->setFlags(handle->flags() | Qt::FramelessWindowHint);
    InstallOwnFrame(window);
    // The margins lie inside the widget, so without Qt's frame its own size is the outer size. The
    // frame is installed by now and follows this resize through its filter.
    window.resize(outer);
    return true;
}

// The window is the frame's parent and deletes it.
void InstallOwnFrame(QMainWindow& window) { new TOwnFrame(window); }
