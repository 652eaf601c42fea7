// SPDX-License-Identifier: MIT
#pragma once

// Sockets bound to addresses of their own, for the tests that set listeners
// and dead addresses against the bus check and the session client.

#include <string>

// A path for a unix socket under /tmp that no other socket of this process
// takes: the stem, the process and a count ("/tmp/triangle-bus-test-123-0").
std::string FreshSocketPath(const std::string& stem);

// A unix stream socket, closed on exec, bound to `path` once whatever stood
// there is gone.
int BindUnixSocket(const std::string& path);

// A TCP stream socket, closed on exec, bound to a port of the system's choice
// on 127.0.0.1, which `port` receives.
int BindLoopbackTcp(unsigned short& port);
