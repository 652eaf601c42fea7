#pragma once

// What every test of the real window needs: a program-like start-up on the
// offscreen platform with error boxes recorded instead of shown, the unit's state as the program
// starts with it, a way to let pending events and paints run, the client area behind a form and how
// far it is scrolled, the three ways a user asks for the copy, and a check that the child controls
// show on the screen exactly as they render themselves.

#include "application.h"
#include "fault_injection.h"
#include "triangle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

// The colours of the drawing as the client area's pixels hold them: opaque,
// as QImage::pixel() gives them.
inline constexpr QRgb Black = qRgb(0x00, 0x00, 0x00);
inline constexpr QRgb White = qRgb(0xFF, 0xFF, 0xFF);

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

struct TRecordedError {
    std::string Title;
    std::string Text;
};

inline std::vector<TRecordedError>& RecordedErrors()
{
    static std::vector<TRecordedError> errors;
    return errors;
}

// Error boxes would block a test; they are kept for it to look at instead.
inline void RecordErrorBoxes()
{
    TApplication::SetErrorDisplay([](const std::string& title, const std::string& text) {
        RecordedErrors().push_back({ title, text });
    });
}

// A caret that never blinks: what an edit box shows then depends on its state
// alone, and no blink can come between the screen and the box's own rendering.
inline void StopCaretBlinking() { QApplication::setCursorFlashTime(0); }

// The unit's variables as at start-up, no fault switched on, no error seen.
inline void ResetUnitState()
{
    SideTextA.clear();
    SideTextB.clear();
    SideTextC.clear();
    ResultText.clear();
    TriangleShown = false;
    SideA = SideB = SideC = 0;
    RecordedErrors().clear();
    TFaultInjection::ClipboardRefuses = false;
    TFaultInjection::DeviceContextFails = false;
}

// Starts the application object as the program does, with error boxes
// recorded instead of shown, then runs the test object.
#define TRIANGLE_WINDOW_TEST_MAIN(TestClass)                                                       \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TApplication application(argc, argv);                                                      \
        Application->Initialize();                                                                 \
        RecordErrorBoxes();                                                                        \
        StopCaretBlinking();                                                                       \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// Lets queued events and the paints they ask for run.
inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Makes WINDOW the active window, as the desktop's window manager does when the user clicks
// it. The window asks the platform for activation, as a program can; but the offscreen
// platform has no window manager, and ignores the request when it still counts the window
// as its focus window while Qt has no active window (after a menu closed, say), or when the
// window has no area. So the test grants the activation itself, as a window manager would,
// through the one call that does so at once. Qt 6.5 deprecated it for programs, in favour of
// the request above; a test standing in for the window manager has no other way, and this
// is the one place that calls it.
inline void Activate(QWidget* window)
{
    window->activateWindow();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
    for (int i = 0; i < 100 && QApplication::activeWindow() != window; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline QAbstractScrollArea* ClientArea(const TForm& form)
{
    return qobject_cast<QAbstractScrollArea*>(form.ClientWidget()->parentWidget());
}

// How far the client area is scrolled: a control's bounds less this is where
// it shows.
inline QPoint ScrollOffset(const TForm& form)
{
    const QAbstractScrollArea* area = ClientArea(form);
    return { area->horizontalScrollBar()->value(), area->verticalScrollBar()->value() };
}

// Marks the whole client area invalid and lets the repaint run.
inline void RepaintAll(TForm& form)
{
    form.Invalidate();
    form.ClientWidget()->repaint();
    Settle();
}

// The controls' own windows, where they stand in the client area.
inline QRegion ChildWindowArea(const TForm& form)
{
    QRegion area;
    for (const TControl* control : form.Controls())
        if (const QWidget* widget = control->Widget(); widget && widget->isVisible())
            area += widget->geometry();
    return area;
}

// Wherever the window shows a child control, it shows the control's own
// rendering, pixel for pixel: no drawing on the client area lies over it, and
// nothing of the client area shows through its corners. Returns what is wrong,
// or nothing.
inline std::string CheckChildrenShowThemselves(const TForm& form)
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

// The three ways a user asks for the copy: the shortcut, the Edit menu opened
// and chosen by the mouse, and the menu's access keys.
enum class TCopyRoute { CtrlR, MenuByMouse, AltER };

// Where keys go: the keyboard focus, or the window itself when it has none.
inline QWidget* KeyTarget(const TForm& form)
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return form.Window();
}

// Where a click opens the Edit menu: the middle of its title in the menu bar,
// or nothing when the bar does not show the title there.
inline std::optional<QPoint> EditMenuTitle(const TFormTriangle& form)
{
    QMenuBar* bar = form.MainMenu1->MenuBar();
    const QRect item = bar->actionGeometry(form.Edit1->Action());
    if (!bar->isVisible() || item.isEmpty() || !bar->rect().contains(item)
        || bar->actionAt(item.center()) != form.Edit1->Action())
        return std::nullopt;
    return item.center();
}

// Opens the Edit menu by a click on its title (MenuByMouse) or by Alt+E where
// the keys go (AltER). The menu that opened, or nothing.
inline QMenu* OpenEditMenu(const TFormTriangle& form, TCopyRoute route)
{
    if (route == TCopyRoute::MenuByMouse) {
        if (const auto title = EditMenuTitle(form))
            QTest::mouseClick(form.MainMenu1->MenuBar(), Qt::LeftButton, Qt::NoModifier, *title);
    } else
        QTest::keyClick(KeyTarget(form), Qt::Key_E, Qt::AltModifier);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Chooses Copy Result in the open Edit menu: a click on the item, or its
// access key R.
inline void ChooseCopyResult(const TFormTriangle& form, QMenu* menu, TCopyRoute route)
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

// Asks for the copy by the route, and lets it run. False when the route needs
// the Edit menu and it did not open.
inline bool RequestCopy(const TFormTriangle& form, TCopyRoute route)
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
