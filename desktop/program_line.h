// SPDX-License-Identifier: MIT
#pragma once

// The program's own lines on stderr, written so that they never stop it.
//
// A stderr that does not take the line at once (a full pipe that nobody
// reads, a terminal stopped with Ctrl+S) loses the line: the window and the
// program's end never wait on it. A regular file is written as usual.

#include <string_view>

// Writes `line` and a line break in one write, or nothing when stderr would
// block. Safe to call from any thread.
void SayLine(std::string_view line);
