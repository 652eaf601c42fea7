#include "desktop_connection.h"

#include "session_bus.h"
#include "session_manager.h"
#include "wayland_desktop.h"

#include <QByteArray>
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

void TDesktopConnection::Prepare(std::string_view programName)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (TalksToAssistiveTools())
        KeepAwayFromSilentBuses(programName);
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) {
        DropSilentSessionManager(programName);
        PrepareForDisplayLoss();
    }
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
