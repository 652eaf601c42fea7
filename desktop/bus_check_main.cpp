// SPDX-License-Identifier: MIT
// triangle-bus-check: the bus check (bus_check.h) as a program of its own,
// which the launcher starts before it starts the program. Its arguments: the
// descriptor on which each finished step is one byte, and the launcher's
// process, which becomes the program.

#include "desktop/bus_steps.h"
#include "desktop/helper_process.h"

#include <cstdlib>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 3 || !BecomeHelper(static_cast<pid_t>(std::atol(argv[2]))))
        return 1;
    const int reportFd = std::atoi(argv[1]);
    if (const auto plan = BusPlanFromEnvironment())
        TakeBusSteps(
            *plan, [reportFd](TBusStep step) { ReportByte(reportFd, static_cast<char>(step)); });
    else
        ReportByte(reportFd, static_cast<char>(TBusStep::Done));
    EndHelperGroup();
}
