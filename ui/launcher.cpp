// SPDX-License-Identifier: MIT
// The installed `triangle`: a small executable of its own, with nothing but the
// C library, that runs before Qt is loaded. Mapping and relocating Qt takes the
// dynamic loader many milliseconds before any of the program's code can run, and
// a SIGTERM or SIGHUP then would end the process by the signal. The launcher
// blocks both at once; the mask survives exec and a blocked signal stays pending,
// so the program, once its handlers are in, unblocks them and acts on any that
// came while it was loading.
//
// It also starts the bus check (desktop/bus_check.h), a program beside the
// program, so that the check's wait on the desktop's buses overlaps the
// loading of Qt. The check's report reaches the program through an inherited
// descriptor named in TRIANGLE_BUS_CHECK; without a check the program starts
// one itself.
//
// The program lives at a fixed place relative to the launcher's own file, the
// same in the build tree and in the installed tree (see ui/CMakeLists.txt).
// argv, argv[0] included, goes on unchanged: the program takes its title and
// the command a session manager restarts from what the user ran.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#ifndef TRIANGLE_PROGRAM_FROM_LAUNCHER
#error "TRIANGLE_PROGRAM_FROM_LAUNCHER names the program's path relative to the launcher's folder"
#endif

namespace {

// The name the user knows the program by, for the one line on a failure.
const char* ProgramName(const char* path)
{
    if (!path || !*path)
        return "triangle";
    const char* slash = std::strrchr(path, '/');
    return slash && slash[1] ? slash + 1 : path;
}

// Starts the check beside the program at `programPath`; a check that cannot
// start is left to the program.
void StartBusCheck(const char* programPath)
{
    constexpr char checkName[] = "triangle-bus-check";
    char check[PATH_MAX];
    const char* slash = std::strrchr(programPath, '/');
    const size_t folder = slash ? static_cast<size_t>(slash - programPath) + 1 : 0;
    if (folder + sizeof checkName > sizeof check)
        return;
    std::memcpy(check, programPath, folder);
    std::memcpy(check + folder, checkName, sizeof checkName);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    char parent[24];
    std::snprintf(parent, sizeof parent, "%ld", static_cast<long>(getpid()));
    const pid_t child = fork();
    if (child == 0) {
        // The write end alone goes on, under a number of its own.
        const int report = fcntl(ends[1], F_DUPFD, 3);
        char reportName[24];
        std::snprintf(reportName, sizeof reportName, "%d", report);
        char* const checkArgv[] = { check, reportName, parent, nullptr };
        execv(check, checkArgv);
        _exit(127);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return;
    }
    // The read end goes on into the program, its write end nowhere.
    fcntl(ends[0], F_SETFD, 0);
    char handover[48];
    std::snprintf(handover, sizeof handover, "%d %ld", ends[0], static_cast<long>(child));
    setenv("TRIANGLE_BUS_CHECK", handover, 1);
}

} // namespace

int main(int argc, char* argv[])
{
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, nullptr);

    const char* name = ProgramName(argc > 0 ? argv[0] : nullptr);
    constexpr char relative[] = TRIANGLE_PROGRAM_FROM_LAUNCHER;
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) {
        std::fprintf(stderr, "%s: cannot find its own file in /proc/self/exe: %s\n", name,
            length < 0 ? std::strerror(errno) : "path too long");
        return 1;
    }
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    const size_t folder = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (folder + sizeof relative > sizeof path) {
        std::fprintf(stderr, "%s: the program's path is too long\n", name);
        return 1;
    }
    std::memcpy(path + folder, relative, sizeof relative);
    StartBusCheck(path);

    char fallback[] = "triangle";
    char* fallbackArgv[] = { fallback, nullptr };
    execv(path, argc > 0 ? argv : fallbackArgv);
    std::fprintf(stderr, "%s: cannot start the program %s: %s\n", name, path, std::strerror(errno));
    return 1;
}
