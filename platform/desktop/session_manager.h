#pragma once

// A first look at the desktop's session manager, with a short wait.
//
// libICE waits without limit for a manager's first answer. ICE has both ends
// send their byte order as soon as a connection is open, so a live manager
// speaks first, before any authentication: the session client
// (xsmp_client.h) looks first, and leaves out a manager that takes the
// connection and says nothing. The look reads the addresses as libICE does,
// but nothing depends on that alone: the client runs in a process of its own.
// Leaves out: managers that answer the first message and stall later (the
// client's process bounds those).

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
// comma-separated "local/host:path", "unix/host:path" or "tcp/host:port"; a
// relative path names a socket in /tmp/.ICE-unix, "@path" one in the abstract
// namespace) that takes a connection,
// waiting at most `wait` in all.
TSessionManagerProbe ProbeSessionManager(
    std::string_view networkIds, std::chrono::milliseconds wait);
