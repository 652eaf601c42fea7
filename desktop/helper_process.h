// SPDX-License-Identifier: MIT
#pragma once

// THelperProcess: a process of the program's own that meets one desktop peer
// (the buses, the session manager) and reports each event as one byte over a
// pipe. Whatever the peer does, it can hang or crash only that process.
//
// It runs in a process group of its own, so that what its libraries start
// (a bus's unixexec: program, say) goes with it: SIGTERM, and the
// parent-death signal that the kernel sends when the program ends in any way,
// SIGKILL included, end the whole group. The program's end of the pipe is the
// only one outside it (a socket pair's), and reads end of file when the
// process has gone; the helper's end reads end of file when the program has.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

class THelperProcess {
public:
    // Forks; the child runs `body` with the pipe's write end and then ends
    // with its group. Call it before the process has threads.
    explicit THelperProcess(const std::function<void(int reportFd)>& body);
    // Takes a helper that the launcher started: its process and its report's
    // read end.
    THelperProcess(pid_t process, int reportFd);
    THelperProcess(const THelperProcess&) = delete;
    THelperProcess& operator=(const THelperProcess&) = delete;
    ~THelperProcess();

    // Why there is no helper (the fork or the pipe failed), or nothing.
    const std::string& Failure() const { return failure_; }
    pid_t Process() const { return process_; }
    int ReportDescriptor() const { return report_; }
    // The bytes that came since the last call; Ended() once the pipe is closed.
    std::string Read();
    bool Ended() const { return ended_; }
    // Reads until the byte `last` comes, the pipe closes or `deadline` has
    // passed; returns what came.
    std::string ReadUntil(std::chrono::steady_clock::time_point deadline, char last = '\0');
    // Ends the helper and its group, and reaps it.
    void End();
    // Tells the helper that the program ends, gives it `wait` to end by
    // itself, then ends it.
    void Leave(std::chrono::milliseconds wait);

private:
    pid_t process_ = -1;
    int report_ = -1;
    bool ended_ = false;
    std::string failure_;
};

// In the helper's own process, first: a process group of its own, the end of
// the group when SIGTERM comes or `parent` ends, and stdio on /dev/null (the
// libraries print their own complaints; the program's line says what became
// of the peer). False when `parent` has ended already.
bool BecomeHelper(pid_t parent);

// Ends the helper's whole group, the helper with it.
[[noreturn]] void EndHelperGroup();

// Sends one event; a program that has gone is not waited for.
void ReportByte(int fd, char event);
