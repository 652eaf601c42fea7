// SPDX-License-Identifier: MIT
// Session managers that misbehave, for the tests: a unix socket (or a tcp
// port) that takes every connection and then treats it in one way:
//   stall      ICE's byte order message, then nothing
//   garbage    the byte order message, then 64 bytes of 0xff
//   random     4096 random bytes (the seed is the second argument)
//   endless    the byte order message, then data without end
//   trickle    one byte every 3 s
//   one-byte   one byte, then nothing
//   hang-up    closes the connection at once
//   silent     nothing at all
//   backlog    (tcp) never takes a connection, its queue full
// Usage: hostile_session_manager MODE [SEED] [--relative | --tcp]
// It prints "listening <network id>" (the value for SESSION_MANAGER), then
// "accepted" for each connection, and ends at the end of stdin. With
// --relative the socket is in /tmp/.ICE-unix and the id names it without a
// path, as libICE reads such names.

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The socket file, removed however the manager ends: at the end of stdin or
// by SIGTERM.
std::array<char, 108> socketFile {};

void RemoveSocketAndEnd(int)
{
    if (socketFile[0])
        unlink(socketFile.data());
    _exit(0);
}

const std::array<unsigned char, 8> ByteOrder { 0, 1, 0, 0, 0, 0, 0, 0 };

void Send(int fd, const void* data, std::size_t size)
{
    [[maybe_unused]] const auto sent = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string HostName()
{
    std::array<char, 256> name {};
    gethostname(name.data(), name.size() - 1);
    return name.data();
}

int Fail(const char* what)
{
    std::fprintf(stderr, "hostile_session_manager: %s: %s\n", what, std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: hostile_session_manager MODE [SEED] [--relative | --tcp]\n");
        return 2;
    }
    const std::string mode = argv[1];
    unsigned seed = 1;
    bool relative = false;
    bool tcp = mode == "backlog";
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--relative")
            relative = true;
        else if (arg == "--tcp")
            tcp = true;
        else
            seed = static_cast<unsigned>(std::stoul(arg));
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, RemoveSocketAndEnd);

    int server = -1;
    std::string id;
    std::string path;
    if (tcp) {
        server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return Fail("bind");
        socklen_t length = sizeof address;
        getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
        id = "tcp/127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    } else {
        const std::string name = "triangle-hostile-" + std::to_string(getpid());
        if (relative) {
            mkdir("/tmp/.ICE-unix", 01777);
            path = "/tmp/.ICE-unix/" + name;
            id = "local/" + HostName() + ":" + name;
        } else {
            path = "/tmp/" + name;
            id = "local/" + HostName() + ":" + path;
        }
        unlink(path.c_str());
        std::strncpy(socketFile.data(), path.c_str(), socketFile.size() - 1);
        server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return Fail("bind");
    }
    std::vector<int> held;
    if (mode == "backlog") {
        // A queue of one, filled by connections of its own that it never takes:
        // the kernel drops every further attempt, as from a host that is gone.
        if (listen(server, 0) != 0)
            return Fail("listen");
        sockaddr_in address {};
        socklen_t length = sizeof address;
        getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
        for (int i = 0; i < 4; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            // Non-blocking: the connection stays in the backlog, in progress.
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
                && errno != EINPROGRESS) {
                close(fd);
                continue;
            }
            held.push_back(fd);
        }
        usleep(100000);
    } else if (listen(server, 16) != 0) {
        return Fail("listen");
    }
    std::printf("listening %s\n", id.c_str());
    std::fflush(stdout);

    std::mt19937 random(seed);
    std::vector<int> trickling;
    for (;;) {
        std::vector<pollfd> fds { { STDIN_FILENO, POLLIN, 0 } };
        if (mode != "backlog")
            fds.push_back({ server, POLLIN, 0 });
        const int ready = poll(fds.data(), fds.size(), mode == "trickle" ? 3000 : -1);
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            std::array<char, 64> buffer {};
            if (read(STDIN_FILENO, buffer.data(), buffer.size()) <= 0)
                break;
        }
        if (ready == 0)
            for (const int fd : trickling)
                Send(fd, "x", 1);
        if (fds.size() < 2 || !fds[1].revents)
            continue;
        const int client = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::printf("accepted\n");
        std::fflush(stdout);
        if (mode == "hang-up") {
            close(client);
            continue;
        }
        held.push_back(client);
        if (mode == "stall" || mode == "garbage" || mode == "endless")
            Send(client, ByteOrder.data(), ByteOrder.size());
        if (mode == "garbage") {
            const std::vector<unsigned char> ff(64, 0xff);
            Send(client, ff.data(), ff.size());
        } else if (mode == "random") {
            std::vector<unsigned char> bytes(4096);
            for (auto& b : bytes)
                b = static_cast<unsigned char>(random());
            Send(client, bytes.data(), bytes.size());
        } else if (mode == "endless") {
            // As much as the connection takes; then more whenever it drains.
            if (fork() == 0) {
                const std::vector<unsigned char> data(65536, 0x5a);
                fcntl(client, F_SETFL, fcntl(client, F_GETFL) & ~O_NONBLOCK);
                while (send(client, data.data(), data.size(), MSG_NOSIGNAL) > 0) { }
                _exit(0);
            }
        } else if (mode == "trickle") {
            Send(client, "x", 1);
            trickling.push_back(client);
        } else if (mode == "one-byte") {
            Send(client, "x", 1);
        }
    }
    for (const int fd : held)
        close(fd);
    close(server);
    if (!path.empty())
        unlink(path.c_str());
    return 0;
}
