// SPDX-License-Identifier: MIT
// Times the start-up of programs from outside, each started the same way, in
// alternating runs, and prints the medians side by side.
//
//   startup_probe [--runs N] [--settle MS] [--no-header] [--label TEXT]
//                 [--base NAME] --x11|--offscreen NAME=PROGRAM ...
//
// A run starts the program with fork and exec and ends at its first frame:
// - --x11 (DISPLAY must name a server with the DAMAGE extension and a window
//   manager): every window created on the root gets a damage watch; the first
//   frame is the first damage of a window whose _NET_WM_PID is the child's,
//   that is, the first pixels the program puts on its own window. The time of
//   its MapNotify is kept too.
// - --offscreen: the program runs with QT_QPA_PLATFORM=offscreen and
//   STARTUP_PROBE_FD naming the write end of a pipe; the first frame is the
//   byte that the benchmark's first-frame hook writes there (first_frame_hook).
// The clock starts just before fork. At the first frame the processor time of
// the program's threads so far is read from /proc/PID/task/*/schedstat. Then
// the program is left to settle, and killed; its peak resident memory is
// wait4's ru_maxrss, over the whole life of the process, and so is the CPU
// time of the whole run (user and system).
//
// Each run starts every program once, the order rotated from one run to the
// next. The first program is the one measured; every other one is a floor,
// and the table gives the first one's ratio to each; with --base, each other
// program's ratio to the one named. --label names the rows (default: the
// mode).

#include "bench/support/probe_options.h"
#include "bench/support/probe_table.h"
#include "bench/support/x11_probe.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

using bench::Clock;
using bench::Fail;
using bench::Median;
using bench::MsSince;

struct TProgram {
    std::string Name;
    std::string Path;
    std::vector<double> FrameMs;
    std::vector<double> MapMs;
    std::vector<double> PeakMiB;
    std::vector<double> CpuMs;
    std::vector<double> FrameCpuMs;
};

struct TRun {
    double FrameMs = 0;
    double FrameCpuMs = 0;
    std::optional<double> MapMs;
    double PeakMiB = 0;
    double CpuMs = 0;
};

struct TUsage {
    double PeakMiB = 0;
    double CpuMs = 0;
};

// The processor time that all threads of a process have had so far, from the
// scheduler's own count in nanoseconds; less disturbed than the wall clock by
// whatever else the machine runs at the time.
double CpuMsSoFar(pid_t pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder)
        return 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        if (FILE* stat = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long onCpu = 0;
            if (std::fscanf(stat, "%llu", &onCpu) == 1)
                total += static_cast<double>(onCpu) / 1e6;
            std::fclose(stat);
        }
    }
    closedir(folder);
    return total;
}

int PidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

pid_t Start(const TProgram& program, const std::vector<std::pair<std::string, std::string>>& env,
    int keepFd)
{
    return bench::StartQuietly(program.Path, env, keepFd);
}

// Kills the program after it has had `settleMs` to go idle, and gives its peak
// resident memory and the processor time it used.
TUsage Finish(pid_t pid, int settleMs)
{
    if (settleMs > 0)
        usleep(static_cast<useconds_t>(settleMs) * 1000u);
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        Fail(std::string("wait4: ") + std::strerror(errno));
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return { static_cast<double>(usage.ru_maxrss) / 1024.0, // ru_maxrss is in KiB
        ms(usage.ru_utime) + ms(usage.ru_stime) };
}

[[noreturn]] void Died(const TProgram& program, pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    Fail(program.Name + " (" + program.Path + ") ended before its first frame, "
        + (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                             : "signal " + std::to_string(WTERMSIG(status))));
}

constexpr int TimeoutMs = 30000;

TRun RunOffscreen(const TProgram& program, int settleMs)
{
    int signal[2];
    if (pipe2(signal, O_CLOEXEC) != 0)
        Fail("pipe");
    const auto start = Clock::now();
    const pid_t pid = Start(program,
        { { "QT_QPA_PLATFORM", "offscreen" }, { "STARTUP_PROBE_FD", std::to_string(signal[1]) } },
        signal[1]);
    close(signal[1]);
    pollfd watch { signal[0], POLLIN, 0 };
    char byte = 0;
    if (poll(&watch, 1, TimeoutMs) != 1 || read(signal[0], &byte, 1) != 1) {
        close(signal[0]);
        Died(program, pid);
    }
    TRun run;
    run.FrameMs = MsSince(start);
    run.FrameCpuMs = CpuMsSoFar(pid);
    close(signal[0]);
    const TUsage usage = Finish(pid, settleMs);
    run.PeakMiB = usage.PeakMiB;
    run.CpuMs = usage.CpuMs;
    return run;
}

class TX11Watch {
public:
    TX11Watch()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            Fail("cannot connect to the X display");
        const xcb_query_extension_reply_t* damage
            = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!damage || !damage->present)
            Fail("the X server has no DAMAGE extension");
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(
            connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = bench::InternAtom(connection_, "_NET_WM_PID");
        xcb_flush(connection_);
    }
    ~TX11Watch() { xcb_disconnect(connection_); }
    TX11Watch(const TX11Watch&) = delete;
    TX11Watch& operator=(const TX11Watch&) = delete;

    TRun Run(const TProgram& program, int settleMs)
    {
        bench::DropEvents(connection_);
        windows_.clear();
        const auto start = Clock::now();
        const pid_t pid = Start(program, { { "QT_QPA_PLATFORM", "xcb" } }, -1);
        const int exited = PidFd(pid);
        if (exited < 0)
            Fail("pidfd_open");

        TRun run;
        bool framed = false;
        while (!framed) {
            pollfd watch[2]
                = { { xcb_get_file_descriptor(connection_), POLLIN, 0 }, { exited, POLLIN, 0 } };
            if (poll(watch, 2, TimeoutMs) <= 0 || (watch[1].revents & POLLIN)) {
                close(exited);
                Died(program, pid);
            }
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                framed = framed || Handle(*event, pid, start, run);
                std::free(event);
            }
            if (xcb_connection_has_error(connection_))
                Fail("lost the X display");
        }
        close(exited);
        const TUsage usage = Finish(pid, settleMs);
        run.PeakMiB = usage.PeakMiB;
        run.CpuMs = usage.CpuMs;
        for (const auto& [window, watched] : windows_)
            xcb_damage_destroy(connection_, watched.Damage);
        xcb_flush(connection_);
        return run;
    }

