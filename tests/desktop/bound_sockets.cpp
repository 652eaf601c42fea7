// SPDX-License-Identifier: MIT
#include "tests/desktop/bound_sockets.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

std::string FreshSocketPath(const std::string& stem)
{
    // Atomic, so threads that ask at once still get different numbers.
    static std::atomic<int> counter = 0;
    return "/tmp/" + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

int BindUnixSocket(const std::string& path)
{
    // bind refuses a path that already exists, even one whose socket is closed.
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The zeroed last byte is left alone, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    return fd;
}

int BindLoopbackTcp(unsigned short& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero here, which lets the system choose a free port.
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    // Reads back the chosen port, in network byte order, hence the ntohs.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}
