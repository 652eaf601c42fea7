// SPDX-License-Identifier: MIT
#pragma once

// What the probes that drive programs from outside on an X server share:
// failing with one line, starting a program quietly, and finding and watching
// the windows a program makes (by _NET_WM_PID, with a DAMAGE watch each).

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace bench {

using Clock = std::chrono::steady_clock;

[[noreturn]] inline void Fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    std::exit(2);
}

inline double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Starts `path` with fork and exec, with `env` set and `keepFd` left open
// across the exec. What the program says on the way up is the same for every
// run and is not measured; an exec that fails shows as exit status 127.
inline pid_t StartQuietly(const std::string& path,
    const std::vector<std::pair<std::string, std::string>>& env, int keepFd = -1)
{
    const pid_t pid = fork();
    if (pid < 0)
        Fail(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        if (keepFd >= 0)
            fcntl(keepFd, F_SETFD, 0);
        if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

inline xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    auto* reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Whether the window's _NET_WM_PID (the atom `pidAtom`) is `pid`.
inline bool OwnedBy(
    xcb_connection_t* connection, xcb_atom_t pidAtom, xcb_window_t window, pid_t pid)
{
    auto* reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    bool owned = false;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
        owned = value == static_cast<std::uint32_t>(pid);
    }
    std::free(reply);
    return owned;
}

// Sends what is queued and drops every event read so far.
inline void DropEvents(xcb_connection_t* connection)
{
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
}

// A DAMAGE watch on a new window, reported when its damage stops being empty,
// and its structure's events (MapNotify) selected.
inline xcb_damage_damage_t WatchWindow(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_damage_damage_t damage = xcb_generate_id(connection);
    // Fails harmlessly for input-only windows: the error is read and dropped.
    xcb_damage_create(connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    return damage;
}

} // namespace bench
