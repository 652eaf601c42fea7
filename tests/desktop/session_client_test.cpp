// SPDX-License-Identifier: MIT
// The desktop guard's session client against managers of every kind: the real XSMP manager of
// the tests, which registers, logs off, cancels or dies, and sockets that
// stall, babble or crash the library. Whatever the manager does, the wait
// ends, the client's process is gone unless it is registered, and this
// process lives on.

#include "desktop/session_client.h"
#include "tests/desktop/bound_sockets.h"
#include "tests/desktop/processes.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TOutcome = TSessionClient::TEvent;
using TEvent = TSessionClient::TEvent;

// A client of the session manager at `ids`, waiting `wait` for it.
class TTestClient : public TSessionClient {
public:
    TTestClient(const std::string& ids, const std::string& program, std::chrono::milliseconds wait)
        : TSessionClient(ids, program, wait)
    {
    }
    // Waits, as the program's loop does, until the client is registered or
    // has given up, at most until the wait has passed.
    TOutcome Settle()
    {
        for (;;) {
            const TOutcome event = NextEvent();
            if (event != TOutcome::Pending)
                return event;
            const auto left = WaitLeft();
            if (left.count() == 0)
                return GiveUp();
            pollfd entry { ReportDescriptor(), POLLIN, 0 };
            poll(&entry, 1, static_cast<int>(left.count()));
        }
    }
    pid_t ClientProcess() const { return Process(); }
};

