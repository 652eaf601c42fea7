#include "display_wait.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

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
    struct stat status { };
    if (file.isEmpty() || stat(file.constData(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    return std::string(", or its authority file ") + file.constData() + " cannot be read";
}

} // namespace

TDisplayWait::TDisplayWait(std::string programName, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    watch_ = std::thread([this, deadline, name = std::move(programName)] {
        std::unique_lock lock(mutex_);
        if (doneChanged_.wait_until(lock, deadline, [this] { return done_; }))
            return;
        // The main thread is stuck inside the connection; nothing of the
        // program can run any more, so it ends from here.
        std::fprintf(stderr, "%s: cannot open its window: the display %s does not answer%s\n",
            name.c_str(), DisplayName().constData(), AuthorityNote().c_str());
        std::_Exit(1);
    });
}

TDisplayWait::~TDisplayWait() { Done(); }

void TDisplayWait::Done()
{
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    doneChanged_.notify_all();
    if (watch_.joinable())
        watch_.join();
}
