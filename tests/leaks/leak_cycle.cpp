// SPDX-License-Identifier: MIT
// The program's own main, with a user who starts it, computes 3, 4, 5,
// copies the verdict and closes the window. The leak checkers watch the whole
// run, the program's end included.
//
// ui/main.cpp is compiled into this test with its main renamed TriangleMain;
// the user's actions are queued as soon as the application object exists and
// play once the message loop runs.

#include "platform/application.h"
#include "tests/support/window_support.h"
#include "ui/triangle.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <vector>

int TriangleMain(int argc, char* argv[]);

namespace {

bool cycleDone = false;
// The window and its controls, to see that the program's end destroys them.
std::vector<QPointer<QObject>> windowObjects;

void Fail(const char* what)
{
    std::fprintf(stderr, "leak_cycle: %s\n", what);
    std::fflush(stderr);
    std::_Exit(2);
}

void PlayTheUser()
{
    TFormTriangle* form = FormTriangle;
    if (!form || !form->Window()->isVisible())
        Fail("the window did not show");
    if (QApplication::focusWidget() != form->EditBoxA->Widget())
        Fail("the focus is not in box A at start");
    for (QObject* object : std::initializer_list<QObject*> { form->Window(), form->ClientWidget(),
             form->EditBoxA->Widget(), form->EditBoxB->Widget(), form->EditBoxC->Widget(),
             form->ButtonCompute->Widget(), form->ButtonClear->Widget(), form->MainMenu1->MenuBar(),
             form->Copy1->Action() })
        windowObjects.emplace_back(object);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    QTest::mouseClick(form->ButtonCompute->Widget(), Qt::LeftButton);
    Settle();
    if (form->LabelResult->Caption() != "Scalene" || !TriangleShown)
        Fail("Compute did not give a shown \"Scalene\"");
    RequestCopy(*form, TCopyRoute::CtrlR);
    if (QGuiApplication::clipboard()->text() != QStringLiteral("Scalene"))
        Fail("Ctrl+R did not copy the verdict");
    cycleDone = true;
    form->Window()->close();
}

// Runs when the program's main has made its application object.
void QueueTheUser()
{
    QTimer::singleShot(0, [] {
        // The window is shown as the loop starts; the user waits for it to
        // become active, as a window manager makes it on a desktop.
        const auto waiting = [] {
            return FormTriangle && QApplication::focusWidget() != FormTriangle->EditBoxA->Widget();
        };
        for (int i = 0; i < 500 && waiting(); ++i) {
            if (i == 50)
                FormTriangle->Window()->activateWindow();
            QTest::qWait(10);
        }
        PlayTheUser();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(QueueTheUser)

int main(int argc, char* argv[])
{
    const int code = TriangleMain(argc, argv);
    if (code != 0) {
        std::fprintf(stderr, "leak_cycle: the program ended with exit code %d\n", code);
        return code;
    }
    if (!cycleDone)
        Fail("the window closed before the cycle was done");
    // What a leak checker cannot see: objects still reachable at the end.
    if (Application || QCoreApplication::instance())
        Fail("the application object outlived the program's main");
    for (const QPointer<QObject>& object : windowObjects)
        if (object)
            Fail("a part of the window outlived the program's main");
    return 0;
}
