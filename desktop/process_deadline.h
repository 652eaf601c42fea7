#pragma once

// A deadline for the whole process: unless it is called off in time, the
// process writes one line on stderr and ends at once with a given exit code,
// whatever its threads are waiting for. It is for the few moments where the
// program waits inside a library that may never return: the connection to the
// display, Qt's teardown. One deadline at a time.
//
// It costs no thread: a one-shot timer of the process (setitimer), whose
// signal, SIGALRM, is caught while the deadline is set, on whichever thread
// the kernel picks; calling it off gives SIGALRM back its earlier handling.

#include <chrono>
#include <string_view>

// From now on, unless CallOffProcessDeadline comes first, the process ends
// `after` from now: `line` on stderr (none when it is empty; a line break is
// added), then exit code `exitCode`. A deadline set before is replaced.
void SetProcessDeadline(std::chrono::milliseconds after, std::string_view line, int exitCode);

// No deadline any more; SIGALRM is handled as before the deadline was set.
void CallOffProcessDeadline();
