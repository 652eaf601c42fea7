// SPDX-License-Identifier: MIT
#include "desktop/bus_steps.h"

#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr const char* Launcher = "org.a11y.Bus";
constexpr const char* LauncherPath = "/org/a11y/bus";
constexpr const char* MenuRegistrar = "com.canonical.AppMenu.Registrar";

struct TCloseConnection {
    void operator()(DBusConnection* connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using TConnection = std::unique_ptr<DBusConnection, TCloseConnection>;

struct TMessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using TMessage = std::unique_ptr<DBusMessage, TMessageUnref>;

// A private connection, as Qt opens each of its own, and the bus's hello.
TConnection Connection(const char* address)
{
    DBusError error;
    dbus_error_init(&error);
    TConnection connection { dbus_connection_open_private(address, &error) };
    if (connection && !dbus_bus_register(connection.get(), &error))
        connection.reset();
    dbus_error_free(&error);
    return connection;
}

// The address of the bus that libdbus's autolaunch finds for the display:
// dbus-launch reads it from the _DBUS_SESSION_BUS_ADDRESS property (8-bit,
// read whole) of the window that owns the selection
// _DBUS_SESSION_BUS_SELECTION_<user>_<machine id>, which an earlier launch
// left there. Without an owner it launches a bus, and only that is left to
// Qt: launched from here, before Qt connects to the display, it can keep
// that connection from being made, and a new bus answers in any case.
std::string AutolaunchedAddress()
{
    const char* display = std::getenv("DISPLAY");
    const passwd* user = getpwuid(getuid());
    if (!display || !*display || !user)
        return {};
    DBusError error;
    dbus_error_init(&error);
    char* machine = dbus_try_get_local_machine_id(&error);
    dbus_error_free(&error);
    if (!machine)
        return {};
    const std::string selection
        = std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + machine;
    dbus_free(machine);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    // Atoms that do not exist yet mean no launch has left a bus; asked
    // only if they exist, they are not made on the server either.
    const auto atom = [connection](std::string_view name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.data()),
            nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
        std::free(reply);
        return found;
    };
    const xcb_atom_t owned = atom(selection);
    const xcb_atom_t property = atom("_DBUS_SESSION_BUS_ADDRESS");
    std::string address;
    xcb_window_t owner = XCB_NONE;
    if (owned != XCB_ATOM_NONE && property != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, owned), nullptr);
        owner = reply ? reply->owner : xcb_window_t { XCB_NONE };
        std::free(reply);
    }
    if (owner != XCB_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, owner, property, XCB_ATOM_STRING, 0, 1024), nullptr);
        if (reply && reply->format == 8 && reply->type == XCB_ATOM_STRING
            && reply->bytes_after == 0)
            address.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    xcb_disconnect(connection);
    return address;
}

// The session bus where the library looks for it: the address given, or else the
// runtime folder's bus when it is there, a socket of this user's, or else the
// bus that autolaunch finds for the display.
TConnection SessionBus(const std::function<void(TBusStep)>& finished)
{
    if (const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS"); given && *given) {
        DBusError error;
        dbus_error_init(&error);
        TConnection connection { dbus_bus_get_private(DBUS_BUS_SESSION, &error) };
        dbus_error_free(&error);
        // A bus that drops the connection ends a step, not this process.
        if (connection)
            dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
        return connection;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = std::string(runtime ? runtime : "") + "/bus";
    struct stat status = {};
    if (!runtime || !*runtime || stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)
        || status.st_uid != getuid()) {
        finished(TBusStep::AutolaunchLookup);
        const std::string launched = AutolaunchedAddress();
        finished(TBusStep::AutolaunchLookedUp);
        return launched.empty() ? nullptr : Connection(launched.c_str());
    }
    char* escaped = dbus_address_escape_value(path.c_str());
    if (!escaped)
        return nullptr;
    const std::string address = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return Connection(address.c_str());
}

bool HasOwner(DBusConnection* bus, const char* name)
{
    DBusError error;
    dbus_error_init(&error);
    const bool owned = dbus_bus_name_has_owner(bus, name, &error);
    dbus_error_free(&error);
    return owned;
}

