// Asking the session and accessibility buses whether they answer: listeners on
// unix sockets stand in for buses that stay silent, hang up, refuse, or answer
// the authentication and then say nothing more; a bus daemon of the system's,
// when there is one, for a bus that answers.

#include "bound_sockets.h"
#include "desktop/session_bus.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

enum class TManner { Silent, HangsUp, RefusesAuth, AuthThenSilent, Dribbles };

// A listener on a unix socket of its own that treats each connection as told.
class TFakeBus {
public:
    explicit TFakeBus(TManner manner)
        : manner_(manner)
    {
        path_ = FreshSocketPath("triangle-bus-test");
        fd_ = BindUnixSocket(path_);
        EXPECT_EQ(listen(fd_, 4), 0);
        thread_ = std::thread([this] { Serve(); });
    }
    TFakeBus(const TFakeBus&) = delete;
    TFakeBus& operator=(const TFakeBus&) = delete;
    ~TFakeBus()
    {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        if (client_ >= 0)
            shutdown(client_, SHUT_RDWR);
        thread_.join();
        close(fd_);
        if (client_ >= 0)
            close(client_);
        unlink(path_.c_str());
    }

    std::string Address() const { return "unix:path=" + path_; }
    bool Connected() const { return connected_; }

private:
    // Reads up to the end of the client's first line, the authentication.
    bool ReadLine()
    {
        std::string line;
        char c;
        while (line.size() < 4096 && recv(client_, &c, 1, 0) == 1) {
            line.push_back(c);
            if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
                return true;
        }
        return false;
    }

    void Say(const char* text)
    {
        [[maybe_unused]] const auto sent = send(client_, text, std::strlen(text), MSG_NOSIGNAL);
    }

    void Serve()
    {
        client_ = accept(fd_, nullptr, nullptr);
        if (client_ < 0)
            return;
        connected_ = true;
        switch (manner_) {
        case TManner::Silent:
            break;
        case TManner::HangsUp:
            shutdown(client_, SHUT_RDWR);
            break;
        case TManner::RefusesAuth:
            if (ReadLine())
                Say("REJECTED DBUS_COOKIE_SHA1\r\n");
            break;
        case TManner::AuthThenSilent:
            if (ReadLine())
                Say("OK 0123456789abcdef0123456789abcdef\r\n");
            break;
        case TManner::Dribbles:
            // A byte now and then, never a whole line.
            while (!stop_) {
                Say("O");
                std::this_thread::sleep_for(20ms);
            }
            break;
        }
    }

    TManner manner_;
    int fd_ = -1;
    int client_ = -1;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> connected_ = false;
    std::string path_;
    std::thread thread_;
};

// No socket is bound here.
const std::string Nowhere = "unix:path=/tmp/triangle-bus-test-nobody-listens";

TBusAddresses Session(const std::string& address) { return { address, {}, false }; }

TEST(SessionBusProbe, NoBusNamedOrNoneListeningNeedsNoWait)
{
    EXPECT_EQ(ProbeBuses(Session(""), 100ms), TBusProbe::NotAsked);
    EXPECT_EQ(ProbeBuses(Session(Nowhere), 100ms), TBusProbe::Answered);
    EXPECT_EQ(
        ProbeBuses(Session("unix:abstract=/triangle-bus-test-nobody"), 100ms), TBusProbe::Answered);
    // Kinds of address the bus library knows and the probe does not: left to Qt.
    EXPECT_EQ(ProbeBuses(Session("unixexec:path=/bin/false"), 100ms), TBusProbe::NotAsked);
    EXPECT_EQ(ProbeBuses(Session("autolaunch:"), 100ms), TBusProbe::NotAsked);
}

struct TCase {
    const char* Name;
    TManner Manner;
    TBusProbe Expected;
};

class SessionBusKinds : public testing::TestWithParam<TCase> { };

TEST_P(SessionBusKinds, EachKindOfPeerOnTheSessionBus)
{
    const TCase& c = GetParam();
    TFakeBus bus(c.Manner);
    EXPECT_EQ(ProbeBuses(Session(bus.Address()), 300ms), c.Expected);
    EXPECT_TRUE(bus.Connected());
}

