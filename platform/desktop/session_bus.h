#pragma once

// The session bus and the accessibility bus, asked before Qt talks to them.
//
// Qt's bridge to the desktop's assistive tools (AT-SPI) starts the first time
// anything asks about accessibility, on this program while its window is
// still being made. It connects to the session bus, asks it whether the
// accessibility bus's launcher (org.a11y.Bus) is there and whether assistive
// tools are on, asks the launcher for the accessibility bus's address and
// connects to that bus; or, with AT_SPI_BUS_ADDRESS set, connects to that
// address alone. Each of those steps waits for its answer without a limit
// that helps (the connection's authentication has none at all), so a bus that
// takes the connection and never answers would keep the window from opening.
//
// So the same steps are taken first, here, over plain sockets, with one short
// wait for all of them. A bus that answers (or refuses at once, which Qt also
// finds out at once) is left to Qt; one that stays silent costs accessibility:
// the program then gives Qt an accessibility bus that fails at once (and, when
// the session bus is the silent one, a session bus too), and says so in one line.
// On X11 Qt also connects to the accessibility bus whose address a launcher
// leaves on the display's root window, once the session bus answers; that one
// is asked in the same way once the display is open.
// Leaves out: buses that answer these steps and stall later; transports other
// than unix sockets and tcp (Qt is left to them).

#include <chrono>
#include <string>
#include <string_view>

// What became of asking the buses.
enum class TBusProbe {
    Answered, // every step answered, or failed at once
    SessionBusSilent, // the session bus took the connection and did not answer in time
    AccessibilityBusSilent, // the accessibility bus, or its launcher, did not answer in time
    NotAsked, // an address of a kind asked here neither, left to Qt
};

// The addresses Qt would use, and whether it would turn accessibility on
// whatever the desktop says (QT_LINUX_ACCESSIBILITY_ALWAYS_ON).
struct TBusAddresses {
    std::string Session; // DBUS_SESSION_BUS_ADDRESS
    std::string Accessibility; // AT_SPI_BUS_ADDRESS
    bool AlwaysOn = false;
};

// Takes the steps Qt's bridge takes at its start, waiting at most `wait` in all.
TBusProbe ProbeBuses(const TBusAddresses& addresses, std::chrono::milliseconds wait);

// Leaves the buses to Qt unless one it would wait on is silent; then points
// Qt at buses that fail at once, as above, so the window opens without
// accessibility, and says so in one line on stderr.
void KeepAwayFromSilentBuses(
    std::string_view programName, std::chrono::milliseconds wait = std::chrono::seconds(1));

// The same for the accessibility bus at `address`, the one the display names:
// asked only when Qt would connect to it.
void KeepAwayFromSilentDisplayBus(std::string_view programName, std::string_view address,
    std::chrono::milliseconds wait = std::chrono::seconds(1));
