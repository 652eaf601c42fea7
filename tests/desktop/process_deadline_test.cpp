// SPDX-License-Identifier: MIT
// The process's deadline: one that runs out ends the process at once with its
// line and exit code, whatever the main thread waits for and whether or not
// stderr takes the line; one called off in time ends nothing, and neither
// changes the caller's SIGALRM handling or its interval timer.

#include "desktop/process_deadline.h"
#include "tests/desktop/blocked_stderr.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Stands in for a wait inside a library that never returns.
[[noreturn]] void Hang()
{
    for (;;)
        pause();
}

struct TRunOut {
    const char* line;
    int exitCode;
    const char* stderrPattern;
};

class ProcessDeadlineDeathTest : public testing::TestWithParam<TRunOut> { };

TEST_P(ProcessDeadlineDeathTest, ARunOutDeadlineEndsTheProcessWithItsLineAndExitCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TRunOut& c = GetParam();
    EXPECT_EXIT(
        {
            signal(SIGALRM, SIG_DFL);
            SetProcessDeadline(50ms, c.line, c.exitCode);
            Hang();
        },
        testing::ExitedWithCode(c.exitCode), c.stderrPattern);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessDeadlineDeathTest,
    testing::Values(TRunOut { "triangle: gave up", 1, "^triangle: gave up\n$" },
        // The end's deadline: exit code 0, nothing said.
        TRunOut { "", 0, "^$" }, TRunOut { "", 7, "^$" }));

TEST(ProcessDeadlineDeathTest, TheLaterOfTwoDeadlinesIsTheOneThatCounts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetProcessDeadline(50ms, "first", 3);
            SetProcessDeadline(200ms, "second", 4);
            std::this_thread::sleep_for(100ms);
            std::fputs("past the first\n", stderr);
            Hang();
        },
        testing::ExitedWithCode(4), "^past the first\nsecond\n$");
}

TEST(ProcessDeadlineDeathTest, ADeadlineThatRunsOutWhileTheThreadThatSetItBlocksSIGALRMStillEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Another thread, unblocked, takes the signal.
            std::thread waiting([] { Hang(); });
            waiting.detach();
            SetProcessDeadline(50ms, "ended", 5);
            sigset_t alarm;
            sigemptyset(&alarm);
            sigaddset(&alarm, SIGALRM);
            pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
            Hang();
        },
        testing::ExitedWithCode(5), "^ended\n$");
}

void CountAlarm(int) { }

struct TEarlier {
    const char* name;
    void (*handler)(int);
};

class ProcessDeadlineCalledOff : public testing::TestWithParam<TEarlier> { };

TEST_P(ProcessDeadlineCalledOff, EndsNothingAndGivesSIGALRMItsEarlierHandling)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TEarlier& earlier = GetParam();
    EXPECT_EXIT(
        {
            struct sigaction before = {};
            before.sa_handler = earlier.handler;
            sigemptyset(&before.sa_mask);
            sigaction(SIGALRM, &before, nullptr);

            SetProcessDeadline(100ms, "too late", 1);
            CallOffProcessDeadline();
            // Well past the deadline: nothing ends the program but this.
            std::this_thread::sleep_for(300ms);

            struct sigaction after = {};
            sigaction(SIGALRM, nullptr, &after);
            itimerval timer {};
            getitimer(ITIMER_REAL, &timer);
            sigset_t blocked;
            pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
            const bool restored = after.sa_handler == earlier.handler && timer.it_value.tv_sec == 0
                && timer.it_value.tv_usec == 0 && sigismember(&blocked, SIGALRM) == 0;
            std::_Exit(restored ? 7 : 8);
        },
        testing::ExitedWithCode(7), "^$");
}

INSTANTIATE_TEST_SUITE_P(Earlier, ProcessDeadlineCalledOff,
    testing::Values(TEarlier { "Default", SIG_DFL }, TEarlier { "Ignored", SIG_IGN },
        TEarlier { "Caught", &CountAlarm }),
    [](const testing::TestParamInfo<TEarlier>& p) { return std::string(p.param.name); });

TEST(ProcessDeadlineDeathTest, AStderrThatBlocksLosesTheLineAndTheProcessStillEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BlockStderr();
            SetProcessDeadline(50ms, "triangle: gave up", 6);
            Hang();
        },
        testing::ExitedWithCode(6), "");
}

// A caller's time limit, set before the program started, ends it by SIGALRM
// as it would end any program: while a deadline is set, and after it is
// called off.
TEST(ProcessDeadlineDeathTest, AnInheritedIntervalTimerKeepsRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool calledOff : { false, true })
        EXPECT_EXIT(
            {
                signal(SIGALRM, SIG_DFL);
                itimerval limit {};
                limit.it_value.tv_usec = 200'000;
                setitimer(ITIMER_REAL, &limit, nullptr);
                SetProcessDeadline(10s, "too late", 1);
                if (calledOff)
                    CallOffProcessDeadline();
                Hang();
            },
            testing::KilledBySignal(SIGALRM), "");
}

} // namespace
