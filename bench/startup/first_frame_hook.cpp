// Linked only into the benchmark's own builds of the program and of the floor,
// never into the program that ships. Offscreen there is no display to watch,
// so the process itself has to say when its first frame is out: when the
// environment names a file descriptor in STARTUP_PROBE_FD, the first paint of
// a shown top-level window writes one byte there, after the backing store has
// been flushed.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdlib>
#include <unistd.h>

namespace {

class TFirstFrameSignal : public QObject {
public:
    explicit TFirstFrameSignal(int fd)
        : fd_(fd)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!signalled_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->windowType() == Qt::Window && window->isVisible()) {
                signalled_ = true;
                // Widgets paint and the backing store is flushed within one
                // event; a queued call runs once that event is done.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [fd = fd_] {
                        const char byte = 1;
                        [[maybe_unused]] const auto written = write(fd, &byte, 1);
                        close(fd);
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int fd_;
    bool signalled_ = false;
};

void InstallFirstFrameSignal()
{
    const char* fd = std::getenv("STARTUP_PROBE_FD");
    if (!fd || !*fd)
        return;
    QCoreApplication::instance()->installEventFilter(
        new TFirstFrameSignal(static_cast<int>(std::strtol(fd, nullptr, 10))));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstFrameSignal)
