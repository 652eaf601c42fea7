// SPDX-License-Identifier: MIT
#include "tests/storm/storm_session.h"

#include <QApplication>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace storm {

// Reports a failed check with enough state to replay it, and gives the gestures and checks their
// view of the controls and the keyboard focus. Fail prints the action, the window's state and the
// history, then ends the process, so callers need no path for carrying on. Widget maps a control
// index to its widget, and FocusedControl searches that mapping in reverse.
void TSession::Fail(const std::string& what) const
{
    std::fprintf(stderr, "\nstorm: FAILED at seed %llu, action %d (%s):\n  %s\n",
        static_cast<unsigned long long>(Seed), Action, Description.c_str(), what.c_str());
    std::fprintf(stderr,
        "  texts: A \"%s\", B \"%s\", C \"%s\"; label \"%s\"; ResultText \"%s\"; "
        "TriangleShown %d; sides %d %d %d\n",
        Form->EditBoxA->Text().substr(0, 60).c_str(), Form->EditBoxB->Text().substr(0, 60).c_str(),
        Form->EditBoxC->Text().substr(0, 60).c_str(), Form->LabelResult->Caption().c_str(),
        ResultText.c_str(), TriangleShown ? 1 : 0, SideA, SideB, SideC);
    const QPoint scrolled = ScrollOffset(*Form);
    std::fprintf(stderr, "  client area %d x %d, scrolled to (%d, %d)\n",
        Form->ClientWidget()->width(), Form->ClientWidget()->height(), scrolled.x(), scrolled.y());
    std::fprintf(stderr, "  the actions before it:\n");
    for (const std::string& line : History)
        std::fprintf(stderr, "    %s\n", line.c_str());
    std::fprintf(
        stderr, "  replay: storm_test %llu %d\n", static_cast<unsigned long long>(Seed), Action);
    // STORM_PICTURE names a file for the client area's pixels at the failure.
    if (const char* picture = std::getenv("STORM_PICTURE"); picture && *picture)
        Form->Shown().save(QString::fromLocal8Bit(picture));
    // _Exit runs no destructors or exit handlers and need not flush streams, so the report is
    // flushed first.
    std::fflush(stderr);
    std::_Exit(1);
}

QWidget* TSession::Widget(int control) const
{
    switch (control) {
    case BoxA:
        return Form->EditBoxA->Widget();
    case BoxB:
        return Form->EditBoxB->Widget();
    case BoxC:
        return Form->EditBoxC->Widget();
    case Compute:
        return Form->ButtonCompute->Widget();
    // Every index other than the first four ends here, -1 included, so a result of FocusedControl
    // must be tested before it is passed in.
    default:
        return Form->ButtonClear->Widget();
    }
}

int TSession::FocusedControl() const
{
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < ControlCount; ++i)
        if (Widget(i) == focus)
            return i;
    // Reached both when nothing has the focus and when a widget outside the five controls has it;
    // FocusName tells the two apart.
    return -1;
}

std::string TSession::FocusName() const
{
    if (const int control = FocusedControl(); control >= 0)
        return ControlNames[control];
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return "the window, which has no focus";
    return std::string("the window's ") + focus->metaObject()->className();
}

void TSession::Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // Sends a press and a release straight to the target, whether or not it has the focus.
    QTest::keyClick(target, key, modifiers);
}

void TSession::Reactivate()
{
    QMainWindow* window = Form->Window();
    Activate(window);
    Settle();
}

} // namespace storm
