// SPDX-License-Identifier: MIT
#pragma once

// The program's X session management client (XSMP over ICE, through libSM),
// as it runs in the session client's process (session_client.h).
//
// libICE reads the manager's bytes with blocking reads and no time limit, may
// crash on a malformed message, and by default exits the process when the
// connection breaks; none of that can be bounded from outside the library in
// the same process. In a process of its own it costs the session management
// at worst, never the window.
//
// It reports each event as one byte through `report`:
//   'F' <reason>  the manager or libSM said no, and why, in one line (it ends)
//   'R'           the client is registered; it now answers the manager
//   'D'           the manager ended the session (it ends)
//   'L'           the connection broke after the registration (it ends)
// A manager that takes the connection and never answers keeps it waiting in
// the library: the program gives up on it. It returns, closing the connection
// in an orderly way, when `parentFd` becomes readable: the program has gone.
// Leaves out: interaction with the user, restoring a saved session (the
// program saves nothing), phase 2 of saving.

#include <functional>
#include <string>
#include <string_view>

void RunXsmpClient(const std::string& networkIds, const std::string& programPath,
    const std::function<void(std::string_view)>& report, int parentFd);
