#pragma once

// TSessionClient: the program's place in the desktop's session (X session
// management), kept by a process of its own.
//
// The client (xsmp_client.h) runs in a child process, forked before the
// program starts any thread, so that nothing a session manager sends can hang
// or crash the window: the start waits for the registration for a short,
// fixed time and then goes on without session management; a client process
// that hangs is ended, one that crashes or loses its manager costs only the
// session management. Qt's own session management is not used.
// Leaves out: saving and restoring the program's state (it has none).

#include <chrono>
#include <string>
#include <sys/types.h>

class TSessionClient {
public:
    enum class TOutcome {
        Pending, // not asked yet
        Registered, // the program is in the session
        Silent, // a manager took the connection and did not register the program in time
        Unreachable, // nothing took the connection in time
        Refused, // the manager or the library said no
        Unreadable, // the client process died on what the manager sent
    };
    enum class TEvent {
        None,
        Die, // the session ends: the program is to end, with 0
        Lost, // the manager has gone; the program goes on without it
    };

    // Starts the client for the manager at `networkIds` (SESSION_MANAGER's
    // value); the registration may take `wait` from now. Call it before the
    // process has threads.
    TSessionClient(const std::string& networkIds, const std::string& programPath,
        std::chrono::milliseconds wait = std::chrono::seconds(1));
    TSessionClient(const TSessionClient&) = delete;
    TSessionClient& operator=(const TSessionClient&) = delete;
    // Leaves the session; a client process that does not end at once is killed.
    ~TSessionClient();

    // Waits until the client is registered or has given up, at most until
    // the wait given at the start has passed; then the client is ended.
    TOutcome Settle();
    // Why the program is not in the session, for a line on stderr: "the
    // session manager does not answer".
    std::string Trouble() const;

    // While registered: the descriptor that becomes readable when an event
    // comes, and the event.
    int EventDescriptor() const { return report_; }
    TEvent NextEvent();

    // The client process, while there is one.
    pid_t ClientProcess() const { return child_; }

private:
    // Reads what the client said; false at the end of its reports.
    bool ReadReports();
    // The next whole line of the reports, or nothing.
    bool NextLine(std::string& line);
    void EndClient();

    pid_t child_ = -1;
    int report_ = -1; // the client's reports
    int alive_ = -1; // held open while the program runs; the client ends at its end
    std::chrono::steady_clock::time_point deadline_;
    std::string received_;
    bool reportsEnded_ = false;
    bool nothingListens_ = false;
    TOutcome outcome_ = TOutcome::Pending;
    std::string reason_;
};
