#pragma once

// TDesktopConnection: the program's start on its desktop, beside what Qt does,
// and the watch on the display once it runs. The application object knows the
// desktop through this alone.
//
// Before Qt's application object connects: where an X display is named and the
// user chose no platform, Qt's X11 platform is taken, which lets the program
// place its window where it is designed to open. On X11 a session manager that
// takes the connection and never answers is left out (session_manager.h), and
// a write to a server that has gone fails instead of ending the program
// (x11_desktop.h). Once connected, the display's loss ends the program with
// one line and exit code 1.

#include "x11_desktop.h"

#include <string>
#include <string_view>

class QString;

class TDesktopConnection {
public:
    // Before the QGuiApplication is made.
    static void Prepare(std::string_view programName);
    // Takes the connection of the QGuiApplication that exists now.
    void Connected();
    // When `message`, from Qt, or the connection says that the display has
    // gone: says so in one line on stderr that names `programName`, and ends
    // the program with exit code 1.
    void LeaveIfLost(const QString& message, const std::string& programName) const;

private:
    TX11Display display_;
};