// The bus's answer to who owns `name`; Qt asks it before it talks to a
// service by its well-known name.
void AskOwner(DBusConnection* bus, const char* name)
{
    TMessage call { dbus_message_new_method_call(
        DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetNameOwner") };
    if (!call || !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        return;
    DBusError error;
    dbus_error_init(&error);
    const TMessage reply { dbus_connection_send_with_reply_and_block(
        bus, call.get(), DBUS_TIMEOUT_USE_DEFAULT, &error) };
    dbus_error_free(&error);
}

// A call to the launcher and its reply, or nothing when it fails.
TMessage Ask(DBusConnection* bus, const char* interface, const char* member,
    const char* first = nullptr, const char* second = nullptr)
{
    TMessage call { dbus_message_new_method_call(Launcher, LauncherPath, interface, member) };
    if (!call)
        return nullptr;
    if (first && second
        && !dbus_message_append_args(
            call.get(), DBUS_TYPE_STRING, &first, DBUS_TYPE_STRING, &second, DBUS_TYPE_INVALID))
        return nullptr;
    DBusError error;
    dbus_error_init(&error);
    TMessage reply { dbus_connection_send_with_reply_and_block(
        bus, call.get(), DBUS_TIMEOUT_USE_DEFAULT, &error) };
    dbus_error_free(&error);
    return reply;
}

// A status property of the launcher, given as a boolean in a variant.
bool StatusOn(DBusConnection* bus, const char* property)
{
    const TMessage reply = Ask(bus, DBUS_INTERFACE_PROPERTIES, "Get", "org.a11y.Status", property);
    DBusMessageIter values;
    if (!reply || !dbus_message_iter_init(reply.get(), &values)
        || dbus_message_iter_get_arg_type(&values) != DBUS_TYPE_VARIANT)
        return false;
    DBusMessageIter value;
    dbus_message_iter_recurse(&values, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN)
        return false;
    dbus_bool_t on = FALSE;
    dbus_message_iter_get_basic(&value, &on);
    return on;
}

std::string LauncherAddress(DBusConnection* bus)
{
    const TMessage reply = Ask(bus, Launcher, "GetAddress");
    const char* address = nullptr;
    if (!reply
        || !dbus_message_get_args(
            reply.get(), nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID))
        return {};
    return address;
}

// The root window's AT_SPI_BUS of the display's screen, read as Qt's X11
// platform reads it: a string of any format, up to 512 bytes.
std::optional<std::string> AddressOnDisplay()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    std::string address;
    auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screen.rem && screenNumber > 0; --screenNumber)
        xcb_screen_next(&screen);
    constexpr std::string_view name = "AT_SPI_BUS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.data()), nullptr);
    if (screen.rem && atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, screen.data->root, atom->atom, XCB_ATOM_STRING, 0, 128),
            nullptr);
        if (reply)
            address.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    std::free(atom);
    xcb_disconnect(connection);
    return address;
}

// The session bus's own answers, then the launcher's steps and the
// accessibility bus it names.
void SessionBusSteps(DBusConnection* session, const std::function<void(TBusStep)>& finished)
{
    // The menu bar's question comes first, while the window is made.
    HasOwner(session, MenuRegistrar);
    const bool launcherThere = HasOwner(session, Launcher);
    if (launcherThere)
        AskOwner(session, Launcher);
    finished(TBusStep::SessionCalls);
    if (!launcherThere)
        return;
    const bool on = std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != nullptr
        || StatusOn(session, "ScreenReaderEnabled") || StatusOn(session, "IsEnabled");
    if (on)
        if (const std::string address = LauncherAddress(session); !address.empty())
            Connection(address.c_str());
}

} // namespace

void TakeBusSteps(const TBusPlan& plan, const std::function<void(TBusStep)>& finished)
{
    // Named, the accessibility bus is the bridge's only one.
    if (const char* named = std::getenv("AT_SPI_BUS_ADDRESS"); named && *named) {
        Connection(named);
        finished(TBusStep::Done);
        return;
    }
    if (const TConnection session = SessionBus(finished); session) {
        finished(TBusStep::SessionBus);
        SessionBusSteps(session.get(), finished);
        finished(TBusStep::Launcher);
    } else {
        finished(TBusStep::SessionBus); // Qt finds no bus either, at once
        finished(TBusStep::Launcher);
    }
    // With or without a session bus, Qt's X11 platform reads the display's.
    if (plan.ReadsDisplay) {
        const std::optional<std::string> address = AddressOnDisplay();
        finished(TBusStep::Display);
        if (address && !address->empty())
            Connection(address->c_str());
    }
    finished(TBusStep::Done);
}

std::optional<TBusPlan> BusPlanFromEnvironment()
{
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = chosen ? chosen : "";
    if (platform.starts_with("offscreen") || platform.starts_with("minimal"))
        return std::nullopt;
    const char* display = std::getenv("DISPLAY");
    TBusPlan plan;
    plan.ReadsDisplay = platform.starts_with("xcb") || (platform.empty() && display && *display);
    return plan;
}
