/*
 * Settles Qt's platform in the environment before Qt reads it, then watches the display connection
 * for its loss.
 */
#include "desktop_connection.h"

#include "session_manager.h"

#include <QByteArray>
#include <QtGlobal>

void TDesktopConnection::Prepare(std::string_view programName)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Read again because the lines above may just have set it.
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) {
        DropSilentSessionManager(programName);
        PrepareForDisplayLoss();
    }
}

void TDesktopConnection::Connected() { display_ = TX11Display::OfApplication(); }

void TDesktopConnection::LeaveIfLost(const QString& message, const std::string& programName) const
{
    if (display_.Lost(message))
        TX11Display::Leave(programName);
}
