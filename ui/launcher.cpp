// The installed `triangle`: a small executable of its own, with nothing but the
// C library, that runs before Qt is loaded. Mapping and relocating Qt takes the
// dynamic loader many milliseconds before any of the program's code can run, and
// a SIGTERM or SIGHUP then would end the process by the signal. The launcher
// blocks both at once; the mask survives exec and a blocked signal stays pending,
// so the program, once its handlers are in, unblocks them and acts on any that
// came while it was loading. It is linked statically: no loader runs before it.
//
// The program lives at a fixed place relative to the launcher's own file, the
// same in the build tree and in the installed tree (see ui/CMakeLists.txt).
// argv, argv[0] included, goes on unchanged: the program takes its title and
// the command a session manager restarts from what the user ran.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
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

    char fallback[] = "triangle";
    char* fallbackArgv[] = { fallback, nullptr };
    execv(path, argc > 0 ? argv : fallbackArgv);
    std::fprintf(stderr, "%s: cannot start the program %s: %s\n", name, path, std::strerror(errno));
    return 1;
}
