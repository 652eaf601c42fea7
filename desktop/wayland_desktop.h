// SPDX-License-Identifier: MIT
#pragma once

// What the program does with a Wayland compositor itself, beside what Qt does.
//
// Implements: the compositor lost while running gives one line on stderr and
// exit code 1, however often and from whichever thread Qt tells it (Qt's own
// event thread and the main thread may both find the connection broken).
// Leaves out: everything else; Qt alone speaks to the compositor.

#include <string>

class QString;

// Whether `message`, from Qt, says that the connection to the compositor is gone.
bool WaylandConnectionLost(const QString& message);

// Says in one line on stderr that `programName` lost its compositor, and ends
// the program with exit code 1 without running anything else of it. A second
// caller meanwhile waits for the end instead of saying it again.
[[noreturn]] void LeaveForLostCompositor(const std::string& programName);
