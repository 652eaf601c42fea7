// SPDX-License-Identifier: MIT
// The program's end: a Qt teardown that never finishes does not keep the
// process. It ends 2 s later with the exit code it was given, its buffered
// output written out, and nothing else said.

#include "platform/application.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Called while Qt destroys its application object, as the platform's own
// teardown is: a wait there that nothing ends.
void HangInTeardown()
{
    for (;;)
        pause();
}

// The program's main, with a teardown that never ends; returns only if the
// process outlives it.
int MainWithAHungTeardown(int exitCode)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("SESSION_MANAGER");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    int argc = 1;
    char name[] = "triangle";
    char* argv[] = { name, nullptr };
    // Whatever is still buffered at the end reaches stderr first.
    static char buffer[BUFSIZ];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
    TApplication application(argc, argv);
    qAddPostRoutine(&HangInTeardown);
    std::fputs("written before the end", stderr);
    return application.ExitWith(exitCode);
}

TEST(ApplicationEndDeathTest, AHungTeardownEndsWithTheExitCodeAndTheOutputWrittenOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(100 + MainWithAHungTeardown(3)), testing::ExitedWithCode(3),
        "^written before the end$");
}

} // namespace