// A manager of the tests in a process of its own, spoken to through its
// stdin and stdout.
class TManager {
public:
    explicit TManager(std::vector<std::string> argv)
    {
        std::array<int, 2> in {};
        std::array<int, 2> out {};
        EXPECT_EQ(pipe2(in.data(), O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> args;
            args.reserve(argv.size() + 1);
            for (auto& arg : argv)
                args.push_back(arg.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        const std::string first = Line(10s);
        EXPECT_TRUE(first.starts_with("listening ")) << first;
        if (first.starts_with("listening "))
            ids_ = first.substr(10);
    }
    TManager(const TManager&) = delete;
    TManager& operator=(const TManager&) = delete;
    ~TManager()
    {
        close(stdin_);
        Kill(SIGTERM);
        close(stdout_);
    }

    const std::string& Ids() const { return ids_; }

    void Say(const std::string& line)
    {
        const std::string text = line + "\n";
        EXPECT_EQ(write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The manager's next line; empty when none came within the wait.
    std::string Line(std::chrono::milliseconds wait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd entry { stdout_, POLLIN, 0 };
            if (left <= 0 || poll(&entry, 1, static_cast<int>(left)) <= 0)
                return {};
            std::array<char, 256> chunk {};
            const ssize_t got = read(stdout_, chunk.data(), chunk.size());
            if (got <= 0)
                return {};
            buffer_.append(chunk.data(), static_cast<std::size_t>(got));
        }
    }

    void Expect(const std::vector<std::string>& lines)
    {
        for (const auto& expected : lines)
            EXPECT_EQ(Line(10s), expected);
    }

    void Kill(int signal)
    {
        if (pid_ <= 0)
            return;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        // A manager killed outright leaves its socket files behind.
        for (std::size_t start = 0; start < ids_.size();) {
            const std::size_t end = std::min(ids_.find(',', start), ids_.size());
            const std::string id = ids_.substr(start, end - start);
            if (const auto colon = id.find(":/");
                (id.starts_with("local/") || id.starts_with("unix/")) && colon != std::string::npos)
                unlink(id.substr(colon + 1).c_str());
            start = end + 1;
        }
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string ids_;
    std::string buffer_;
};

TManager Hostile(const std::string& mode, const std::string& option = {})
{
    std::vector<std::string> argv { TRIANGLE_HOSTILE_MANAGER, mode };
    if (!option.empty())
        argv.push_back(option);
    return TManager(argv);
}

// Waits for the registered client's next event, at most `wait`.
TEvent NextEvent(TTestClient& client, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry { client.ReportDescriptor(), POLLIN, 0 };
        if (poll(&entry, 1, 50) > 0)
            if (const TEvent event = client.NextEvent(); event != TEvent::Pending)
                return event;
    }
    return TEvent::Pending;
}

// Ports on this host that nothing listens on: bound, then let go.
std::string StaleTcpIds(int count)
{
    std::string ids;
    for (int i = 0; i < count; ++i) {
        unsigned short port = 0;
        close(BindLoopbackTcp(port));
        ids += (ids.empty() ? "" : ",") + std::string("tcp/127.0.0.1:") + std::to_string(port);
    }
    return ids;
}

const std::string Program = "/usr/bin/triangle";

// What a manager that babbles leads to depends on where libICE's read ends:
// it waits for more, or crashes, or rejects the message.
struct THostileCase {
    const char* Name;
    const char* Mode;
    const char* Option;
    std::vector<TOutcome> Expected;
};

const std::vector<TOutcome> Babble { TOutcome::Silent, TOutcome::Unreadable, TOutcome::Refused };

class HostileManagers : public testing::TestWithParam<THostileCase> { };

TEST_P(HostileManagers, TheWaitEndsAndTheClientProcessGoes)
{
    const THostileCase& c = GetParam();
    TManager manager = Hostile(c.Mode, c.Option);
    TTestClient client(manager.Ids(), Program, 1s);
    const pid_t process = client.ClientProcess();
    EXPECT_GT(process, 0);
    const TOutcome outcome = client.Settle();
    EXPECT_NE(std::find(c.Expected.begin(), c.Expected.end(), outcome), c.Expected.end())
        << "outcome " << static_cast<int>(outcome) << ": " << client.Trouble();
    EXPECT_FALSE(client.Trouble().empty());
    EXPECT_TRUE(ProcessGone(process));
}

INSTANTIATE_TEST_SUITE_P(All, HostileManagers,
    testing::Values(THostileCase { "byte_order_then_stall", "stall", "", { TOutcome::Silent } },
        // libICE may crash on this one, in the client's process.
        THostileCase { "byte_order_then_ff", "garbage", "", Babble },
        THostileCase { "random_bytes", "random", "", Babble },
        THostileCase { "endless_data", "endless", "", Babble },
        THostileCase { "one_byte_every_3_s", "trickle", "", { TOutcome::Silent } },
        THostileCase { "one_byte", "one-byte", "", { TOutcome::Silent } },
        THostileCase { "hangs_up", "hang-up", "", Babble },
        THostileCase { "says_nothing", "silent", "", { TOutcome::Silent } },
        THostileCase { "relative_name_stalls", "stall", "--relative", { TOutcome::Silent } },
        THostileCase { "relative_name_says_nothing", "silent", "--relative", { TOutcome::Silent } },
        THostileCase { "tcp_stalls", "stall", "--tcp", { TOutcome::Silent } },
        // libICE's connection waits on a full backlog as on a silent manager.
        THostileCase { "tcp_backlog_full", "backlog", "", { TOutcome::Silent } }),
    [](const testing::TestParamInfo<THostileCase>& kind) { return std::string(kind.param.Name); });

TEST(SessionClient, StaleTcpEntriesCostTheWaitAndNoMore)
{
    for (const int count : { 1, 3, 500 }) {
        TTestClient client(StaleTcpIds(count), Program, 1s);
        // libICE tries each address again for seconds: as long as a silent manager.
        EXPECT_EQ(client.Settle(), TOutcome::Silent) << count << " entries";
        EXPECT_TRUE(ProcessGone(client.ClientProcess()));
    }
}

TEST(SessionClient, AddressesLibIceRejectsAreRefusedOrUnreachable)
{
    for (const char* ids : { "garbage", "unknown/host:1",
             "local/host:", "tcp/:", "local/host:/tmp/triangle-nobody-listens-here" }) {
        TTestClient client(ids, Program, 1s);
        const TOutcome outcome = client.Settle();
        EXPECT_EQ(outcome, TOutcome::Refused) << ids;
    }
}

// libICE reads the authority file with blocking reads: a FIFO nobody writes,
// a device without end.
TEST(SessionClient, AnAuthorityFileThatNeverEndsCostsTheWait)
{
    const std::string fifo = "/tmp/triangle-ice-authority-" + std::to_string(getpid());
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const char* before = std::getenv("ICEAUTHORITY");
    const std::string kept = before ? before : "";
    for (const std::string& authority : { fifo, std::string("/dev/zero") }) {
        TManager manager({ TRIANGLE_XSMP_MANAGER });
        setenv("ICEAUTHORITY", authority.c_str(), 1);
        TTestClient client(manager.Ids(), Program, 1s);
        EXPECT_NE(client.Settle(), TOutcome::Registered) << authority;
        EXPECT_TRUE(ProcessGone(client.ClientProcess()));
    }
    if (before)
        setenv("ICEAUTHORITY", kept.c_str(), 1);
    else
        unsetenv("ICEAUTHORITY");
    unlink(fifo.c_str());
}

TEST(SessionClient, ARealManagerRegistersItAndALogoffEndsWithDie)
{
    TManager manager({ TRIANGLE_XSMP_MANAGER });
    TTestClient client(manager.Ids(), Program, 1s);
    ASSERT_EQ(client.Settle(), TOutcome::Registered);
    EXPECT_TRUE(client.Trouble().empty());
    // One connection: the client's own, with nothing before it.
    manager.Expect({ "registered" });
    manager.Say("logoff");
    manager.Expect({ "save-yourself", "saved", "die" });
    EXPECT_EQ(NextEvent(client, 5s), TEvent::Die);
    manager.Expect({ "closed" });
}

// Whether the host of a tcp address has an address of its family here: the
// host's own name need not have one in a bare root or without IPv6.
bool Resolves(const std::string& id)
{
    const bool inet = id.starts_with("inet/");
    const bool inet6 = id.starts_with("inet6/");
    if (!inet && !inet6)
        return true;
    const std::string host = id.substr(id.find('/') + 1, id.rfind(':') - id.find('/') - 1);
    addrinfo hints {};
    hints.ai_family = inet ? AF_INET : AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return false;
    freeaddrinfo(found);
    return true;
}

// Each address a real manager lists (an abstract socket, a socket file, tcp
// over IPv6 and IPv4 where the host's name has such an address), and its socket named without a
// path, as libICE reads it: the client registers through every one.
TEST(SessionClient, EveryFormOfARealManagersAddressRegisters)
{
    TManager manager({ TRIANGLE_XSMP_MANAGER });
    std::vector<std::string> ids;
    for (std::size_t start = 0; start <= manager.Ids().size();) {
        const auto comma = std::min(manager.Ids().find(',', start), manager.Ids().size());
        if (const std::string id = manager.Ids().substr(start, comma - start); Resolves(id))
            ids.push_back(id);
        start = comma + 1;
    }
    ASSERT_GE(ids.size(), 2u) << manager.Ids();
    for (const std::string& id : ids)
        if (const auto at = id.find(":/tmp/.ICE-unix/"); at != std::string::npos)
            ids.push_back(id.substr(0, at + 1) + id.substr(at + 16));
    for (const std::string& id : ids) {
        {
            TTestClient client(id, Program, 1s);
            ASSERT_EQ(client.Settle(), TOutcome::Registered) << id << ": " << client.Trouble();
            manager.Expect({ "registered" });
        }
        manager.Expect({ "closed" });
    }
}

// The program may be slow to come to asking, past the wait: a registration
// that came in time still counts.
TEST(SessionClient, ARegistrationThatCameWhileTheProgramWasBusyCounts)
{
    TManager manager({ TRIANGLE_XSMP_MANAGER });
    TTestClient client(manager.Ids(), Program, 1s);
    manager.Expect({ "registered" });
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(client.Settle(), TOutcome::Registered) << client.Trouble();
}

TEST(SessionClient, ACancelledShutdownKeepsTheProgramInTheSession)
{
    TManager manager({ TRIANGLE_XSMP_MANAGER });
    TTestClient client(manager.Ids(), Program, 1s);
    ASSERT_EQ(client.Settle(), TOutcome::Registered);
    manager.Expect({ "registered" });
    manager.Say("cancel");
    manager.Expect({ "save-yourself", "saved", "cancelled" });
    EXPECT_EQ(NextEvent(client, 500ms), TEvent::Pending);
    EXPECT_FALSE(ProcessGone(client.ClientProcess()));
    // Still a member: the next logoff goes through.
    manager.Say("logoff");
    manager.Expect({ "save-yourself", "saved", "die" });
    EXPECT_EQ(NextEvent(client, 5s), TEvent::Die);
}

TEST(SessionClient, AManagerThatNeverRegistersCostsTheWait)
{
    TManager manager({ TRIANGLE_XSMP_MANAGER, "--never-register" });
    TTestClient client(manager.Ids(), Program, 1s);
    EXPECT_EQ(client.Settle(), TOutcome::Silent);
    EXPECT_TRUE(ProcessGone(client.ClientProcess()));
    manager.Expect({ "ignored" });
}

TEST(SessionClient, AManagerThatCrashesAfterTheRegistrationCostsTheSessionOnly)
{
    for (const int signal : { SIGKILL, SIGSEGV }) {
        TManager manager({ TRIANGLE_XSMP_MANAGER });
        TTestClient client(manager.Ids(), Program, 1s);
        ASSERT_EQ(client.Settle(), TOutcome::Registered);
        manager.Expect({ "registered" });
        manager.Kill(signal);
        EXPECT_EQ(NextEvent(client, 5s), TEvent::Lost);
        EXPECT_TRUE(ProcessGone(client.ClientProcess()));
    }
}

TEST(SessionClient, TheProgramEndingEndsTheClientAndLeavesTheSession)
{
    TManager manager({ TRIANGLE_XSMP_MANAGER });
    pid_t process = -1;
    {
        TTestClient client(manager.Ids(), Program, 1s);
        ASSERT_EQ(client.Settle(), TOutcome::Registered);
        process = client.ClientProcess();
        manager.Expect({ "registered" });
    }
    EXPECT_TRUE(ProcessGone(process));
    manager.Expect({ "closed" });
}

// The program killed outright while its session client waits inside libICE
// on a manager that never answers: the client goes with the program, by the
// parent-death signal, instead of staying on its own.
TEST(SessionClient, TheProgramKilledLeavesNoClient)
{
    TManager manager = Hostile("silent");
    std::array<int, 2> told {};
    ASSERT_EQ(pipe(told.data()), 0);
    const pid_t program = fork();
    if (program == 0) {
        close(told[0]);
        TTestClient client(manager.Ids(), Program, 1s);
        const pid_t process = client.ClientProcess();
        [[maybe_unused]] const auto written = write(told[1], &process, sizeof process);
        for (;;)
            pause();
    }
    close(told[1]);
    pid_t client = -1;
    ASSERT_EQ(read(told[0], &client, sizeof client), static_cast<ssize_t>(sizeof client));
    close(told[0]);
    std::this_thread::sleep_for(200ms); // inside libICE's wait by now
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    for (int i = 0; i < 100 && !ProcessGone(client); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ProcessGone(client));
    if (!ProcessGone(client))
        kill(client, SIGKILL); // what a failure leaves goes all the same
}

TEST(SessionClientDeathTest, AFailedForkSaysThatTheForkFailed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RefuseForks();
            TTestClient client("local/host:/tmp/.ICE-unix/1", Program, 1s);
            const bool said = client.Settle() == TOutcome::Refused && client.ReportDescriptor() < 0
                && client.Trouble().find("the fork failed") != std::string::npos;
            std::_Exit(said ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
