#include "session_manager.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class TSocket {
public:
    explicit TSocket(int fd)
        : fd_(fd)
    {
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    ~TSocket()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    int Fd() const { return fd_; }

private:
    int fd_;
};

int MillisecondsLeft(Clock::time_point deadline)
{
    // Rounded up: poll must not give up before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on the socket until the deadline; false when time ran out.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd entry { fd, events, 0 };
        const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A non-blocking connection to the address, once the other end has taken it.
std::optional<int> Connect(
    int family, const sockaddr* address, socklen_t length, Clock::time_point deadline)
{
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    if (connect(fd, address, length) == 0)
        return fd;
    if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
            return fd;
    }
    close(fd);
    return std::nullopt;
}

std::optional<int> ConnectLocal(const std::string& path, Clock::time_point deadline)
{
    // The ICE library on Linux looks in the abstract namespace first, then in
    // the file system.
    for (const bool abstract : { true, false }) {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        if (path.size() + offset >= sizeof address.sun_path)
            return std::nullopt;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto length = static_cast<socklen_t>(
            offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        if (auto fd
            = Connect(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline))
            return fd;
    }
    return std::nullopt;
}

std::optional<int> ConnectTcp(
    const std::string& host, const std::string& port, Clock::time_point deadline)
{
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found) != 0)
        return std::nullopt;
    std::optional<int> fd;
    for (const addrinfo* a = found; a && !fd && MillisecondsLeft(deadline) > 0; a = a->ai_next)
        fd = Connect(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
    freeaddrinfo(found);
    return fd;
}

// One network id, "transport/host:address", connected; nothing when it does
// not take a connection or is not one.
std::optional<int> ConnectTo(std::string_view id, Clock::time_point deadline)
{
    const auto slash = id.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view transport = id.substr(0, slash);
    const std::string_view rest = id.substr(slash + 1);
    if (transport == "local" || transport == "unix") {
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        return ConnectLocal(std::string(rest.substr(colon + 1)), deadline);
    }
    if (transport == "tcp" || transport == "inet" || transport == "inet6") {
        const auto colon = rest.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        std::string host(rest.substr(0, colon));
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        return ConnectTcp(host, std::string(rest.substr(colon + 1)), deadline);
    }
    return std::nullopt;
}

} // namespace

TSessionManagerProbe ProbeSessionManager(
    std::string_view networkIds, std::chrono::milliseconds wait)
{
    if (networkIds.empty())
        return TSessionManagerProbe::NoneNamed;
    const auto deadline = Clock::now() + wait;
    // The ICE library takes the first address that takes a connection; so
    // does this.
    std::optional<int> fd;
    while (!fd && !networkIds.empty() && MillisecondsLeft(deadline) > 0) {
        const auto comma = networkIds.find(',');
        fd = ConnectTo(networkIds.substr(0, comma), deadline);
        networkIds
            = comma == std::string_view::npos ? std::string_view() : networkIds.substr(comma + 1);
    }
    if (!fd)
        return TSessionManagerProbe::Unreachable;
    const TSocket connection(*fd);

    // Our own byte order message (major opcode 0, ByteOrder, least significant
    // byte first, no data), as a client opens with; then the manager's.
    constexpr std::array<unsigned char, 8> byteOrder { 0, 1, 0, 0, 0, 0, 0, 0 };
    [[maybe_unused]] const auto sent
        = send(connection.Fd(), byteOrder.data(), byteOrder.size(), MSG_NOSIGNAL);
    if (!WaitFor(connection.Fd(), POLLIN, deadline))
        return TSessionManagerProbe::Silent;
    // Whatever comes, an answer or the end of the connection, comes without
    // waiting: Qt will not hang on it.
    return TSessionManagerProbe::Answered;
}

void DropSilentSessionManager(std::string_view programName, std::chrono::milliseconds wait)
{
    const char* named = std::getenv("SESSION_MANAGER");
    if (!named || ProbeSessionManager(named, wait) != TSessionManagerProbe::Silent)
        return;
    unsetenv("SESSION_MANAGER");
    std::fprintf(stderr,
        "%.*s: the session manager does not answer; starting without session management\n",
        static_cast<int>(programName.size()), programName.data());
}
