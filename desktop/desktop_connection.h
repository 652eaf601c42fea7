// SPDX-License-Identifier: MIT
#pragma once

// TDesktopConnection: the program's start on its desktop, beside what Qt does,
// and the watch on the display once it runs.
//
// Before Qt's application object connects: where an X display is named and the
// user chose no platform, Qt's X11 platform is taken, which lets the program
// place its window where it is designed to open. The bus check (bus_check.h)
// meets the buses first, and the session client (session_client.h) the
// session manager, each a process of the program's own, so that no peer can
// hang or crash the window: a bus that does not answer in time costs
// accessibility, a session manager the session management. On X11 a write to
// a server that has gone fails instead of ending the program (x11_desktop.h).
// A display that never answers ends the start with one line (display_wait.h).
// Once connected, the loss of the X display or of the Wayland compositor
// (wayland_desktop.h) ends the program with one line and exit code 1.

#include "desktop/display_wait.h"
#include "desktop/session_client.h"
#include "desktop/x11_desktop.h"

#include <memory>
#include <string>
#include <string_view>

class QString;

class TDesktopConnection {
public:
    // Before the QGuiApplication is made: the platform, the buses checked,
    // and the session client, or nothing where there is no session manager.
    // Qt's own session management is left without a manager. Call it before
    // the process has threads.
    static std::unique_ptr<TSessionClient> Prepare(
        std::string_view programName, const char* programPath);
    // Bounds the making of the QGuiApplication, where Qt connects to the
    // display: unless the wait it returns is gone within a few seconds, one
    // line names the display and the program ends with exit code 1.
    static TDisplayWait BoundConnection(const std::string& programName);
    // Takes the connection of the QGuiApplication that exists now.
    void Connected();
    // When `message`, from Qt, or the connection says that the display has
    // gone: says so in one line on stderr that names `programName`, and ends
    // the program with exit code 1.
    void LeaveIfLost(const QString& message, const std::string& programName) const;

private:
    xcb_connection_t* display_ = nullptr;
};
