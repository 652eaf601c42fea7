// Asking a session manager whether it answers: listeners of each kind stand in
// for managers that answer, hang up, stay silent or are not there.

#include "bound_sockets.h"
#include "desktop/session_manager.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using TProbe = TSessionManagerProbe;

// HangsUp and Silent both send no bytes. The difference is that a hang-up ends the stream, which
// the tests expect to count as an answer, while silence leaves the probe waiting until its time
// runs out.
enum class TManner { Answers, HangsUp, Silent };

// A listener on a socket of its own; once a connection comes, it answers with
// an ICE byte order message, closes it, or keeps it open and says nothing.
class TListener {
public:
    TListener(TManner manner, bool tcp)
        : manner_(manner)
    {
        if (tcp) {
            // The port is known only after the bind, so the id is put together afterwards from the
            // number that BindLoopbackTcp stored here.
            unsigned short port = 0;
            fd_ = BindLoopbackTcp(port);
            id_ = "tcp/127.0.0.1:" + std::to_string(port);
        } else {
            path_ = FreshSocketPath("triangle-ice-test");
            fd_ = BindUnixSocket(path_);
            id_ = "local/thishost:" + path_;
        }
        EXPECT_EQ(listen(fd_, 4), 0);
        // The thread starts last because Serve reads fd_ and manner_. As listen has already run, a
        // probe can connect before the thread reaches accept; the connection waits in the backlog.
        thread_ = std::thread([this] { Serve(); });
    }
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;
    ~TListener()
    {
        // Wakes an accept that is still blocked because no connection came; without it the join
        // would hang. The join must come before client_ is read, since Serve writes that plain int
        // on its own thread.
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
        if (client_ >= 0)
            close(client_);
        if (!path_.empty())
            unlink(path_.c_str());
    }

    const std::string& Id() const { return id_; }

private:
    void Serve()
    {
        // One connection is accepted per listener. A later one would stay in the backlog and get
        // no reply, whatever the manner.
        client_ = accept(fd_, nullptr, nullptr);
        if (client_ < 0)
            return;
        if (manner_ == TManner::Answers) {
            const unsigned char byteOrder[8] = { 0, 1, 0, 0, 0, 0, 0, 0 };
            [[maybe_unused]] const auto sent = send(client_, byteOrder, sizeof byteOrder, 0);
        } else if (manner_ == TManner::HangsUp) {
            close(client_);
            // Keeps the destructor from closing the same descriptor number again, which by then
            // may belong to another socket.
            client_ = -1;
        }
    }

    TManner manner_;
    int fd_ = -1;
    int client_ = -1;
    std::string path_;
    std::string id_;
    std::thread thread_;
};

// No socket is bound here.
const std::string Nowhere = "local/thishost:/tmp/triangle-ice-test-nobody-listens";

TEST(SessionManagerProbe, NothingNamedAndNothingListeningNeedNoWait)
{
    EXPECT_EQ(ProbeSessionManager("", 100ms), TProbe::NoneNamed);
    EXPECT_EQ(ProbeSessionManager(Nowhere, 100ms), TProbe::Unreachable);
    EXPECT_EQ(ProbeSessionManager("unknown/thishost:1", 100ms), TProbe::Unreachable);
    EXPECT_EQ(ProbeSessionManager("garbage", 100ms), TProbe::Unreachable);
}

struct TCase {
    const char* Name;
    TManner Manner;
    bool Tcp;
    TProbe Expected;
};

// Each case gets a fresh listener, so its single accept is still unused when the probe connects.
class SessionManagerKinds : public testing::TestWithParam<TCase> { };

TEST_P(SessionManagerKinds, AnswerHangUpOrSilenceOverEitherTransport)
{
    const TCase& c = GetParam();
    TListener listener(c.Manner, c.Tcp);
    EXPECT_EQ(ProbeSessionManager(listener.Id(), 300ms), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(All, SessionManagerKinds,
    testing::Values(TCase { "local_answers", TManner::Answers, false, TProbe::Answered },
        TCase { "local_hangs_up", TManner::HangsUp, false, TProbe::Answered },
        TCase { "local_silent", TManner::Silent, false, TProbe::Silent },
        TCase { "tcp_answers", TManner::Answers, true, TProbe::Answered },
        TCase { "tcp_silent", TManner::Silent, true, TProbe::Silent }),
    [](const testing::TestParamInfo<TCase>& kind) { return std::string(kind.param.Name); });

TEST(SessionManagerProbe, TheFirstAddressThatTakesTheConnectionDecides)
{
    TListener silent(TManner::Silent, false);
    TListener answering(TManner::Answers, false);
    EXPECT_EQ(ProbeSessionManager(Nowhere + "," + answering.Id(), 300ms), TProbe::Answered);
    // Nowhere takes no connection, so the probe moves on to the silent listener, which does. Its
    // 300 ms of silence settle the result, although the next address belongs to a listener of the
    // answering kind.
    EXPECT_EQ(ProbeSessionManager(Nowhere + "," + silent.Id() + "," + answering.Id(), 300ms),
        TProbe::Silent);
}

TEST(SessionManagerProbe, ASilentManagerCostsTheWaitAndNoMore)
{
    TListener silent(TManner::Silent, false);
    // Taken after the listener is up, so that its setup does not count towards the 200 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ProbeSessionManager(silent.Id(), 200ms), TProbe::Silent);
    // Not a timing check: the wait must not end early, and it ends.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

} // namespace
