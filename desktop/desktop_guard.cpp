#include "desktop/desktop_guard.h"

#include "desktop/xsmp_client.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// One line to the program; a line is far shorter than a pipe's atomic write,
// so the guard's two threads never mix their lines.
void WriteLine(int fd, std::string line)
{
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // the program has gone
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool ProgramGone(int aliveFd)
{
    pollfd entry { aliveFd, POLLIN, 0 };
    return poll(&entry, 1, 0) > 0;
}

} // namespace

TDesktopGuard::TDesktopGuard(
    const TPeers& peers, std::chrono::milliseconds busWait, std::chrono::milliseconds sessionWait)
    : busDeadline_(Clock::now() + busWait)
    , sessionDeadline_(Clock::now() + sessionWait)
    , asksBuses_(peers.Buses)
    , asksSession_(!peers.SessionManager.empty())
{
    busesSettled_ = !asksBuses_;
    if (!asksSession_)
        session_ = TSession::Refused;
    if (!asksBuses_ && !asksSession_)
        return;
    std::array<int, 2> report { -1, -1 };
    std::array<int, 2> alive { -1, -1 };
    if (pipe2(report.data(), O_CLOEXEC) != 0 || pipe2(alive.data(), O_CLOEXEC) != 0) {
        for (int fd : { report[0], report[1], alive[0], alive[1] })
            if (fd >= 0)
                close(fd);
        reportsEnded_ = true;
        sessionReason_ = "no pipe for the session client";
        return;
    }
    const pid_t parent = getpid();
    // What stdio holds must not be written twice.
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
        close(report[0]);
        close(alive[1]);
        // Ends with the program, even when the program ends by a signal while
        // the guard waits inside a library.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(0);
        RunGuard(peers, report[1], alive[0]);
    }
    close(report[1]);
    close(alive[0]);
    report_ = report[0];
    alive_ = alive[1];
    if (child_ < 0) {
        CloseIfOpen(report_);
        CloseIfOpen(alive_);
        reportsEnded_ = true;
        sessionReason_ = "no process for the session client";
        return;
    }
    fcntl(report_, F_SETFL, fcntl(report_, F_GETFL) | O_NONBLOCK);
}

void TDesktopGuard::RunGuard(const TPeers& peers, int reportFd, int aliveFd)
{
    // Its own process group, so that what the libraries start for it (a
    // bus's unixexec: process, dbus-launch) ends with it.
    setpgid(0, 0);
    // The signals that end the session reach the program, which ends the
    // guard; until then the session client leaves in an orderly way.
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);
    // The libraries' transports print their own complaints to stderr: the
    // program's one line says what became of the peer.
    if (const int null = open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    std::thread session;
    if (!peers.SessionManager.empty())
        session = std::thread([&peers, reportFd, aliveFd] {
            RunXsmpClient(
                peers.SessionManager, peers.ProgramPath,
                [reportFd](
                    std::string_view line) { WriteLine(reportFd, "session " + std::string(line)); },
                aliveFd);
            if (ProgramGone(aliveFd))
                _exit(0);
        });
    if (peers.Buses)
        TakeBusSteps(peers.BusPlan, [reportFd](TBusStep step) {
            WriteLine(reportFd, std::string("bus ") + static_cast<char>(step));
        });
    if (session.joinable())
        session.join();
    _exit(0);
}

TDesktopGuard::~TDesktopGuard()
{
    // The session client leaves the session when the program's end of the
    // pipe closes.
    CloseIfOpen(alive_);
    if (child_ > 0 && (session_ == TSession::Registered || session_ == TSession::Die)) {
        const auto deadline = Clock::now() + 300ms;
        while (!reportsEnded_ && MillisecondsLeft(deadline) > 0) {
            pollfd entry { report_, POLLIN, 0 };
            if (poll(&entry, 1, MillisecondsLeft(deadline)) > 0)
                ReadReports();
        }
    }
    EndGuard();
    CloseIfOpen(report_);
}

void TDesktopGuard::EndGuard()
{
    if (child_ <= 0)
        return;
    kill(-child_, SIGKILL);
    kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) { }
    child_ = -1;
}

void TDesktopGuard::EndIfIdle()
{
    const bool sessionKept = session_ == TSession::Registered || session_ == TSession::Pending;
    if (busesSettled_ && !sessionKept)
        EndGuard();
}

