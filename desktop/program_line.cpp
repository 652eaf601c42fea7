// SPDX-License-Identifier: MIT
#include "desktop/program_line.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class TKind { Plain, Socket, Polled };

// How stderr is written. A pipe or terminal is opened again through /proc,
// which gives a description of its own that can be non-blocking without
// changing the one the program shares with its caller.
struct TStderr {
    TKind kind = TKind::Polled;
    int fd = STDERR_FILENO;
};

TStderr Open()
{
    struct stat status = {};
    if (fstat(STDERR_FILENO, &status) != 0)
        return { TKind::Plain, STDERR_FILENO };
    if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))
        return { TKind::Plain, STDERR_FILENO };
    if (S_ISSOCK(status.st_mode))
        return { TKind::Socket, STDERR_FILENO };
    const int own = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (own >= 0)
        return { TKind::Plain, own };
    return { TKind::Polled, STDERR_FILENO };
}

} // namespace

void SayLine(std::string_view line)
{
    static std::once_flag opened;
    static TStderr out;
    std::call_once(opened, [] { out = Open(); });
    std::string whole(line);
    whole += '\n';
    if (out.kind == TKind::Polled) {
        pollfd entry { out.fd, POLLOUT, 0 };
        if (poll(&entry, 1, 0) != 1 || !(entry.revents & POLLOUT))
            return;
    }
    ssize_t written = -1;
    do
        written = out.kind == TKind::Socket
            ? send(out.fd, whole.data(), whole.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
            : write(out.fd, whole.data(), whole.size());
    while (written < 0 && errno == EINTR);
}
