// SPDX-License-Identifier: MIT
#include "desktop/session_client.h"

#include "desktop/xsmp_client.h"

#include <csignal>
#include <unistd.h>

using namespace std::chrono_literals;

// Runs the XSMP client in a helper process and turns the bytes it reports into a state. The
// helper's callback writes each event's characters to the pipe; NextEvent reads them in the
// program and moves state_ on, and Trouble words the outcome. GiveUp settles a client that is
// still pending when the wait is over. A helper that could not start leaves the state at Refused
// from the beginning.
TSessionClient::TSessionClient(const std::string& networkIds, const std::string& programPath,
    std::chrono::milliseconds wait, int dieSignal)
    : helper_([&networkIds, &programPath, dieSignal, program = getpid()](int reportFd) {
        RunXsmpClient(
            networkIds, programPath,
            [reportFd, dieSignal, program](std::string_view event) {
                for (const char c : event)
                    ReportByte(reportFd, c);
                // The byte goes out before the signal, so it can be read once the signal arrives.
                // The process id was taken before the fork and so names the program, not the
                // helper.
                if (event == "D" && dieSignal != 0)
                    kill(program, dieSignal);
            },
            reportFd);
    })
    , deadline_(std::chrono::steady_clock::now() + wait)
{
    if (!helper_.Failure().empty()) {
        state_ = TEvent::Refused;
        reason_ = helper_.Failure();
    }
}

TSessionClient::~TSessionClient()
{
    // Only a client that reached the session gets time to leave it; in the other states it is
    // ended at once.
    if (state_ == TEvent::Registered || state_ == TEvent::Die)
        helper_.Leave(300ms);
    helper_.End();
}

TSessionClient::TEvent TSessionClient::NextEvent()
{
    if (!helper_.Failure().empty())
        return state_;
    const TEvent before = state_;
    for (const char c : helper_.Read()) {
        // Checked first, so that letters of the reason are not taken for events: the bytes "FDR"
        // give Refused with the reason "DR".
        if (state_ == TEvent::Refused)
            reason_ += c; // the reason follows its byte up to the end
        else if (c == 'R')
            state_ = TEvent::Registered;
        else if (c == 'D')
            state_ = TEvent::Die;
        else if (c == 'L')
            state_ = TEvent::Lost;
        else if (c == 'F')
            state_ = TEvent::Refused;
    }
    // The pipe closed without a verdict. The bytes read just before are already counted, so a last
    // report still wins over this.
    if (helper_.Ended() && state_ == TEvent::Pending)
        state_ = TEvent::Unreadable;
    if (helper_.Ended() && state_ == TEvent::Registered)
        state_ = TEvent::Lost;
    if (state_ == before)
        return TEvent::Pending;
    // After the session's end the client closes its connection itself.
    if (state_ != TEvent::Registered && state_ != TEvent::Die)
        helper_.End();
    return state_;
}

std::chrono::milliseconds TSessionClient::WaitLeft() const
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    // A deadline passed 5 ms ago gives 0, not -5.
    return std::max(left, 0ms);
}

TSessionClient::TEvent TSessionClient::GiveUp()
{
    // NextEvent also answers Pending when nothing changed, so state_ must be looked at too: a
    // client registered earlier is kept.
    if (NextEvent() == TEvent::Pending && state_ == TEvent::Pending) {
        state_ = TEvent::Silent;
        helper_.End();
    }
    return state_;
}

std::string TSessionClient::Trouble() const
{
    switch (state_) {
    case TEvent::Pending:
    case TEvent::Registered:
    case TEvent::Die:
        return {};
    case TEvent::Silent:
        return "the session manager does not answer";
    case TEvent::Refused:
        if (!helper_.Failure().empty())
            return "no process for the session client: " + helper_.Failure();
        return "the session manager cannot be used ("
            + (reason_.empty() ? "no reason given" : reason_) + ")";
    case TEvent::Unreadable:
        return "the session manager's answer cannot be read";
    case TEvent::Lost:
        return "the session manager has gone";
    }
    return {};
}
