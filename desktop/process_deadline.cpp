// SPDX-License-Identifier: MIT
#include "desktop/process_deadline.h"

#include "desktop/program_line.h"

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Ends the process from a watching thread unless the deadline is called off first.
// SetProcessDeadline marks it as set and starts the thread in Watch; CallOffProcessDeadline clears
// the mark, wakes the thread and joins it. The lock guards the mark, which both sides share.
struct TDeadline {
    std::mutex lock;
    std::condition_variable calledOff;
    bool set = false;
    std::thread watch;
};
TDeadline deadline;

void Watch(Clock::time_point at, const std::string& line, int exitCode)
{
    // Held up to _exit: a call that comes to call it off too late blocks on this lock until the
    // process ends.
    std::unique_lock held(deadline.lock);
    if (deadline.calledOff.wait_until(held, at, [] { return !deadline.set; }))
        return;
    if (!line.empty())
        SayLine(line);
    _exit(exitCode);
}

} // namespace

void SetProcessDeadline(std::chrono::milliseconds after, std::string_view line, int exitCode)
{
    CallOffProcessDeadline();
    const auto at = Clock::now() + after;
    // The thread starts with every signal blocked, so that none of the
    // process's signals is ever delivered to it.
    sigset_t all;
    sigset_t earlier;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &earlier);
    {
        const std::lock_guard held(deadline.lock);
        // Must come before the thread starts, which would otherwise find itself called off and
        // return.
        deadline.set = true;
    }
    deadline.watch = std::thread(Watch, at, std::string(line), exitCode);
    pthread_sigmask(SIG_SETMASK, &earlier, nullptr);
}

void CallOffProcessDeadline()
{
    if (!deadline.watch.joinable())
        return;
    {
        const std::lock_guard held(deadline.lock);
        deadline.set = false;
    }
    deadline.calledOff.notify_all();
    deadline.watch.join();
}
