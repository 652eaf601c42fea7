// SPDX-License-Identifier: MIT
#include "desktop/wayland_desktop.h"

#include "desktop/program_line.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdlib>
#include <unistd.h>

// Recognises a lost compositor by the opening words of Qt's message, and ends the program for it
// with one line on stderr. An atomic flag lets the first caller through; later ones sleep until
// its exit ends them too.
bool WaylandConnectionLost(const QString& message)
{
    return message.startsWith(QLatin1String("The Wayland connection broke"))
        || message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void LeaveForLostCompositor(const std::string& programName)
{
    static std::atomic_flag leaving = ATOMIC_FLAG_INIT;
    if (leaving.test_and_set()) {
        for (;;)
            pause(); // the first caller ends the program
    }
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    SayLine(programName + ": lost the connection to its Wayland compositor "
        + (display.isEmpty() ? "wayland-0" : display.constData()));
    // Runs no destructors or atexit handlers.
    std::_Exit(1);
}
