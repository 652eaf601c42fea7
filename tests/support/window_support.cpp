// SPDX-License-Identifier: MIT
#include "tests/support/window_support.h"

#include "platform/clipboard.h"
#include "platform/event.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

std::vector<TRecordedError>& RecordedErrors()
{
    static std::vector<TRecordedError> errors;
    return errors;
}

void RecordErrorBoxes()
{
    SetErrorDisplay([](const std::string& title, const std::string& text) {
        RecordedErrors().push_back({ title, text });
    });
}

void StopCaretBlinking() { QApplication::setCursorFlashTime(0); }

void ResetUnitState()
{
    SideTextA.clear();
    SideTextB.clear();
    SideTextC.clear();
    ResultText.clear();
    TriangleShown = false;
    SideA = SideB = SideC = 0;
    RecordedErrors().clear();
    SetClipboard(nullptr);
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The window asks the platform for activation, as a program can; but the offscreen platform
// has no window manager, and ignores the request when it still counts the window as its focus
// window while Qt has no active window (after a menu closed, say), or when the window has no
// area. So the test grants the activation itself, as a window manager would, through the one
// call that does so at once. Qt 6.5 deprecated it for programs, in favour of the request
// above; a test standing in for the window manager has no other way, and this is the one
// place that calls it.
void Activate(QWidget* window)
{
    window->activateWindow();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
    for (int i = 0; i < 100 && QApplication::activeWindow() != window; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool ShowAndActivate(TForm& form)
{
    form.Show();
    QMainWindow* window = form.Window();
    Activate(window);
    // As QTRY_VERIFY, whose expansion narrows a chrono count on Qt 6.8 (-Wconversion).
    static_cast<void>(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    Settle();
    return QApplication::activeWindow() == window;
}

QAbstractScrollArea* ClientArea(const TForm& form)
{
    return qobject_cast<QAbstractScrollArea*>(form.ClientWidget()->parentWidget());
}

QPoint ScrollOffset(const TForm& form)
{
    const QAbstractScrollArea* area = ClientArea(form);
    return { area->horizontalScrollBar()->value(), area->verticalScrollBar()->value() };
}

void RepaintAll(TForm& form)
{
    form.Invalidate();
    form.ClientWidget()->repaint();
    Settle();
}

std::string CheckChildrenShowThemselves(const TForm& form)
{
    const QImage shown = form.Shown();
    if (shown.isNull())
        return {};
    const QRegion visible = form.ClientWidget()->visibleRegion() & QRect(QPoint(), shown.size());
    for (const TControl* control : form.Controls()) {
        QWidget* widget = control->Widget();
        if (!widget || !widget->isVisible())
            continue;
        const QRegion seen = visible & widget->geometry();
        if (seen.isEmpty())
            continue;
        const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = widget->pos();
        for (const QRect& part : seen)
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const auto* screen = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
                const auto* itself = reinterpret_cast<const QRgb*>(own.constScanLine(y - at.y()));
                for (int x = part.left(); x <= part.right(); ++x)
                    if ((screen[x] ^ itself[x - at.x()]) & 0xFFFFFF)
                        return "pixel (" + std::to_string(x) + ", " + std::to_string(y)
                            + ") of the client area has colour "
                            + QString::number(screen[x] & 0xFFFFFF, 16).toStdString() + " where "
                            + control->Name() + " renders itself as "
                            + QString::number(itself[x - at.x()] & 0xFFFFFF, 16).toStdString();
            }
    }
    return {};
}

QWidget* KeyTarget(const TForm& form)
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return form.Window();
}

std::optional<QPoint> EditMenuTitle(const TFormTriangle& form)
{
    QMenuBar* bar = form.MainMenu1->MenuBar();
    const QRect item = bar->actionGeometry(form.Edit1->Action());
    if (!bar->isVisible() || item.isEmpty() || !bar->rect().contains(item)
        || bar->actionAt(item.center()) != form.Edit1->Action())
        return std::nullopt;
    return item.center();
}

QMenu* OpenEditMenu(const TFormTriangle& form, TCopyRoute route)
{
    if (route == TCopyRoute::MenuByMouse) {
        if (const auto title = EditMenuTitle(form))
            QTest::mouseClick(form.MainMenu1->MenuBar(), Qt::LeftButton, Qt::NoModifier, *title);
    } else
        QTest::keyClick(KeyTarget(form), Qt::Key_E, Qt::AltModifier);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void ChooseCopyResult(const TFormTriangle& form, QMenu* menu, TCopyRoute route)
{
    if (route == TCopyRoute::MenuByMouse) {
        // As a hand does, the pointer travels to the item before it clicks: a menu takes a
        // release as a choice only once the pointer has moved since the menu opened, by more
        // than the drag distance or in more than six steps. Where the cursor itself never
        // moves, as on the offscreen platform, only the steps count (Qt 6.8 checks them).
        const QPoint item = menu->actionGeometry(form.Copy1->Action()).center();
        for (int step = 8; step >= 0; --step)
            QTest::mouseMove(menu, item - QPoint(step, 0));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, item);
    } else
        QTest::keyClick(menu, Qt::Key_R);
}

bool RequestCopy(const TFormTriangle& form, TCopyRoute route)
{
    if (route == TCopyRoute::CtrlR)
        QTest::keyClick(KeyTarget(form), Qt::Key_R, Qt::ControlModifier);
    else {
        QMenu* menu = OpenEditMenu(form, route);
        if (!menu)
            return false;
        ChooseCopyResult(form, menu, route);
    }
    Settle();
    return true;
}
