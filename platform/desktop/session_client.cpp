/*
 * Forks a child that talks to the session manager and turns the text lines it writes to a pipe
 * into an outcome and later events. The constructor sets up two pipes, one carrying reports to the
 * program and one whose closing tells the child to leave. Settle has to run before NextEvent
 * yields anything, since events are read only once the outcome is Registered. Both draw on the
 * same buffer of received text, and EndClient reaps the child whichever way it ends.
 */
#include "session_client.h"

#include "xsmp_client.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The client's first look at the manager takes most of the wait; the rest is
// for the registration of a manager that answered.
constexpr auto RegistrationShare = 200ms;

int MillisecondsLeft(Clock::time_point deadline)
{
    // Rounds up, so 0.4 ms left gives 1 rather than 0, which Settle would take for a deadline
    // already passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

TSessionClient::TSessionClient(
    const std::string& networkIds, const std::string& programPath, std::chrono::milliseconds wait)
    : deadline_(Clock::now() + wait)
{
    // The -1 marks an end not opened: if the second pipe2 fails, only the first pair is closed.
    std::array<int, 2> report { -1, -1 };
    std::array<int, 2> alive { -1, -1 };
    if (pipe2(report.data(), O_CLOEXEC) != 0 || pipe2(alive.data(), O_CLOEXEC) != 0) {
        for (int fd : { report[0], report[1], alive[0], alive[1] })
            if (fd >= 0)
                close(fd);
        outcome_ = TOutcome::Refused;
        reason_ = "no pipe for the session client";
        return;
    }
    // Taken before the fork, so the child can tell whether its parent ended before the death
    // signal was set up.
    const pid_t parent = getpid();
    // What stdio holds must not be written twice.
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
        close(report[0]);
        // The child's own copy of this write end would keep alive[0] from ever reaching end of
        // file.
        close(alive[1]);
        // Ends with the program, even when the program ends by a signal while
        // the client waits inside the library.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(0);
        // libICE's transport layer prints its own complaints to stderr, past
        // any handler: the program's one line says what became of the session.
        if (const int null = open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            close(null);
        }
        // The default 1000 ms leaves 800 for the look; a wait of 200 ms or less is passed whole,
        // since subtracting would leave nothing.
        const auto look = wait > RegistrationShare ? wait - RegistrationShare : wait;
        RunXsmpClient(networkIds, programPath, report[1], alive[0], look);
    }
    // Without this close the program would hold a writer itself, and the child's end would never
    // show as end of file.
    close(report[1]);
    close(alive[0]);
    report_ = report[0];
    alive_ = alive[1];
    if (child_ < 0) {
        CloseIfOpen(report_);
        CloseIfOpen(alive_);
        outcome_ = TOutcome::Refused;
        reason_ = "no process for the session client";
        return;
    }
    // ReadReports reads until nothing is left, which would block on a quiet child without this
    // flag.
    fcntl(report_, F_SETFL, fcntl(report_, F_GETFL) | O_NONBLOCK);
}

TSessionClient::~TSessionClient()
{
    // The client leaves the session when the program's end of the pipe closes.
    CloseIfOpen(alive_);
    if (child_ > 0) {
        const auto deadline = Clock::now() + 300ms;
        while (!reportsEnded_ && MillisecondsLeft(deadline) > 0) {
            pollfd entry { report_, POLLIN, 0 };
            if (poll(&entry, 1, MillisecondsLeft(deadline)) > 0)
                ReadReports();
        }
        EndClient();
    }
    CloseIfOpen(report_);
}

void TSessionClient::EndClient()
{
    if (child_ <= 0)
        return;
    // Ended reports mean the child has let go of its pipe, so it is only waited for, not killed.
    if (!reportsEnded_)
        kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) { }
    child_ = -1;
}

bool TSessionClient::ReadReports()
{
    std::array<char, 512> buffer {};
    for (;;) {
        const ssize_t got = read(report_, buffer.data(), buffer.size());
        if (got > 0) {
            received_.append(buffer.data(), static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return true;
        // End of file and any other read error both count as the end; text already received stays
        // available to NextLine.
        reportsEnded_ = true;
        return false;
    }
}

bool TSessionClient::NextLine(std::string& line)
{
    // An unfinished line stays buffered until its newline comes, so "regis" followed by "tered\n"
    // is read as one word.
    const auto end = received_.find('\n');
    if (end == std::string::npos)
        return false;
    line = received_.substr(0, end);
    received_.erase(0, end + 1);
    return true;
}

TSessionClient::TOutcome TSessionClient::Settle()
{
    while (outcome_ == TOutcome::Pending) {
        // What came while the program was busy counts, however late it asks.
        if (!reportsEnded_)
            ReadReports();
        std::string line;
        // Stops at the line that settles the outcome, leaving events that arrived right behind
        // "registered" for NextEvent.
        while (outcome_ == TOutcome::Pending && NextLine(line)) {
            if (line == "unreachable")
                nothingListens_ = true;
            else if (line == "silent")
                outcome_ = TOutcome::Silent;
            else if (line == "registered")
                outcome_ = TOutcome::Registered;
            else if (line.starts_with("refused ")) {
                // Where nothing listens, the library's reason only says so again.
                outcome_ = nothingListens_ ? TOutcome::Unreachable : TOutcome::Refused;
                reason_ = line.substr(8);
            }
        }
        if (outcome_ != TOutcome::Pending)
            break;
        // Tested after the buffered lines, so a child that reports a refusal and exits still
        // counts as Refused.
        if (reportsEnded_) {
            outcome_ = TOutcome::Unreadable;
            break;
        }
        const int left = MillisecondsLeft(deadline_);
        if (left == 0) {
            outcome_ = nothingListens_ ? TOutcome::Unreachable : TOutcome::Silent;
            break;
        }
        pollfd entry { report_, POLLIN, 0 };
        // The result is not needed: data, timeout and interruption all lead back to a fresh read
        // and a recomputed time left.
        poll(&entry, 1, left);
    }
    if (outcome_ != TOutcome::Registered)
        EndClient();
    return outcome_;
}

std::string TSessionClient::Trouble() const
{
    switch (outcome_) {
    case TOutcome::Pending:
    case TOutcome::Registered:
        return {};
    case TOutcome::Silent:
        return "the session manager does not answer";
    case TOutcome::Unreachable:
        return "no session manager takes the connection at SESSION_MANAGER";
    case TOutcome::Refused:
        return "the session manager cannot be used (" + reason_ + ")";
    case TOutcome::Unreadable:
        return "the session manager's answer cannot be read";
    }
    return {};
}

TSessionClient::TEvent TSessionClient::NextEvent()
{
    if (outcome_ != TOutcome::Registered || child_ <= 0)
        return TEvent::None;
    ReadReports();
    std::string line;
    while (NextLine(line)) {
        if (line == "die")
            return TEvent::Die;
        if (line == "lost")
            break;
    }
    // A child that dies without writing "lost" is recognised by its ended reports.
    if (line != "lost" && !reportsEnded_)
        return TEvent::None;
    EndClient();
    return TEvent::Lost;
}
