#pragma once

// The desktop's session manager, asked before Qt talks to it.
//
// Qt's X11 platform opens its session-management connection (XSMP over ICE)
// while the application object is being made, and waits without limit for the
// manager's first answer. A manager that accepts the connection and never
// answers would keep the window from ever opening. So the manager that
// SESSION_MANAGER names is asked first, with a short wait: ICE has both ends
// send their byte order as soon as a connection is open, so a live manager
// speaks first, before any authentication.
// Leaves out: managers that answer the first message and stall later.

#include <chrono>
#include <string_view>

// What became of asking the session manager.
enum class TSessionManagerProbe {
    NoneNamed, // SESSION_MANAGER is empty or unset
    Unreachable, // no address in it takes a connection; Qt finds that out at once
    Answered, // the manager spoke within the wait, or hung up
    Silent, // a connection was taken and nothing came back within the wait
};

// Asks the manager at the first address of `networkIds` (SESSION_MANAGER's
// comma-separated "local/host:path", "unix/host:path" or "tcp/host:port")
// that takes a connection, waiting at most `wait` in all.
TSessionManagerProbe ProbeSessionManager(
    std::string_view networkIds, std::chrono::milliseconds wait);

// Leaves SESSION_MANAGER for Qt unless the manager it names is silent; then
// removes it, so the program starts without session management, and says so
// in one line on stderr.
void DropSilentSessionManager(
    std::string_view programName, std::chrono::milliseconds wait = std::chrono::seconds(2));
