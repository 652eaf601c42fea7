// SPDX-License-Identifier: MIT
#include "desktop/display_wait.h"

#include "desktop/process_deadline.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

// Whether the platform that Qt starts on may wait on a display: any but the
// ones that connect to nothing, and Qt's own choice when none is named.
bool MayWaitOnADisplay()
{
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.trimmed().isEmpty())
        return true;
    // A list of platforms to try in turn, each with its options after a colon.
    for (const QByteArray& entry : platforms.split(';')) {
        const QByteArray name = entry.split(':').first().trimmed();
        if (name != "offscreen" && name != "minimal")
            return true;
    }
    return false;
}

// The display that the platform Qt starts on connects to.
QByteArray DisplayName()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.startsWith("xcb") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return qgetenv("WAYLAND_DISPLAY");
    return qgetenv("DISPLAY");
}

// The X authority file is read while connecting: one that is no plain file
// (a device that never ends, a FIFO nobody writes) is the likelier culprit.
std::string AuthorityNote()
{
    const QByteArray file = qgetenv("XAUTHORITY");
    struct stat status = {};
    if (file.isEmpty() || stat(file.constData(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    return std::string(", or its authority file ") + file.constData() + " cannot be read";
}

} // namespace

TDisplayWait::TDisplayWait(std::string programName, std::chrono::milliseconds wait)
{
    if (!MayWaitOnADisplay())
        return;
    // The main thread is stuck inside the connection then; nothing of the
    // program can run any more, so the line is written now, for the timer.
    SetProcessDeadline(wait,
        std::move(programName) + ": cannot open its window: the display "
            + DisplayName().toStdString() + " does not answer" + AuthorityNote(),
        1);
    waiting_ = true;
}

TDisplayWait::~TDisplayWait() { Done(); }

void TDisplayWait::Done()
{
    if (waiting_)
        CallOffProcessDeadline();
    waiting_ = false;
}
