#include "platform/form_window.h"

#include "desktop/x11_desktop.h"
#include "platform/client_area.h"

#include <QEvent>
#include <QExposeEvent>
#include <QWindow>

TFormWindow::TFormWindow()
    : client_(new TClientArea(this))
{
    setCentralWidget(client_);
    CloseWhenDestroyedElsewhere(*this);
}

namespace {

// The part of the window that the desktop uncovered, in the window's pixels;
// empty when it does not say. Qt 6 keeps the region for its widgets and marks
// the accessor deprecated; the platform still fills it in.
QRegion ExposedRegion(const QExposeEvent& event)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return event.region();
    QT_WARNING_POP
}

} // namespace

bool TFormWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        const QRegion exposed = ExposedRegion(*static_cast<QExposeEvent*>(event));
        if (exposed.isEmpty())
            client_->InvalidateAll();
        else
            client_->InvalidateRegion(
                exposed.translated(-client_->viewport()->mapTo(this, QPoint())));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimising and restoring count as changes of size.
    if (event->type() == QEvent::WindowStateChange && OnResized)
        OnResized();
}
