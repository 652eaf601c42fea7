// SPDX-License-Identifier: MIT
// The program's own lines: written whole where stderr takes them, lost at
// once where it would block, and never a change to the caller's descriptor.

#include "desktop/program_line.h"
#include "tests/desktop/blocked_stderr.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

TEST(ProgramLineDeathTest, AFullPipeLosesTheLineAtOnceAndStaysBlocking)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BlockStderr();
            // Would block for good if it waited; the test's timeout ends it then.
            SayLine("triangle: lost");
            // The caller's own description of the pipe is left blocking.
            std::_Exit((fcntl(STDERR_FILENO, F_GETFL) & O_NONBLOCK) == 0 ? 0 : 91);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ProgramLineDeathTest, ARegularFileGetsTheLineAtItsEnd)
{
    // Forked, not run again from the start: the child writes to this file.
    GTEST_FLAG_SET(death_test_style, "fast");
    char path[] = "/tmp/triangle-line-test-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "before\n", 7), 7);
    close(fd);
    EXPECT_EXIT(
        {
            const int file = open(path, O_WRONLY | O_APPEND);
            dup2(file, STDERR_FILENO);
            SayLine("triangle: said");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    unlink(path);
    EXPECT_EQ(text.str(), "before\ntriangle: said\n");
}

TEST(ProgramLineDeathTest, APipeThatIsReadGetsTheWholeLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SayLine("triangle: the whole line");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^triangle: the whole line\n$");
}

} // namespace
