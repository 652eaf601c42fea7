// SPDX-License-Identifier: MIT
#pragma once

// What the program does with the X11 desktop itself, beside what Qt does. This
// is the one place that talks to the X server directly.
//
// Implements:
// - the frame extents, asked of the window manager before the window is first
//   shown, so that the window opens with its outer frame where it is designed
//   to be, without a jump; told later, they still give it that frame;
// - a window that another program destroys under the program is closed, as
//   the desktop closes it;
// - a screen that Qt cannot paint on (fewer than 15 bits of true colour, such
//   as 8-bit palettes) is found before anything is painted, and the start
//   ends with one line on stderr, where Qt would crash;
// - the display lost while running gives one line on stderr and exit code 1,
//   however the loss shows: Qt's warning, a broken connection, or a write to
//   the server's closed socket (which would otherwise end the program with
//   SIGPIPE).
// Leaves out: all of it on Wayland and on the offscreen platform, where Qt
// alone speaks to the desktop.

#include <QMargins>
#include <QRect>
#include <optional>
#include <string>

class QString;
class QWidget;
class QWindow;
struct xcb_connection_t;

// The frame's left, top, right and bottom widths; nothing where no X11 window
// manager answers (Wayland, a bare X server, the offscreen platform).
std::optional<QMargins> AskFrameExtents(QWindow& window);

// When the window manager tells the frame's extents after the wait of
// AskFrameExtents, `window` takes the outer size and place `outer`, once.
void TakeFrameWhenTold(QWidget& window, QRect outer);

// From now on `window` closes when another program destroys its native
// window. The watch goes with the window.
void CloseWhenDestroyedElsewhere(QWidget& window);

// Why the program cannot draw `window` on the screen it is on, or nothing.
// Makes the window's native window when it has none yet.
std::optional<std::string> UndrawableScreen(QWidget& window);

// Before the application object connects: a write to a server that has gone
// fails instead of ending the program, and the loss is reported as below.
void PrepareForDisplayLoss();

// The running application's connection to its X server; none off X11.
xcb_connection_t* X11Connection();

// Whether `message`, from Qt, or the state of `connection` says the server
// has gone away.
bool X11DisplayLost(xcb_connection_t* connection, const QString& message);

// Says in one line on stderr that `programName` lost its display, and ends the
// program with exit code 1 without running anything else of it.
[[noreturn]] void LeaveForLostDisplay(const std::string& programName);
