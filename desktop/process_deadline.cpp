#include "desktop/process_deadline.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// What the handler needs, ready before the timer runs: it may do no more than
// write and end the process.
struct TDeadline {
    std::array<char, 512> line {};
    std::size_t length = 0;
    int exitCode = 0;
    // SIGALRM's handling and this thread's mask for it before the deadline.
    struct sigaction earlierAction { };
    bool wasBlocked = false;
};
TDeadline deadline;
// Set once `deadline` is filled in; clear when called off, also while a
// signal of the timer may still be on its way.
std::atomic<bool> set { false };
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

void OnDeadline(int)
{
    if (!set.load())
        return; // called off just as the timer ran out
    std::size_t written = 0;
    while (written < deadline.length) {
        const auto n
            = write(STDERR_FILENO, deadline.line.data() + written, deadline.length - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    _exit(deadline.exitCode);
}

void StopTimer()
{
    const itimerval none {};
    setitimer(ITIMER_REAL, &none, nullptr);
}

sigset_t OnlyAlarm()
{
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    return alarm;
}

} // namespace

void SetProcessDeadline(std::chrono::milliseconds after, std::string_view line, int exitCode)
{
    CallOffProcessDeadline();

    const std::size_t length = std::min(line.size(), deadline.line.size() - 1);
    std::copy_n(line.begin(), length, deadline.line.begin());
    if (length > 0)
        deadline.line[length] = '\n';
    deadline.length = length > 0 ? length + 1 : 0;
    deadline.exitCode = exitCode;

    struct sigaction action { };
    action.sa_handler = OnDeadline;
    // Called off just as it runs out, the handler returns: a system call it
    // interrupted on any thread goes on as if nothing had come.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &deadline.earlierAction);
    const sigset_t alarm = OnlyAlarm();
    sigset_t earlierMask;
    pthread_sigmask(SIG_UNBLOCK, &alarm, &earlierMask);
    deadline.wasBlocked = sigismember(&earlierMask, SIGALRM) == 1;
    set.store(true);

    const auto micros = std::max<std::chrono::microseconds::rep>(
        std::chrono::duration_cast<std::chrono::microseconds>(after).count(), 1);
    itimerval timer {};
    timer.it_value.tv_sec = static_cast<time_t>(micros / 1'000'000);
    timer.it_value.tv_usec = static_cast<suseconds_t>(micros % 1'000'000);
    setitimer(ITIMER_REAL, &timer, nullptr);
}

void CallOffProcessDeadline()
{
    if (!set.exchange(false))
        return;
    // The timer's signal may have been sent already: it is taken here, or by
    // another thread's handler, which now returns, before the earlier handling
    // is back.
    const sigset_t alarm = OnlyAlarm();
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    StopTimer();
    const timespec now {};
    while (sigtimedwait(&alarm, nullptr, &now) == SIGALRM) { }
    sigaction(SIGALRM, &deadline.earlierAction, nullptr);
    if (!deadline.wasBlocked)
        pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
}
