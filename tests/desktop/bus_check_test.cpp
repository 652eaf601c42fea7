// SPDX-License-Identifier: MIT
// The bus check's report on the buses, with the bus library Qt uses doing
// the talking: a bus daemon of the system's for buses that answer, a
// stand-in launcher on it that owns the launcher's name and never answers, and
// sockets that stay silent, hang up, refuse the login, answer it and then say
// nothing, or flood the connection with signals.

#include "desktop/bus_check.h"
#include "tests/desktop/bound_sockets.h"
#include "tests/desktop/processes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TBuses = TBusCheck::TBuses;

// The environment variable as a case needs it, put back as it was at the end.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const char* value)
        : name_(name)
    {
        if (const char* before = std::getenv(name))
            before_ = before;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;
    ~TScopedEnv()
    {
        if (before_)
            setenv(name_, before_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

// The buses alone, as on Wayland: no display is read.
TBuses AskBuses(std::chrono::milliseconds wait)
{
    TBusCheck check(TBusPlan {}, wait);
    return check.Await();
}

enum class TManner { Silent, HangsUp, Answers, AnswersThenSilent, Dribbles, Floods };

// A listener on a unix socket of its own that treats each connection as told:
// for Answers, it answers the login's first line with `answer`.
class TFakeBus {
public:
    explicit TFakeBus(TManner manner, std::string answer = {})
        : manner_(manner)
        , answer_(std::move(answer))
    {
        path_ = FreshSocketPath("triangle-guard-test");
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
    const std::string& Path() const { return path_; }
    bool Connected() const { return connected_; }

private:
    // Reads up to the end of the client's next line of the login.
    bool ReadLine(std::string* read = nullptr)
    {
        std::string line;
        char c;
        while (line.size() < 4096 && recv(client_, &c, 1, 0) == 1) {
            line.push_back(c);
            if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
                if (read)
                    *read = line;
                return true;
            }
        }
        return false;
    }

    void Say(const std::string& text)
    {
        [[maybe_unused]] const auto sent = send(client_, text.data(), text.size(), MSG_NOSIGNAL);
    }

    // A signal as the bus would send it, marshalled by the bus library.
    static std::string Signal()
    {
        DBusMessage* message = dbus_message_new_signal(
            "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged");
        dbus_message_set_sender(message, "org.freedesktop.DBus");
        dbus_message_set_serial(message, 1);
        char* bytes = nullptr;
        int length = 0;
        std::string text;
        if (dbus_message_marshal(message, &bytes, &length)) {
            text.assign(bytes, static_cast<std::size_t>(length));
            dbus_free(bytes);
        }
        dbus_message_unref(message);
        return text;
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
        case TManner::Answers:
            if (ReadLine())
                Say(answer_);
            break;
        case TManner::AnswersThenSilent:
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
        case TManner::Floods: {
            // The login answered, then signals without end and never the
            // hello's reply.
            if (!ReadLine())
                break;
            Say("OK 0123456789abcdef0123456789abcdef\r\n");
            // The library may ask to pass descriptors before it begins.
            std::string line;
            while (line != "BEGIN\r\n" && ReadLine(&line))
                if (line == "NEGOTIATE_UNIX_FD\r\n")
                    Say("AGREE_UNIX_FD\r\n");
            const std::string signal = Signal();
            while (!stop_
                && send(client_, signal.data(), signal.size(), MSG_NOSIGNAL)
                    == static_cast<ssize_t>(signal.size())) { }
            break;
        }
        }
    }

    TManner manner_;
    std::string answer_;
    int fd_ = -1;
    int client_ = -1;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> connected_ = false;
    std::string path_;
    std::thread thread_;
};

struct TCase {
    const char* Name;
    TManner Manner;
    const char* Answer;
    TBuses Expected;
};

class SessionBusKinds : public testing::TestWithParam<TCase> { };

TEST_P(SessionBusKinds, EachKindOfPeerOnTheSessionBus)
{
    const TCase& c = GetParam();
    TFakeBus bus(c.Manner, c.Answer ? c.Answer : "");
    const TScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    const TScopedEnv accessibility("AT_SPI_BUS_ADDRESS", nullptr);
    EXPECT_EQ(AskBuses(300ms), c.Expected);
    EXPECT_TRUE(bus.Connected());
}

// The library does not stop at a refused login: it tries its next way of
// logging in and waits for the answer without a limit, as Qt would.
INSTANTIATE_TEST_SUITE_P(All, SessionBusKinds,
    testing::Values(TCase { "silent", TManner::Silent, nullptr, TBuses::SessionBusSilent },
        TCase { "hangs_up", TManner::HangsUp, nullptr, TBuses::Answered },
        TCase { "rejects_then_silent", TManner::Answers, "REJECTED DBUS_COOKIE_SHA1\r\n",
            TBuses::SessionBusSilent },
        TCase { "error_then_silent", TManner::Answers, "ERROR\r\n", TBuses::SessionBusSilent },
        TCase { "data_then_silent", TManner::Answers, "DATA\r\n", TBuses::SessionBusSilent },
        TCase {
            "garbage_then_silent", TManner::Answers, "HELLO THERE\r\n", TBuses::SessionBusSilent },
        TCase { "silent_after_the_login", TManner::AnswersThenSilent, nullptr,
            TBuses::SessionBusSilent },
        TCase { "dribbles", TManner::Dribbles, nullptr, TBuses::SessionBusSilent },
        TCase { "floods_signals", TManner::Floods, nullptr, TBuses::SessionBusSilent }),
    [](const testing::TestParamInfo<TCase>& kind) { return std::string(kind.param.Name); });

// No socket is bound here.
const std::string Nowhere = "unix:path=/tmp/triangle-guard-test-nobody-listens";

TEST(BusCheck, NoBusListeningFailsAtOnce)
{
    const TScopedEnv session("DBUS_SESSION_BUS_ADDRESS", Nowhere.c_str());
    const TScopedEnv accessibility("AT_SPI_BUS_ADDRESS", nullptr);
    // A wait far longer than the test's timeout: only the report ends it.
    EXPECT_EQ(AskBuses(10min), TBuses::Answered);
}

TEST(BusCheck, TheFirstAddressThatTakesTheConnectionDecides)
{
    TFakeBus silent(TManner::Silent);
    TFakeBus hangsUp(TManner::HangsUp);
    const TScopedEnv accessibility("AT_SPI_BUS_ADDRESS", nullptr);
    {
        const TScopedEnv session(
            "DBUS_SESSION_BUS_ADDRESS", (Nowhere + ";" + silent.Address()).c_str());
        EXPECT_EQ(AskBuses(300ms), TBuses::SessionBusSilent);
    }
    EXPECT_FALSE(hangsUp.Connected());
}

TEST(BusCheck, TheAccessibilityBusNamedAloneIsAskedAlone)
{
    TFakeBus accessibilityBus(TManner::Silent);
    TFakeBus sessionBus(TManner::Silent);
    const TScopedEnv session("DBUS_SESSION_BUS_ADDRESS", sessionBus.Address().c_str());
    const TScopedEnv accessibility("AT_SPI_BUS_ADDRESS", accessibilityBus.Address().c_str());
    EXPECT_EQ(AskBuses(300ms), TBuses::AccessibilityBusSilent);
    EXPECT_TRUE(accessibilityBus.Connected());
    EXPECT_FALSE(sessionBus.Connected());
}

TEST(BusCheck, WithoutAnAddressTheRuntimeFoldersBusIsTheSessionBus)
{
    char folder[] = "/tmp/triangle-guard-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/bus";
    const int fd = BindUnixSocket(path);
    ASSERT_EQ(listen(fd, 4), 0);
    {
        const TScopedEnv runtime("XDG_RUNTIME_DIR", folder);
        const TScopedEnv session("DBUS_SESSION_BUS_ADDRESS", nullptr);
        const TScopedEnv accessibility("AT_SPI_BUS_ADDRESS", nullptr);
        const TScopedEnv display("DISPLAY", nullptr);
        EXPECT_EQ(AskBuses(300ms), TBuses::SessionBusSilent);
    }
    close(fd);
    unlink(path.c_str());
    rmdir(folder);
}

TEST(BusCheck, AnAddressThatStartsAProgramCostsTheWaitAndTheProgramEnds)
{
    char folder[] = "/tmp/triangle-guard-exec-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string pidFile = std::string(folder) + "/pid";
    // The program the address starts says who it is and never speaks the bus's protocol.
    const std::string address = "unixexec:path=/bin/sh,argv1=-c,argv2=echo%20%24%24%20%3e" + pidFile
        + "%3b%20exec%20sleep%20600";
    {
        const TScopedEnv session("DBUS_SESSION_BUS_ADDRESS", address.c_str());
        const TScopedEnv accessibility("AT_SPI_BUS_ADDRESS", nullptr);
        EXPECT_EQ(AskBuses(500ms), TBuses::SessionBusSilent);
    }
    pid_t started = 0;
    std::ifstream(pidFile) >> started;
    ASSERT_GT(started, 0) << "the address's program never ran";
    // Reaped by its parent's end, or by init; gone either way.
    for (int i = 0; i < 100 && !ProcessGone(started); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ProcessGone(started));
    unlink(pidFile.c_str());
    rmdir(folder);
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

TEST(BusCheck, ARealBusAnswersEveryStep)
{
    TBusDaemon daemon;
    if (daemon.Address().empty())
        GTEST_SKIP() << "no dbus-daemon here (scripts/install-deps installs it)";
    const TScopedEnv accessibility("AT_SPI_BUS_ADDRESS", nullptr);
    const TScopedEnv session("DBUS_SESSION_BUS_ADDRESS", daemon.Address().c_str());
    // Waits far longer than the test's timeout: only the report ends them.
    EXPECT_EQ(AskBuses(10min), TBuses::Answered);
    {
        const TScopedEnv on("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        EXPECT_EQ(AskBuses(10min), TBuses::Answered);
    }
    // Named as the accessibility bus, too.
    const TScopedEnv named("AT_SPI_BUS_ADDRESS", daemon.Address().c_str());
    EXPECT_EQ(AskBuses(10min), TBuses::Answered);
}

// A client of the real daemon that owns the launcher's name and never
// answers what it is asked.
class TSilentLauncher {
public:
    explicit TSilentLauncher(const std::string& address)
    {
        DBusError error;
        dbus_error_init(&error);
        connection_ = dbus_connection_open_private(address.c_str(), &error);
        if (connection_ && dbus_bus_register(connection_, &error))
            owns_ = dbus_bus_request_name(connection_, "org.a11y.Bus", 0, &error)
                == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        dbus_error_free(&error);
    }
    TSilentLauncher(const TSilentLauncher&) = delete;
    TSilentLauncher& operator=(const TSilentLauncher&) = delete;
    ~TSilentLauncher()
    {
        if (connection_) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
        }
    }
    bool Owns() const { return owns_; }

private:
    DBusConnection* connection_ = nullptr;
    bool owns_ = false;
};

TEST(BusCheck, ALauncherThatNeverAnswersCostsAccessibilityOnly)
{
    TBusDaemon daemon;
    if (daemon.Address().empty())
        GTEST_SKIP() << "no dbus-daemon here (scripts/install-deps installs it)";
    const TSilentLauncher launcher(daemon.Address());
    ASSERT_TRUE(launcher.Owns());
    const TScopedEnv accessibility("AT_SPI_BUS_ADDRESS", nullptr);
    const TScopedEnv session("DBUS_SESSION_BUS_ADDRESS", daemon.Address().c_str());
    EXPECT_EQ(AskBuses(500ms), TBuses::AccessibilityBusSilent);
}

// The program killed while a bus's unixexec: program runs, one that ignores
// SIGTERM and SIGHUP: neither the check nor that program stays. Each helper
// ends with the program by its parent-death signal, its group with it.
TEST(BusCheck, TheProgramKilledLeavesNeitherTheCheckNorWhatItStarted)
{
    char folder[] = "/tmp/triangle-check-kill-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string pids = std::string(folder) + "/pids";
    const std::string address
        = "unixexec:path=/bin/"
          "sh,argv1=-c,argv2=trap%20%27%27%20TERM%20HUP%3b%20echo%20%24%24%20%3e%3e"
        + pids + "%3b%20exec%20sleep%20600";
    const pid_t program = fork();
    if (program == 0) {
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        unsetenv("AT_SPI_BUS_ADDRESS");
        TBusCheck check(TBusPlan {}, std::chrono::minutes(10));
        std::ofstream(pids, std::ios::app) << check.Process() << "\n";
        check.Await();
        _exit(0);
    }
    ASSERT_GT(program, 0);
    std::vector<pid_t> started;
    for (int i = 0; i < 250 && started.size() < 2; ++i) {
        std::this_thread::sleep_for(20ms);
        started.clear();
        std::ifstream list(pids);
        for (pid_t pid = 0; list >> pid;)
            started.push_back(pid);
    }
    ASSERT_EQ(started.size(), 2u) << "the check or the address's program never ran";
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    for (const pid_t pid : started) {
        for (int i = 0; i < 100 && !ProcessGone(pid); ++i)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(ProcessGone(pid)) << pid << " stays";
        if (!ProcessGone(pid))
            kill(pid, SIGKILL); // what a failure leaves goes all the same
    }
    unlink(pids.c_str());
    rmdir(folder);
}

// The check's end is seen at once, whatever its wait: no process but the
// check holds the report's write end.
TEST(BusCheck, ACheckThatDiesEndsTheWaitAtOnce)
{
    TFakeBus silent(TManner::Silent);
    const TScopedEnv session("DBUS_SESSION_BUS_ADDRESS", silent.Address().c_str());
    const TScopedEnv accessibility("AT_SPI_BUS_ADDRESS", nullptr);
    TBusCheck check(TBusPlan {}, std::chrono::minutes(10));
    ASSERT_GT(check.Process(), 0);
    std::this_thread::sleep_for(100ms);
    kill(check.Process(), SIGKILL);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(check.Await(), TBuses::SessionBusSilent);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST(BusCheckDeathTest, AFailedForkSaysThatTheForkFailed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RefuseForks();
            TBusCheck check(TBusPlan {}, 1s);
            const bool said = check.Await() == TBuses::Unchecked
                && check.Failure().find("the fork failed") != std::string::npos;
            std::_Exit(said ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
