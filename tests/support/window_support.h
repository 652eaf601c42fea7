// SPDX-License-Identifier: MIT
#pragma once

// What every test of the real window needs: a program-like start-up on the
// offscreen platform with error boxes recorded instead of shown, the unit's state as the program
// starts with it, a way to let pending events and paints run, the one way to show the window and
// make it the active one, the client area behind a form and how far it is scrolled, the three ways
// a user asks for the copy, and a check that the child controls show on the screen exactly as they
// render themselves.

#include "platform/application.h"
#include "ui/triangle.h"

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

class QAbstractScrollArea;
class QMenu;
class QWidget;

// The colours of the drawing as the client area's pixels hold them: opaque,
// as QImage::pixel() gives them.
inline constexpr QRgb Black = qRgb(0x00, 0x00, 0x00);
inline constexpr QRgb White = qRgb(0xFF, 0xFF, 0xFF);

QRect ToQRect(const TRect& r);

struct TRecordedError {
    std::string Title;
    std::string Text;
};

std::vector<TRecordedError>& RecordedErrors();

// Error boxes would block a test; they are kept for it to look at instead.
void RecordErrorBoxes();

// A caret that never blinks: what an edit box shows then depends on its state
// alone, and no blink can come between the screen and the box's own rendering.
void StopCaretBlinking();

// The unit's variables as at start-up, no fault switched on, no error seen.
void ResetUnitState();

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
void Settle();

// Makes WINDOW the active window, as the desktop's window manager does when the user clicks
// it, and lets the activation arrive.
void Activate(QWidget* window);

// Shows the form's window and makes it the active one, as the desktop does on
// start, and lets what that asks for run. Whether the window is the active one.
bool ShowAndActivate(TForm& form);

QAbstractScrollArea* ClientArea(const TForm& form);

// How far the client area is scrolled: a control's bounds less this is where
// it shows.
QPoint ScrollOffset(const TForm& form);

// Marks the whole client area invalid and lets the repaint run.
void RepaintAll(TForm& form);

// Wherever the window shows a child control, it shows the control's own
// rendering, pixel for pixel: no drawing on the client area lies over it, and
// nothing of the client area shows through its corners. Returns what is wrong,
// or nothing.
std::string CheckChildrenShowThemselves(const TForm& form);

// The three ways a user asks for the copy: the shortcut, the Edit menu opened
// and chosen by the mouse, and the menu's access keys.
enum class TCopyRoute { CtrlR, MenuByMouse, AltER };

// Where keys go: the keyboard focus, or the window itself when it has none.
QWidget* KeyTarget(const TForm& form);

// Where a click opens the Edit menu: the middle of its title in the menu bar,
// or nothing when the bar does not show the title there.
std::optional<QPoint> EditMenuTitle(const TFormTriangle& form);

// Opens the Edit menu by a click on its title (MenuByMouse) or by Alt+E where
// the keys go (AltER). The menu that opened, or nothing.
QMenu* OpenEditMenu(const TFormTriangle& form, TCopyRoute route);

// Chooses Copy Result in the open Edit menu: a click on the item, or its
// access key R.
void ChooseCopyResult(const TFormTriangle& form, QMenu* menu, TCopyRoute route);

// Asks for the copy by the route, and lets it run. False when the route needs
// the Edit menu and it did not open.
bool RequestCopy(const TFormTriangle& form, TCopyRoute route);