private:
    struct TWatched {
        xcb_damage_damage_t Damage = 0;
        std::optional<bool> Ours;
    };

    bool OwnedBy(xcb_window_t window, pid_t pid)
    {
        return bench::OwnedBy(connection_, pidAtom_, window, pid);
    }

    // True at the first frame.
    bool Handle(const xcb_generic_event_t& event, pid_t pid, Clock::time_point start, TRun& run)
    {
        const auto type = static_cast<std::uint8_t>(event.response_type & ~0x80);
        if (type == XCB_CREATE_NOTIFY) {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            if (created.parent != root_)
                return false;
            TWatched watched;
            watched.Damage = bench::WatchWindow(connection_, created.window);
            windows_[created.window] = watched;
        } else if (type == XCB_MAP_NOTIFY) {
            const auto& mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            const auto found = windows_.find(mapped.window);
            if (!run.MapMs && found != windows_.end() && mapped.event == mapped.window
                && OwnedBy(mapped.window, pid))
                run.MapMs = MsSince(start);
        } else if (type == damageEvent_) {
            const double at = MsSince(start);
            const auto& damaged = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
            const auto found = windows_.find(damaged.drawable);
            if (found == windows_.end())
                return false;
            if (!found->second.Ours)
                found->second.Ours = OwnedBy(damaged.drawable, pid);
            if (found->second.Ours.value_or(false)) {
                run.FrameMs = at;
                run.FrameCpuMs = CpuMsSoFar(pid);
                return true;
            }
        }
        return false;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
    std::uint8_t damageEvent_ = 0;
    std::map<xcb_window_t, TWatched> windows_;
};

} // namespace

int main(int argc, char* argv[])
{
    const char* usage = "startup_probe [--runs N] [--settle MS] [--no-header] [--label TEXT] "
                        "[--base NAME] --x11|--offscreen NAME=PROGRAM ...";
    int settleMs = 300;
    std::string mode;
    std::string base;
    const bench::TProbeOptions options
        = bench::ParseProbeOptions(argc, argv, 11, usage, [&](const std::string& argument, int& i) {
              if (argument == "--settle" && i < argc)
                  settleMs = std::max(0, std::atoi(argv[i++]));
              else if (argument == "--base" && i < argc)
                  base = argv[i++];
              else if (argument == "--x11" || argument == "--offscreen")
                  mode = argument.substr(2);
              else
                  return false;
              return true;
          });
    if (mode.empty())
        bench::ProbeUsage(usage);
    const int runs = options.Runs;
    const bool header = options.Header;
    const std::string label = options.Label.empty() ? mode : options.Label;
    std::vector<TProgram> programs;
    programs.reserve(options.Programs.size());
    for (const auto& [name, path] : options.Programs)
        programs.push_back({ name, path, {}, {}, {}, {}, {} });
    std::optional<std::size_t> baseIndex;
    if (!base.empty()) {
        const auto found = std::find_if(programs.begin(), programs.end(),
            [&](const TProgram& program) { return program.Name == base; });
        if (found == programs.end())
            bench::ProbeUsage(usage);
        baseIndex = static_cast<std::size_t>(found - programs.begin());
    }
    std::signal(SIGPIPE, SIG_IGN);

    std::optional<TX11Watch> x11;
    if (mode == "x11")
        x11.emplace();
    const auto once = [&](const TProgram& program) {
        return x11 ? x11->Run(program, settleMs) : RunOffscreen(program, settleMs);
    };

    // One unrecorded start of each warms the page cache and the font cache.
    for (const TProgram& program : programs)
        once(program);
    for (int run = 0; run < runs; ++run) {
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            TProgram& program = programs[(turn + static_cast<std::size_t>(run)) % programs.size()];
            const TRun result = once(program);
            program.FrameMs.push_back(result.FrameMs);
            if (result.MapMs)
                program.MapMs.push_back(*result.MapMs);
            program.PeakMiB.push_back(result.PeakMiB);
            program.CpuMs.push_back(result.CpuMs);
            program.FrameCpuMs.push_back(result.FrameCpuMs);
        }
    }

    bench::TProbeTable table(bench::TProbeTable::NamesOf(programs), label, 2);
    if (baseIndex)
        table.SetBase(*baseIndex);
    if (header)
        table.PrintHeader();
    table.PrintRow(
        "first frame (ms)", programs, [](const TProgram& p) { return Median(p.FrameMs); });
    table.PrintRow("CPU to first frame (ms)", programs,
        [](const TProgram& p) { return Median(p.FrameCpuMs); });
    if (x11)
        table.PrintRow(
            "window mapped (ms)", programs, [](const TProgram& p) { return Median(p.MapMs); });
    table.PrintRow("peak RSS (MiB)", programs, [](const TProgram& p) { return Median(p.PeakMiB); });
    table.PrintRow(
        "CPU time, whole run (ms)", programs, [](const TProgram& p) { return Median(p.CpuMs); });
    return 0;
}
