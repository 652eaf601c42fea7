// SPDX-License-Identifier: MIT
#pragma once

// What the desktop tests look for in the process table.

#include <sys/types.h>

// Whether `pid` has ended: no such process, or a zombie that nobody has reaped
// (where PID 1 does not reap, an orphan's zombie stays).
bool ProcessGone(pid_t pid);

// From now on this process cannot fork: a seccomp filter refuses every new
// process (threads still start), as a sandbox may. For a death test's child.
void RefuseForks();
