// SPDX-License-Identifier: MIT
#include "desktop/bus_check.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The launcher's check, when it started one and this process is its parent.
std::unique_ptr<THelperProcess> LaunchersCheck()
{
    const char* given = std::getenv(TBusCheck::Handover);
    int fd = -1;
    int process = -1;
    struct stat status = {};
    const bool valid = given && std::sscanf(given, "%d %d", &fd, &process) == 2 && fd > 2
        && process > 0 && fstat(fd, &status) == 0
        && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
    unsetenv(TBusCheck::Handover);
    if (!valid)
        return nullptr;
    return std::make_unique<THelperProcess>(static_cast<pid_t>(process), fd);
}

} // namespace

TBusCheck::TBusCheck(const std::optional<TBusPlan>& plan, std::chrono::milliseconds wait)
    : planned_(plan.has_value())
    , readsDisplay_(plan && plan->ReadsDisplay)
    , helper_(LaunchersCheck())
    , deadline_(std::chrono::steady_clock::now() + wait)
{
    if (!helper_ && plan)
        helper_ = std::make_unique<THelperProcess>([&plan](int reportFd) {
            TakeBusSteps(*plan,
                [reportFd](TBusStep step) { ReportByte(reportFd, static_cast<char>(step)); });
        });
}

TBusCheck::TBuses TBusCheck::Await()
{
    if (!planned_ || !helper_) {
        helper_.reset();
        return TBuses::Answered;
    }
    if (!helper_->Failure().empty())
        return TBuses::Unchecked;
    const std::string got = helper_->ReadUntil(deadline_, static_cast<char>(TBusStep::Done));
    const char last = got.empty() ? '\0' : got.back();
    helper_->End();
    // Looking for the session bus on the display, the check waits on the
    // display: on X11 Qt connects to it first, and the display's wait
    // bounds that. Elsewhere libdbus would wait on it for the session bus.
    if (last == static_cast<char>(TBusStep::AutolaunchLookup) && readsDisplay_)
        return TBuses::Answered;
    // Named, the accessibility bus is the only one asked. Between the
    // launcher and the display the display itself is slow: Qt waits on it in
    // any case, and the display's own wait bounds that.
    const char* named = std::getenv("AT_SPI_BUS_ADDRESS");
    if (!(named && *named)
        && (last == 0 || last == static_cast<char>(TBusStep::AutolaunchLookup)
            || last == static_cast<char>(TBusStep::AutolaunchLookedUp)
            || last == static_cast<char>(TBusStep::SessionBus)))
        return TBuses::SessionBusSilent;
    if (last != static_cast<char>(TBusStep::Done) && last != static_cast<char>(TBusStep::Launcher))
        return TBuses::AccessibilityBusSilent;
    return TBuses::Answered;
}
