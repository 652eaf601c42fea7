// SPDX-License-Identifier: MIT
#include "desktop/helper_process.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Forks a helper into a process group of its own, gathers the bytes it reports over a non-blocking
// socket, and kills and reaps it. The child passes through BecomeHelper, runs the body and
// finishes in EndHelperGroup instead of going on into the caller's code. In the parent, Read notes
// the end of the reports in ended_, ReadUntil polls between calls of Read, and Leave goes through
// ReadUntil to End.
void EndGroupOnSignal(int) { EndHelperGroup(); }

} // namespace

bool BecomeHelper(pid_t parent)
{
    setpgid(0, 0);
    struct sigaction action = {};
    action.sa_handler = EndGroupOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // A signal mask is inherited over fork; a SIGTERM still blocked would stay pending and not end
    // the group.
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that ended before the prctl call sends no death signal any more; the changed parent
    // id shows it.
    if (getppid() != parent)
        return false;
    if (const int null = open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
        for (const int fd : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
            dup2(null, fd);
        close(null);
    }
    return true;
}

void EndHelperGroup()
{
    // Process 0 stands for the caller's own group, so the setpgid in BecomeHelper must come first,
    // or the program's group would be killed.
    kill(0, SIGKILL);
    _exit(0);
}

void ReportByte(int fd, char event)
{
    while (write(fd, &event, 1) < 0 && errno == EINTR) { }
}

THelperProcess::THelperProcess(const std::function<void(int)>& body)
{
    std::array<int, 2> ends { -1, -1 };
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        failure_ = std::string("no socket pair: ") + std::strerror(errno);
        ended_ = true;
        return;
    }
    const pid_t parent = getpid();
    std::fflush(nullptr); // what stdio holds must not be written twice
    process_ = fork();
    if (process_ == 0) {
        close(ends[0]);
        if (BecomeHelper(parent))
            body(ends[1]);
        EndHelperGroup();
    }
    // While the parent held a copy of the helper's end, report_ would not read end of file.
    close(ends[1]);
    if (process_ > 0)
        setpgid(process_, process_); // so that End reaches the group from the start
    if (process_ < 0) {
        failure_ = std::string("the fork failed: ") + std::strerror(errno);
        close(ends[0]);
        ended_ = true;
        return;
    }
    report_ = ends[0];
    fcntl(report_, F_SETFL, O_NONBLOCK);
}

THelperProcess::THelperProcess(pid_t process, int reportFd)
    : process_(process)
    , report_(reportFd)
{
    fcntl(report_, F_SETFD, FD_CLOEXEC);
    fcntl(report_, F_SETFL, O_NONBLOCK);
}

THelperProcess::~THelperProcess()
{
    End();
    if (report_ >= 0)
        close(report_);
}

std::string THelperProcess::Read()
{
    std::string got;
    std::array<char, 256> buffer {};
    while (!ended_) {
        const ssize_t n = read(report_, buffer.data(), buffer.size());
        if (n > 0)
            got.append(buffer.data(), static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else {
            // EAGAIN only means that nothing is waiting now; end of file or another error ends the
            // reports for good.
            ended_ = n == 0 || errno != EAGAIN;
            break;
        }
    }
    return got;
}

std::string THelperProcess::ReadUntil(std::chrono::steady_clock::time_point deadline, char last)
{
    std::string got;
    for (;;) {
        got += Read();
        // Rounded up: 0.4 ms left gives a poll of 1 ms, where 0 would return before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if ((last != '\0' && !got.empty() && got.back() == last) || ended_ || left.count() <= 0)
            return got;
        pollfd entry { report_, POLLIN, 0 };
        poll(&entry, 1, static_cast<int>(left.count()));
    }
}

void THelperProcess::Leave(std::chrono::milliseconds wait)
{
    if (process_ <= 0)
        return;
    // Closes the sending half only, so the helper reads end of file while its last bytes still
    // arrive here.
    shutdown(report_, SHUT_WR);
    ReadUntil(std::chrono::steady_clock::now() + wait);
    End();
}

void THelperProcess::End()
{
    if (process_ <= 0)
        return;
    kill(-process_, SIGKILL);
    kill(process_, SIGKILL);
    while (waitpid(process_, nullptr, 0) < 0 && errno == EINTR) { }
    // Once reaped, the process id may be given to another process; -1 turns a second End into
    // nothing.
    process_ = -1;
}
