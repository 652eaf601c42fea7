// SPDX-License-Identifier: MIT
#include "desktop/desktop_connection.h"

#include "desktop/bus_check.h"
#include "desktop/program_line.h"
#include "desktop/wayland_desktop.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <csignal>
#include <unistd.h>

namespace {

// The program's own file, for the session manager to start it again.
std::string ProgramFile(const char* programPath)
{
    std::array<char, 4096> exe {};
    if (const auto length = readlink("/proc/self/exe", exe.data(), exe.size() - 1); length > 0)
        return { exe.data(), static_cast<std::size_t>(length) };
    return programPath;
}

// An address of a kind no bus library knows fails at once, without a word.
// Given as the accessibility bus's, Qt's bridge connects to it alone, fails,
// and stays off; given as the session bus's, nothing else of Qt waits on the
// silent one either.
void KeepQtOffTheBuses(std::string_view programName, const std::string& why, bool sessionToo)
{
    if (sessionToo)
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("disabled:"));
    qputenv("AT_SPI_BUS_ADDRESS", QByteArray("disabled:"));
    SayLine(std::string(programName) + ": " + why + "; starting without accessibility");
}

} // namespace

std::unique_ptr<TSessionClient> TDesktopConnection::Prepare(
    std::string_view programName, const char* programPath)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        PrepareForDisplayLoss();

    // Qt's session management would run libICE in the program itself; the
    // session client runs it in a process of its own instead.
    const std::string manager = qEnvironmentVariable("SESSION_MANAGER").toStdString();
    qunsetenv("SESSION_MANAGER");
    std::unique_ptr<TSessionClient> session;
    if (!manager.empty())
        // The session's end reaches the program as a SIGTERM too: the
        // start may then be waiting inside Qt's connection to the display.
        session = std::make_unique<TSessionClient>(
            manager, ProgramFile(programPath), std::chrono::seconds(2), SIGTERM);

    TBusCheck check(BusPlanFromEnvironment());
    switch (check.Await()) {
    case TBusCheck::TBuses::Answered:
        break;
    case TBusCheck::TBuses::SessionBusSilent:
        KeepQtOffTheBuses(programName, "the session bus does not answer", true);
        break;
    case TBusCheck::TBuses::AccessibilityBusSilent:
        KeepQtOffTheBuses(programName, "the accessibility bus does not answer", false);
        break;
    case TBusCheck::TBuses::Unchecked:
        KeepQtOffTheBuses(
            programName, "cannot check the desktop's buses: " + check.Failure(), true);
        break;
    }
    return session;
}

TDisplayWait TDesktopConnection::BoundConnection(const std::string& programName)
{
    // A few seconds are plenty for any server that answers.
    return TDisplayWait(programName, std::chrono::milliseconds(3500));
}

void TDesktopConnection::Connected() { display_ = X11Connection(); }

void TDesktopConnection::LeaveIfLost(const QString& message, const std::string& programName) const
{
    if (X11DisplayLost(display_, message))
        LeaveForLostDisplay(programName);
    if (WaylandConnectionLost(message))
        LeaveForLostCompositor(programName);
}
