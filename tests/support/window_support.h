#pragma once

// What every test of the real window needs: error boxes recorded instead of
// shown, the unit's state as the program starts with it, a way to let pending
// events and paints run, the client area behind a form, and a check that the
// child controls show on the screen exactly as they render themselves.

#include "application.h"
#include "fault_injection.h"
#include "triangle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <string>
#include <vector>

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

// Lets queued events and the paints they ask for run.
inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline QAbstractScrollArea* ClientArea(const TForm& form)
{
    return qobject_cast<QAbstractScrollArea*>(form.ClientWidget()->parentWidget());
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
