#pragma once

// What every test of the real window needs: error boxes recorded instead of
// shown, the unit's state as the program starts with it, a way to let pending
// events and paints run, and the client area behind a form.

#include "application.h"
#include "fault_injection.h"
#include "triangle.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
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