bool TDesktopGuard::ReadReports()
{
    std::array<char, 512> buffer {};
    while (!reportsEnded_) {
        const ssize_t got = read(report_, buffer.data(), buffer.size());
        if (got > 0) {
            received_.append(buffer.data(), static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        reportsEnded_ = true;
    }
    for (auto end = received_.find('\n'); end != std::string::npos; end = received_.find('\n')) {
        TakeLine(received_.substr(0, end));
        received_.erase(0, end + 1);
    }
    return !reportsEnded_;
}

void TDesktopGuard::TakeLine(const std::string& line)
{
    if (line.size() == 5 && line.starts_with("bus ")
        && line[4] >= static_cast<char>(TBusStep::SessionBus)
        && line[4] <= static_cast<char>(TBusStep::Done)) {
        busStep_ = static_cast<TBusStep>(line[4]);
        busStepSeen_ = true;
        return;
    }
    if (!line.starts_with("session "))
        return;
    const std::string event = line.substr(8);
    if (event == "registered")
        sessionReported_ = TSession::Registered;
    else if (event == "die")
        sessionReported_ = TSession::Die;
    else if (event == "lost")
        sessionReported_ = TSession::Lost;
    else if (event.starts_with("refused ")) {
        sessionReported_ = TSession::Refused;
        sessionReason_ = event.substr(8);
    }
}

TDesktopGuard::TBuses TDesktopGuard::AwaitBuses()
{
    if (busesSettled_)
        return TBuses::Answered;
    const auto done = [this] { return busStepSeen_ && busStep_ == TBusStep::Done; };
    for (;;) {
        const bool reporting = ReadReports();
        const int left = MillisecondsLeft(busDeadline_);
        if (done() || !reporting || left == 0)
            break;
        pollfd entry { report_, POLLIN, 0 };
        poll(&entry, 1, left);
    }
    busesSettled_ = true;
    // Named, the accessibility bus is the only one asked. Between the
    // launcher and the display the display itself is slow: Qt waits on it in
    // any case, and the display's own wait bounds that.
    const char* named = std::getenv("AT_SPI_BUS_ADDRESS");
    const bool sessionBusSilent
        = !(named && *named) && (!busStepSeen_ || busStep_ == TBusStep::SessionBus);
    TBuses verdict = TBuses::Answered;
    if (sessionBusSilent)
        verdict = TBuses::SessionBusSilent;
    else if (!done() && busStep_ != TBusStep::Launcher)
        verdict = TBuses::AccessibilityBusSilent;
    EndIfIdle();
    return verdict;
}

TDesktopGuard::TSession TDesktopGuard::NextSessionEvent()
{
    if (!asksSession_ || child_ <= 0)
        return session_;
    ReadReports();
    const TSession before = session_;
    switch (sessionReported_) {
    case TSession::Pending:
        if (reportsEnded_)
            session_ = TSession::Unreadable;
        break;
    case TSession::Registered:
        session_ = reportsEnded_ ? TSession::Lost : TSession::Registered;
        break;
    default:
        session_ = sessionReported_;
        break;
    }
    if (session_ == TSession::Registered && before == TSession::Registered)
        return TSession::Pending; // nothing new
    // After the session's end the client closes its connection itself.
    if (session_ != TSession::Registered && session_ != TSession::Pending
        && session_ != TSession::Die)
        EndIfIdle();
    return session_;
}

std::chrono::milliseconds TDesktopGuard::SessionWaitLeft() const
{
    return std::chrono::milliseconds(MillisecondsLeft(sessionDeadline_));
}

TDesktopGuard::TSession TDesktopGuard::GiveUpSession()
{
    if (NextSessionEvent() == TSession::Pending && session_ == TSession::Pending) {
        session_ = TSession::Silent;
        EndIfIdle();
    }
    return session_;
}

std::string TDesktopGuard::SessionTrouble() const
{
    switch (session_) {
    case TSession::Pending:
    case TSession::Registered:
    case TSession::Die:
        return {};
    case TSession::Silent:
        return "the session manager does not answer";
    case TSession::Refused:
        return "the session manager cannot be used (" + sessionReason_ + ")";
    case TSession::Unreadable:
        return "the session manager's answer cannot be read";
    case TSession::Lost:
        return "the session manager has gone";
    }
    return {};
}
