#include "desktop/desktop_connection.h"

#include "desktop/wayland_desktop.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdio>
#include <unistd.h>

namespace {

// Qt's bridge to assistive tools runs on the desktop's platforms, not on the
// offscreen one the tests use.
bool TalksToAssistiveTools()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
}

bool OnX11() { return qgetenv("QT_QPA_PLATFORM").startsWith("xcb"); }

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
void KeepQtOffTheBuses(std::string_view programName, bool sessionToo)
{
    if (sessionToo)
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("disabled:"));
    qputenv("AT_SPI_BUS_ADDRESS", QByteArray("disabled:"));
    std::fprintf(stderr, "%.*s: the %s bus does not answer; starting without accessibility\n",
        static_cast<int>(programName.size()), programName.data(),
        sessionToo ? "session" : "accessibility");
}

} // namespace

std::unique_ptr<TDesktopGuard> TDesktopConnection::Prepare(
    std::string_view programName, const char* programPath)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (OnX11())
        PrepareForDisplayLoss();

    // Qt's session management would run libICE in the program itself; the
    // guard's session client runs it in a process of its own instead.
    TDesktopGuard::TPeers peers;
    peers.SessionManager = qEnvironmentVariable("SESSION_MANAGER").toStdString();
    qunsetenv("SESSION_MANAGER");
    peers.Buses = TalksToAssistiveTools();
    peers.BusPlan.ReadsDisplay = OnX11();
    if (!peers.Buses && peers.SessionManager.empty())
        return nullptr;
    if (!peers.SessionManager.empty())
        peers.ProgramPath = ProgramFile(programPath);
    auto guard = std::make_unique<TDesktopGuard>(peers);
    switch (guard->AwaitBuses()) {
    case TDesktopGuard::TBuses::Answered:
        break;
    case TDesktopGuard::TBuses::SessionBusSilent:
        KeepQtOffTheBuses(programName, true);
        break;
    case TDesktopGuard::TBuses::AccessibilityBusSilent:
        KeepQtOffTheBuses(programName, false);
        break;
    }
    return guard;
}

TDisplayWait TDesktopConnection::BoundConnection(const std::string& programName)
{
    // A few seconds are plenty for any server that answers.
    return TDisplayWait(programName, std::chrono::milliseconds(3500));
}

void TDesktopConnection::Connected() { display_ = TX11Display::OfApplication(); }

std::optional<std::string> TDesktopConnection::UndrawableScreen(QWidget& window)
{
    return ::UndrawableScreen(window);
}

void TDesktopConnection::LeaveIfLost(const QString& message, const std::string& programName) const
{
    if (display_.Lost(message))
        TX11Display::Leave(programName);
    if (WaylandConnectionLost(message))
        LeaveForLostCompositor(programName);
}
