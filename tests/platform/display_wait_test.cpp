// The bounded wait on the display: a start that the display never lets go of
// ends with one line that names the display and exit code 1; one that it lets
// go of in time goes on.

#include "desktop/display_wait.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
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

} // namespace
