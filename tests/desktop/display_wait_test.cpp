// SPDX-License-Identifier: MIT
// The bounded wait on the display: a start that the display never lets go of
// ends with one line that names the display and exit code 1; one that it lets
// go of in time goes on.

#include "desktop/display_wait.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Stands in for a connection that never returns.
[[noreturn]] void Hang()
{
    for (;;)
        std::this_thread::sleep_for(1s);
}

TEST(DisplayWaitDeathTest, AStartThatNeverGetsAnAnswerEndsWithOneLineAndExitCode1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DISPLAY", ":42", 1);
            unsetenv("XAUTHORITY");
            TDisplayWait wait("triangle", 50ms);
            Hang();
        },
        testing::ExitedWithCode(1),
        "^triangle: cannot open its window: the display :42 does not answer\n$");
}

TEST(DisplayWaitDeathTest, AnAuthorityFileThatIsNoPlainFileIsNamed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DISPLAY", ":42", 1);
            setenv("XAUTHORITY", "/dev/zero", 1);
            TDisplayWait wait("triangle", 50ms);
            Hang();
        },
        testing::ExitedWithCode(1),
        "^triangle: cannot open its window: the display :42 does not answer, or its "
        "authority file /dev/zero cannot be read\n$");
}

TEST(DisplayWaitDeathTest, AnAnswerInTimeEndsTheWait)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            {
                TDisplayWait wait("triangle", 200ms);
                wait.Done();
            }
            // Well past the wait: nothing ends the program but this.
            std::this_thread::sleep_for(400ms);
            std::_Exit(7);
        },
        testing::ExitedWithCode(7), "^$");
}

// Qt's platforms that connect to no display: nothing to wait on, so nothing
// is set up, not even a timer or a signal's handler.
TEST(DisplayWait, APlatformWithoutADisplayIsNotWaitedOn)
{
    for (const char* platforms :
        { "offscreen", "minimal", "offscreen:fontengine=freetype", "offscreen;minimal" }) {
        setenv("QT_QPA_PLATFORM", platforms, 1);
        setenv("DISPLAY", ":42", 1);
        struct sigaction before = {};
        sigaction(SIGALRM, nullptr, &before);
        const TDisplayWait wait("triangle", 50ms);
        itimerval timer {};
        getitimer(ITIMER_REAL, &timer);
        struct sigaction during = {};
        sigaction(SIGALRM, nullptr, &during);
        EXPECT_EQ(timer.it_value.tv_sec, 0) << platforms;
        EXPECT_EQ(timer.it_value.tv_usec, 0) << platforms;
        EXPECT_EQ(during.sa_handler, before.sa_handler) << platforms;
    }
}

TEST(DisplayWaitDeathTest, APlatformListWithADisplayInItIsWaitedOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "offscreen;xcb", 1);
            setenv("DISPLAY", ":42", 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("XAUTHORITY");
            TDisplayWait wait("triangle", 50ms);
            Hang();
        },
        testing::ExitedWithCode(1),
        "^triangle: cannot open its window: the display :42 does not answer\n$");
}

} // namespace
