// SPDX-License-Identifier: MIT
#include "desktop/x11_desktop.h"

#include "desktop/program_line.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie
        = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The first 32-bit values of a window property, or nothing.
template <std::size_t N>
bool ReadCardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
    xcb_atom_t type, std::uint32_t (&values)[N])
{
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, N);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    const bool complete = reply && reply->format == 32
        && xcb_get_property_value_length(reply) >= static_cast<int>(N * sizeof(std::uint32_t));
    if (complete)
        std::memcpy(values, xcb_get_property_value(reply), sizeof(values));
    std::free(reply);
    return complete;
}

// Watches the X events of one window: closes it when the server says another
// program destroyed it, and, once it has the designed outer size and place,
// gives them to it when the window manager tells the frame's extents, which
// came too late for the start.
class TWindowWatch : public QObject, private QAbstractNativeEventFilter {
public:
    explicit TWindowWatch(QWidget& window)
        : QObject(&window)
        , window_(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TWindowWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    void TakeFrameWhenTold(QRect outer)
    {
        connection_ = X11Connection();
        if (!connection_)
            return;
        extents_ = Atom(connection_, "_NET_FRAME_EXTENTS");
        outer_ = outer;
    }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const auto type = event->response_type & 0x7F;
        if (type == XCB_DESTROY_NOTIFY) {
            // Qt forgets the id of a window it destroys itself before the news comes.
            const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (destroyed->window == window_.internalWinId())
                QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
        } else if (type == XCB_PROPERTY_NOTIFY && outer_) {
            TakeFrame(*static_cast<const xcb_property_notify_event_t*>(message), *outer_);
        }
        return false;
    }

    // Takes the frame's extents when the window manager tells them, and gives
    // the window the client area inside `outer`, its designed frame.
    void TakeFrame(const xcb_property_notify_event_t& changed, const QRect& outer)
    {
        std::uint32_t sides[4]; // left, right, top, bottom
        if (changed.atom != extents_ || changed.window != window_.internalWinId()
            || !ReadCardinals(connection_, changed.window, extents_, XCB_ATOM_CARDINAL, sides))
            return;
        // The client area inside the designed frame; set after Qt has taken
        // the news itself.
        const QRect client = outer.adjusted(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
            -static_cast<int>(sides[1]), -static_cast<int>(sides[3]));
        QMetaObject::invokeMethod(
            &window_, [window = &window_, client] { window->setGeometry(client); },
            Qt::QueuedConnection);
        outer_.reset();
    }

    QWidget& window_;
    std::optional<QRect> outer_; // the designed frame, until the extents come
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t extents_ = XCB_ATOM_NONE;
};

TWindowWatch& WatchOf(QWidget& window)
{
    // The class has no meta-object of its own, so findChild cannot tell it.
    for (QObject* child : window.children())
        if (auto* watch = dynamic_cast<TWindowWatch*>(child))
            return *watch;
    return *new TWindowWatch(window);
}

} // namespace

std::optional<QMargins> AskFrameExtents(QWindow& window)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::nullopt;

    // Without a window manager that says so, nobody would answer.
    std::uint32_t manager[1];
    if (!ReadCardinals(connection, screen->root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"),
            XCB_ATOM_WINDOW, manager))
        return std::nullopt;

    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, screen->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&request));
    xcb_flush(connection);

    // The answer is a property on the window; a manager that ignores the request
    // costs the start-up a fifth of a second at most. One that answers does so
    // within a millisecond or so, so the first looks come soon after another.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    auto pause = std::chrono::microseconds(100);
    do {
        std::uint32_t sides[4]; // left, right, top, bottom
        if (ReadCardinals(connection, id, extents, XCB_ATOM_CARDINAL, sides))
            return QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                static_cast<int>(sides[1]), static_cast<int>(sides[3]));
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

void TakeFrameWhenTold(QWidget& window, QRect outer)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        WatchOf(window).TakeFrameWhenTold(outer);
}

std::optional<std::string> UndrawableScreen(QWidget& window)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return std::nullopt; // the loss of the display is reported elsewhere
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);

    auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screen.rem; xcb_screen_next(&screen)) {
        auto depth = xcb_screen_allowed_depths_iterator(screen.data);
        for (; depth.rem; xcb_depth_next(&depth)) {
            auto type = xcb_depth_visuals_iterator(depth.data);
            for (; type.rem; xcb_visualtype_next(&type)) {
                if (type.data->visual_id != visual)
                    continue;
                // Qt's images hold true colour, 15 bits and more; a palette or
                // fewer bits it cannot paint into.
                const bool trueColour = type.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                    || type.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
                if (trueColour && depth.data->depth >= 15)
                    return std::nullopt;
                static const char* const classes[] = { "StaticGray", "GrayScale", "StaticColor",
                    "PseudoColor", "TrueColor", "DirectColor" };
                const char* kind
                    = type.data->_class < 6 ? classes[type.data->_class] : "unknown-class";
                return "the screen of display " + std::string(qgetenv("DISPLAY").constData())
                    + " shows " + std::to_string(depth.data->depth) + "-bit " + kind
                    + ", which it cannot draw in";
            }
        }
    }
    return std::nullopt;
}

void CloseWhenDestroyedElsewhere(QWidget& window) { WatchOf(window); }

void PrepareForDisplayLoss()
{
    // A server that goes away leaves its socket closed; the next write to it
    // would end the program with SIGPIPE before Qt could tell. Ignored, the
    // write fails, the connection is marked broken, and Qt says so.
    std::signal(SIGPIPE, SIG_IGN);
}

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool X11DisplayLost(xcb_connection_t* connection, const QString& message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"))
        || (connection && xcb_connection_has_error(connection));
}

void LeaveForLostDisplay(const std::string& programName)
{
    SayLine(
        programName + ": lost the connection to its display " + qgetenv("DISPLAY").toStdString());
    std::_Exit(1);
}
