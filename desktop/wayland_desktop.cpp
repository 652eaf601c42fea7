#include "desktop/wayland_desktop.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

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
    std::fprintf(stderr, "%s: lost the connection to its Wayland compositor %s\n",
        programName.c_str(), display.isEmpty() ? "wayland-0" : display.constData());
    std::_Exit(1);
}
