// SPDX-License-Identifier: MIT
#pragma once

// The steps Qt's bridge to assistive tools (AT-SPI) takes on the desktop's
// buses at its start, taken with the same library Qt uses (libdbus-1), in the
// bus check's process (bus_check.h), so that a bus that never answers keeps
// only that process waiting.
//
// They follow the start-up of Qt 6.4 and Qt 6.8 (QSpiAccessibleBridge,
// QDBusMenuConnection, QXcbIntegration's AT_SPI_BUS): which buses they use,
// in which order, and which of them Qt waits on. Should a Qt release change
// them, tests/e2e/test_peers.py fails: its silent and hostile buses must each
// leave the window within 1.5 s
// (test_a_bus_that_keeps_the_library_waiting_costs_accessibility_not_the_window
// and its neighbours).
//
// The bridge connects to the accessibility bus alone when AT_SPI_BUS_ADDRESS
// is set. Otherwise it connects to the session bus (its address, or the
// library's default: $XDG_RUNTIME_DIR/bus, autolaunch), asks whether the
// accessibility launcher (org.a11y.Bus) is there, asks it whether assistive
// tools are on, and if so for the accessibility bus's address, and connects
// to that bus. On X11 it also connects to the bus whose address a launcher
// left on the display's root window (AT_SPI_BUS), with or without a session
// bus. The menu bar asks the
// session bus whether a global menu's registrar is there, and the bridge asks
// the bus for the launcher's owner before it asks the launcher. Each of these waits
// without a useful limit in the library; here each finished step is reported.
//
// Leaves out: what Qt does on the buses once they have answered all of this.

#include <functional>
#include <optional>

// Where the steps stand, in their order; the report names the last one finished.
enum class TBusStep : char {
    // Without an address the session bus is looked for on the display, as
    // autolaunch looks for it; these two bracket that reading.
    AutolaunchLookup = '.', // the display is about to be read for the session bus
    AutolaunchLookedUp = '0', // the display answered, with or without a bus
    SessionBus = '1', // connected to the session bus and said hello (or it failed at once)
    SessionCalls, // the bus itself answered the calls made of it
    Launcher, // the launcher's steps and the accessibility bus it names
    Display, // the display is open and its AT_SPI_BUS read
    Done, // every step answered, or failed at once
};

struct TBusPlan {
    bool ReadsDisplay = false; // Qt's X11 platform: the root window's address too
};

// The plan for the platform Qt will start on; nothing where Qt's bridge does
// not start (the offscreen and minimal platforms).
std::optional<TBusPlan> BusPlanFromEnvironment();

// Takes the steps in the order Qt takes them, calling `finished` after each.
void TakeBusSteps(const TBusPlan& plan, const std::function<void(TBusStep)>& finished);
