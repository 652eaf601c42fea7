#pragma once

// TDesktopGuard: the desktop's peers that Qt would wait on without a limit,
// met first by a process of the program's own.
//
// Forked before Qt starts, the guard takes the steps that Qt's bridge to
// assistive tools will take on the session and accessibility buses
// (bus_steps.h, with libdbus-1, as Qt does), and keeps the program's place in
// the desktop's session (xsmp_client.h, with libSM and libICE). Whatever a
// peer does, it can hang or crash only the guard: the program waits for the
// buses' report for a short while and then starts without accessibility, and
// shows its window without waiting for the session manager, whose
// registration finishes later or is given up.
//
// Its reports come one line each over a pipe: "bus <step>" as each bus step
// finishes, then the session client's lines ("session registered", ...).

#include "desktop/bus_steps.h"

#include <chrono>
#include <string>
#include <sys/types.h>

class TDesktopGuard {
public:
    struct TPeers {
        bool Buses = false; // the bridge to assistive tools will start
        TBusPlan BusPlan;
        std::string SessionManager; // SESSION_MANAGER's value; empty for none
        std::string ProgramPath; // how the session manager starts the program again
    };
    enum class TBuses {
        Answered, // every step answered, or failed at once: left to Qt
        SessionBusSilent, // the session bus did not answer in time
        AccessibilityBusSilent, // the launcher or an accessibility bus did not
    };
    enum class TSession {
        Pending, // asked, no answer yet
        Registered, // the program is in the session
        Silent, // no answer within the wait
        Refused, // the manager or the library said no
        Unreadable, // the guard died on what the manager sent
        Die, // the session ends: the program is to end, with 0
        Lost, // the manager has gone after the registration
    };

    // Starts the guard; the buses may take `busWait` from now to answer, the
    // session manager `sessionWait` (libICE itself tries a socket again after
    // a second). Call it before the process has threads.
    explicit TDesktopGuard(const TPeers& peers,
        std::chrono::milliseconds busWait = std::chrono::seconds(1),
        std::chrono::milliseconds sessionWait = std::chrono::seconds(2));
    TDesktopGuard(const TDesktopGuard&) = delete;
    TDesktopGuard& operator=(const TDesktopGuard&) = delete;
    // Leaves the session; a guard that does not end at once is killed.
    ~TDesktopGuard();

    // Waits for the buses' report, at most until the wait has passed.
    TBuses AwaitBuses();

    // The session client: the descriptor that becomes readable when it
    // reports, what it reported, and what is left of the wait for it.
    bool AsksSessionManager() const { return asksSession_; }
    int ReportDescriptor() const { return report_; }
    TSession NextSessionEvent();
    std::chrono::milliseconds SessionWaitLeft() const;
    // The wait is over without a registration: the session client is ended.
    TSession GiveUpSession();
    // Why the program is not in the session, for a line on stderr.
    std::string SessionTrouble() const;

    // The guard's process, while there is one.
    pid_t Process() const { return child_; }

private:
    [[noreturn]] static void RunGuard(const TPeers& peers, int reportFd, int aliveFd);
    // Reads what the guard said and acts on the whole lines; false once its
    // reports have ended.
    bool ReadReports();
    void TakeLine(const std::string& line);
    // Ends the guard unless it still keeps the session.
    void EndIfIdle();
    void EndGuard();

    pid_t child_ = -1;
    int report_ = -1;
    int alive_ = -1; // held open while the program runs; the guard ends at its end
    std::chrono::steady_clock::time_point busDeadline_;
    std::chrono::steady_clock::time_point sessionDeadline_;
    std::string received_;
    bool reportsEnded_ = false;
    bool asksBuses_ = false;
    bool asksSession_ = false;
    bool busesSettled_ = false;
    TBusStep busStep_ = TBusStep::SessionBus;
    bool busStepSeen_ = false;
    TSession session_ = TSession::Pending;
    TSession sessionReported_ = TSession::Pending;
    std::string sessionReason_;
};
