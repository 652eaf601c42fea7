// SPDX-License-Identifier: MIT
#pragma once

// A deadline for the whole process: unless it is called off in time, the
// process writes one line on stderr and ends at once with a given exit code,
// whatever its other threads are waiting for. It is for the few moments where
// the program waits inside a library that may never return: the connection to
// the display, Qt's teardown. One deadline at a time.
//
// A thread of its own waits for it, with every signal blocked: the caller's
// interval timers, signal handlers and signal masks stay as they were, so a
// time limit that the caller set before exec (ITIMER_REAL, SIGALRM) still
// runs and still ends the program.

#include <chrono>
#include <string_view>

// From now on, unless CallOffProcessDeadline comes first, the process ends
// `after` from now: `line` on stderr (none when it is empty; a line break is
// added; lost when stderr would block), then exit code `exitCode`. A deadline
// set before is replaced.
void SetProcessDeadline(std::chrono::milliseconds after, std::string_view line, int exitCode);

// No deadline any more; its thread has ended when this returns.
void CallOffProcessDeadline();
