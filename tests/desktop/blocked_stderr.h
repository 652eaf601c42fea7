// SPDX-License-Identifier: MIT
// A stderr that takes nothing more, for the tests of the program's lines and its deadline.
#pragma once

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// Makes stderr a pipe that is full and that nobody reads; a blocking write to it never
// returns. For a death test's child alone: the pipe's ends stay open until it exits.
inline void BlockStderr()
{
    std::array<int, 2> ends {};
    if (pipe(ends.data()) != 0)
        std::_Exit(90);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::array<char, 4096> page {};
    while (write(ends[1], page.data(), page.size()) > 0) { }
    fcntl(ends[1], F_SETFL, 0);
    dup2(ends[1], STDERR_FILENO);
}
