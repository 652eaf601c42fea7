// SPDX-License-Identifier: MIT
#pragma once

// TBusCheck: the bus steps of bus_steps.h, taken in a helper process
// (helper_process.h) before Qt takes them, so that a bus that never answers
// keeps only that process waiting and costs the program accessibility.
//
// The launcher starts the check as a program of its own (triangle-bus-check,
// bus_check_main.cpp) before the dynamic loader maps Qt, so that its wait
// overlaps the program's loading; the program takes that check over, or
// forks one itself when there is none. Each finished step is one byte, its
// TBusStep.

#include "desktop/bus_steps.h"
#include "desktop/helper_process.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class TBusCheck {
public:
    enum class TBuses {
        Answered, // every step answered, or failed at once: left to Qt
        SessionBusSilent, // the session bus did not answer in time
        AccessibilityBusSilent, // the launcher or an accessibility bus did not
        Unchecked, // no process for the check: Failure() says why
    };

    // The launcher's check, or a new one; the buses may take `wait` from now.
    // Without a plan (Qt's bridge does not start), a check of the launcher's
    // is ended and none is started.
    explicit TBusCheck(const std::optional<TBusPlan>& plan,
        std::chrono::milliseconds wait = std::chrono::seconds(1));

    // Waits for the last step, at most until the wait has passed; ends the check.
    TBuses Await();
    std::string Failure() const { return helper_ ? helper_->Failure() : std::string(); }
    pid_t Process() const { return helper_ ? helper_->Process() : -1; }

    // The environment variable by which the launcher hands its check over:
    // "<read end of the pipe> <process>".
    static constexpr const char* Handover = "TRIANGLE_BUS_CHECK";

private:
    bool planned_ = false;
    bool readsDisplay_ = false;
    std::unique_ptr<THelperProcess> helper_;
    std::chrono::steady_clock::time_point deadline_;
};
