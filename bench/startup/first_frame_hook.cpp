// SPDX-License-Identifier: MIT
// Linked only into the benchmark's own builds of the program and of the floor,
// never into the program that ships. Offscreen there is no display to watch,
// so the process itself has to say when its first frame is out: when the
// environment names a file descriptor in STARTUP_PROBE_FD, the first paint of
// a shown top-level window writes one byte there, after the backing store has
// been flushed.
//
// When STARTUP_FONT_REPORT is set instead, the first frame prints the font
// that each kind of widget of the window actually got (family, pixel size,
// weight, as the font database matched them) and ends the program: a font
// that is not installed shows as the fallback it became.

#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QSet>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// One line per kind of widget of the window: the font it got.
void ReportFonts(const QWidget& window)
{
    QSet<QString> seen;
    const auto report = [&seen](const QWidget& widget) {
        const QFontInfo info(widget.font());
        const QString line = QStringLiteral("%1: %2, %3 px%4")
                                 .arg(QString::fromLatin1(widget.metaObject()->className()),
                                     info.family(), QString::number(info.pixelSize()),
                                     info.bold() ? QStringLiteral(", bold") : QString());
        if (!seen.contains(line)) {
            seen.insert(line);
            std::printf("  %s\n", qPrintable(line));
        }
    };
    report(window);
    for (const QWidget* child : window.findChildren<QWidget*>())
        report(*child);
    std::fflush(stdout);
}

class TFontReport : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->windowType() == Qt::Window && window->isVisible()) {
                done_ = true;
                ReportFonts(*window);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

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
    if (std::getenv("STARTUP_FONT_REPORT")) {
        QCoreApplication::instance()->installEventFilter(new TFontReport);
        return;
    }
    const char* fd = std::getenv("STARTUP_PROBE_FD");
    if (!fd || !*fd)
        return;
    QCoreApplication::instance()->installEventFilter(
        new TFirstFrameSignal(static_cast<int>(std::strtol(fd, nullptr, 10))));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstFrameSignal)