INSTANTIATE_TEST_SUITE_P(All, SessionBusKinds,
    testing::Values(TCase { "silent", TManner::Silent, TBusProbe::SessionBusSilent },
        TCase { "hangs_up", TManner::HangsUp, TBusProbe::Answered },
        TCase { "refuses_the_authentication", TManner::RefusesAuth, TBusProbe::Answered },
        TCase { "silent_after_the_authentication", TManner::AuthThenSilent,
            TBusProbe::SessionBusSilent },
        TCase { "dribbles", TManner::Dribbles, TBusProbe::SessionBusSilent }),
    [](const testing::TestParamInfo<TCase>& kind) { return std::string(kind.param.Name); });

TEST(SessionBusProbe, TheAccessibilityBusNamedAloneIsAskedAlone)
{
    TFakeBus silent(TManner::Silent);
    TFakeBus session(TManner::Silent);
    EXPECT_EQ(ProbeBuses({ session.Address(), silent.Address(), false }, 300ms),
        TBusProbe::AccessibilityBusSilent);
    EXPECT_FALSE(session.Connected());

    TFakeBus refusing(TManner::RefusesAuth);
    EXPECT_EQ(ProbeBuses({ "", refusing.Address(), false }, 300ms), TBusProbe::Answered);
}

TEST(SessionBusProbe, TheFirstAddressThatTakesTheConnectionDecides)
{
    TFakeBus silent(TManner::Silent);
    TFakeBus refusing(TManner::RefusesAuth);
    EXPECT_EQ(ProbeBuses(Session(Nowhere + ";" + refusing.Address()), 300ms), TBusProbe::Answered);
    EXPECT_EQ(
        ProbeBuses(Session(Nowhere + ";" + silent.Address() + ";" + refusing.Address()), 300ms),
        TBusProbe::SessionBusSilent);
}

TEST(SessionBusProbe, EscapedAddressesAreUnescaped)
{
    TFakeBus silent(TManner::Silent);
    std::string escaped = silent.Address();
    const auto dash = escaped.find('-');
    escaped.replace(dash, 1, "%2d");
    EXPECT_EQ(ProbeBuses(Session(escaped), 300ms), TBusProbe::SessionBusSilent);
    EXPECT_TRUE(silent.Connected());
}

TEST(SessionBusProbe, ASilentBusCostsTheWaitAndNoMore)
{
    TFakeBus silent(TManner::Silent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ProbeBuses(Session(silent.Address()), 200ms), TBusProbe::SessionBusSilent);
    // Not a timing check: the wait must not end early, and it ends.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

// The system's own bus daemon, on a socket of its own, for as long as the test.
class TBusDaemon {
public:
    TBusDaemon()
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ends[1], 1);
            close(ends[0]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                "--print-address=1", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        char buffer[512];
        std::string line;
        ssize_t got;
        while (line.find('\n') == std::string::npos
            && (got = read(ends[0], buffer, sizeof buffer)) > 0)
            line.append(buffer, static_cast<std::size_t>(got));
        close(ends[0]);
        if (const auto end = line.find('\n'); end != std::string::npos)
            address_ = line.substr(0, end);
    }
    TBusDaemon(const TBusDaemon&) = delete;
    TBusDaemon& operator=(const TBusDaemon&) = delete;
    ~TBusDaemon()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

TEST(SessionBusProbe, ARealBusAnswersEveryStep)
{
    TBusDaemon daemon;
    if (daemon.Address().empty())
        GTEST_SKIP() << "no dbus-daemon here (scripts/install-deps installs it)";
    // Without the accessibility launcher on it, and with it asked to be on.
    EXPECT_EQ(ProbeBuses(Session(daemon.Address()), 2s), TBusProbe::Answered);
    EXPECT_EQ(ProbeBuses({ daemon.Address(), {}, true }, 2s), TBusProbe::Answered);
    // Named as the accessibility bus, too.
    EXPECT_EQ(ProbeBuses({ "", daemon.Address(), false }, 2s), TBusProbe::Answered);
}

} // namespace
