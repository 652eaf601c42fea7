// SPDX-License-Identifier: MIT
#pragma once

// TSessionClient: the program's place in the desktop's session, kept by a
// helper process (helper_process.h) that runs the XSMP client
// (xsmp_client.h) for as long as the program runs. libICE's blocking reads,
// crashes and exits then cost the session management at worst, never the
// window: the program shows its window without waiting, and gives up on a
// manager that has not registered it within the wait.

#include "desktop/helper_process.h"

#include <chrono>
#include <string>

class TSessionClient {
public:
    enum class TEvent {
        Pending, // nothing new
        Registered, // the program is in the session
        Silent, // no answer within the wait
        Refused, // the manager or the library said no, or no client could start
        Unreadable, // the client died on what the manager sent
        Die, // the session ends: the program is to end, with 0
        Lost, // the manager has gone after the registration
    };

    // Starts the client for the manager at `networkIds` (SESSION_MANAGER's
    // value); `programPath` is how the manager starts the program again.
    // When the session ends, the client also sends the program `dieSignal`
    // (none when 0): a program whose main thread waits inside a library, on
    // a display that does not answer say, then still ends at once.
    // Call it before the process has threads.
    TSessionClient(const std::string& networkIds, const std::string& programPath,
        std::chrono::milliseconds wait = std::chrono::seconds(2), int dieSignal = 0);
    TSessionClient(const TSessionClient&) = delete;
    TSessionClient& operator=(const TSessionClient&) = delete;
    // Leaves the session; a client that does not end at once is ended.
    ~TSessionClient();

    // Readable when the client reports.
    int ReportDescriptor() const { return helper_.ReportDescriptor(); }
    // What the client reported since the last call, as the state it leads to.
    TEvent NextEvent();
    std::chrono::milliseconds WaitLeft() const;
    // The wait is over: a client not registered by now is ended.
    TEvent GiveUp();
    // Why the program is not in the session, for a line on stderr.
    std::string Trouble() const;
    pid_t Process() const { return helper_.Process(); }

private:
    THelperProcess helper_;
    std::chrono::steady_clock::time_point deadline_;
    TEvent state_ = TEvent::Pending;
    std::string reason_;
};
