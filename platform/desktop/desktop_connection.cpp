#include "desktop_connection.h"

#include "session_bus.h"
#include "wayland_desktop.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {

// Qt's bridge to assistive tools runs on the desktop's platforms, not on the
// offscreen one the tests use.
bool TalksToAssistiveTools()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
}

} // namespace

// Qt's session management would run libICE in the program itself; the
// program's own client runs it in a process of its own instead.
std::unique_ptr<TSessionClient> TDesktopConnection::StartSessionClient(const char* programPath)
{
    const std::string networkIds = qEnvironmentVariable("SESSION_MANAGER").toStdString();
    qunsetenv("SESSION_MANAGER");
    if (networkIds.empty())
        return nullptr;
    std::string path = programPath;
    std::array<char, 4096> exe {};
    if (const auto length = readlink("/proc/self/exe", exe.data(), exe.size() - 1); length > 0)
        path.assign(exe.data(), static_cast<std::size_t>(length));
    return std::make_unique<TSessionClient>(networkIds, path);
}

void TDesktopConnection::Prepare(std::string_view programName)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (TalksToAssistiveTools())
        KeepAwayFromSilentBuses(programName);
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        PrepareForDisplayLoss();
}

TDisplayWait TDesktopConnection::BoundConnection(const std::string& programName)
{
    // A few seconds are plenty for any server that answers.
    return TDisplayWait(programName, std::chrono::milliseconds(3500));
}

void TDesktopConnection::Connected(std::string_view programName)
{
    display_ = TX11Display::OfApplication();
    if (TalksToAssistiveTools())
        KeepAwayFromSilentDisplayBus(programName, AccessibilityBusOnDisplay());
}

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
