// SPDX-License-Identifier: MIT
// The main window as it opens: its controls and where they stand, the tab
// order and the keyboard, the menu and its shortcut, the scroll bars.

#include "tests/support/window_fixture.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// Counts the handler runs of each Enter event and of the copy, on top of what
// the handlers themselves do.
struct TEventCounts {
    int EnterA = 0;
    int EnterB = 0;
    int EnterC = 0;
    int Copies = 0;
};

// Wraps the handler in place: the event keeps doing what it did and also adds one to the counter.
// The counter is held by reference, so it has to be alive whenever the event fires. Wrapping the
// same event twice nests the wrappers, and one firing then counts in both.
void Count(TNotifyEvent& event, int& counter)
{
    // The init-capture copies the present handler before the assignment replaces it. Calling the
    // event by reference from inside the lambda would reach the lambda itself and recurse without
    // end.
    event = [original = event, &counter](TObject* sender) {
        ++counter;
        original(sender);
    };
}

// The design's bounds scaled to the screen's density, rounded to nearest.
int ScaledFor(int dpi, int design) { return (design * dpi + 48) / 96; }

// Qt reports the density as a real number, and ScaledFor works in whole ones. The vertical density
// serves for widths as well as heights here.
int ScreenDpi() { return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()); }

} // namespace

// Qt Test runs the private slots one after another, and a slot with a _data partner once per row.
// The tests open a window of their own, so focus, captions and wrapped handlers do not carry over
// from one to the next.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // The numbers are design units, meant for 96 DPI; the test scales them to the screen it runs
    // on. A control moved in the design needs its row changed here, and perhaps the thresholds of
    // the scroll bar test too.
    void controlsStandWhereTheDesignPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("text");
        QTest::newRow("EditBoxA") << "EditBoxA" << 72 << 32 << 65 << 24 << "";
        QTest::newRow("EditBoxB") << "EditBoxB" << 72 << 64 << 65 << 24 << "";
        QTest::newRow("EditBoxC") << "EditBoxC" << 72 << 96 << 65 << 24 << "";
        QTest::newRow("ButtonCompute") << "ButtonCompute" << 176 << 32 << 75 << 25 << "Compute";
        QTest::newRow("ButtonClear") << "ButtonClear" << 288 << 32 << 75 << 25 << "Clear";
    }

    void controlsStandWhereTheDesignPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, text);
        TShownWindow window;
        const int dpi = ScreenDpi();
        TControl* control = nullptr;
        // The lookup goes by component name. The cast gives null for a component that is not a
        // control, so the check after the loop fails both for a missing name and for a name held
        // by the wrong kind of component.
        for (TComponent* component : window.form->Components())
            if (component->Name() == name.toStdString())
                control = dynamic_cast<TControl*>(component);
        QVERIFY(control);
        // Position and size are scaled separately and then compared. At 120 DPI the Compute button
        // is expected at left (176 * 120 + 48) / 96 = 220, with width (75 * 120 + 48) / 96 = 94.
        QCOMPARE(control->Widget()->geometry(),
            QRect(ScaledFor(dpi, left), ScaledFor(dpi, top), ScaledFor(dpi, width),
                ScaledFor(dpi, height)));
        if (auto* button = qobject_cast<QPushButton*>(control->Widget()))
            QCOMPARE(button->text(), text);
        if (auto* box = qobject_cast<QLineEdit*>(control->Widget()))
            QCOMPARE(box->text(), text);
    }

    void labelsFitTheirTextAndStandBesideTheBoxes()
    {
        TShownWindow window;
        const int dpi = ScreenDpi();
        // The expected sizes come from the form's own font, so the test holds at any density
        // without fixed pixel widths.
        const QFontMetrics metrics(window.form->Font());
        struct {
            TLabel* label;
            int left, top;
            const char* caption;
        } const labels[] = {
            { window.form->LabelA, 48, 40, "A" },
            { window.form->LabelB, 48, 72, "B" },
            { window.form->LabelC, 48, 104, "C" },
            { window.form->LabelResult, 176, 72, "" },
        };
        for (const auto& expected : labels) {
            QCOMPARE(expected.label->Caption(), std::string(expected.caption));
            const TRect& r = expected.label->BoundsRect();
            QCOMPARE(r.Left, ScaledFor(dpi, expected.left));
            QCOMPARE(r.Top, ScaledFor(dpi, expected.top));
            QCOMPARE(r.Height, metrics.height());
        }
        // An empty label is one space wide; a long verdict widens it to the right.
        QCOMPARE(window.form->LabelResult->BoundsRect().Width, metrics.horizontalAdvance(' '));
        window.form->LabelResult->SetCaption("Equilateral and Isosceles");
        QCOMPARE(window.form->LabelResult->BoundsRect().Left, ScaledFor(dpi, 176));
        QCOMPARE(window.form->LabelResult->BoundsRect().Width,
            metrics.horizontalAdvance(QStringLiteral("Equilateral and Isosceles")));
        // Going back to the empty caption shows that the width is worked out anew and shrinks; a
        // label that merely grew would pass the checks above.
        window.form->LabelResult->SetCaption("");
        QCOMPARE(window.form->LabelResult->BoundsRect().Width, metrics.horizontalAdvance(' '));
    }

    // A caption set outside any handler is shown once the events are handled,
    // as a repaint would show it; a window gone before then leaves nothing
    // behind to run.
    void aCaptionSetOutsideAHandlerIsShownOnceTheEventsAreHandled()
    {
        {
            TShownWindow gone;
            gone.form->LabelResult->SetCaption("Scalene");
        }
        // Nothing is compared here. An update left behind by the destroyed window could only show
        // itself by misbehaving while these events run.
        TShownWindow::Settle();
        TShownWindow window;
        // The order takes the label from empty to a word, back to empty, and then to the longest
        // verdict, so both a shrinking and a widening label have to refresh the area they leave or
        // gain.
        for (const char* caption : { "Scalene", "", "Equilateral and Isosceles" }) {
            window.form->LabelResult->SetCaption(caption);
            TShownWindow::Settle();
            // The copy keeps the pixels as they were before RepaintAll; without it the comparison
            // might look at the repainted surface twice.
            const QImage shown = window.form->Shown().copy();
            window.RepaintAll();
            QCOMPARE(shown, window.form->Shown());
        }
    }

    // Each caption, shown after the others, looks as QPainter's own drawText
    // in the window's font draws it into the label's rectangle, clipped to
    // it; nothing of it shows around the label. Some follow one of the same
    // width ("A not an integer", "B not an integer"; "AB", "BA").
    void labelsShowTheirCaptionAsDrawTextDrawsIt()
    {
        TShownWindow window;
        const char* const captions[] = { "Scalene", "Equilateral and Isosceles", "", "Isosceles",
            "Scalene", "A not an integer", "B not an integer", "C out of Range", "two\nlines", "AB",
            "BA", "Scalene" };
        for (const char* caption : captions) {
            TLabel* label = window.form->LabelResult;
            label->SetCaption(caption);
            window.RepaintAll();
            // Both images are brought to the same 32-bit format without transparency, so that
            // pixel values can be compared directly and differ only where the colours do.
            const QImage shown = window.form->Shown().convertToFormat(QImage::Format_RGB32);

            const TRect& r = label->BoundsRect();
            const QRect rect(r.Left, r.Top, r.Width, r.Height);
            QImage expected(shown.size(), QImage::Format_RGB32);
            // Nothing has been computed in this window, so no triangle is near the label and the
            // plain button colour is the right background for the whole picture.
            expected.fill(QGuiApplication::palette().color(QPalette::Button));
            {
                // The inner block ends the painter before the image is read below.
                QPainter painter(&expected);
                painter.setFont(window.form->Font());
                painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
                painter.setClipRect(rect);
                // TextSingleLine makes drawText treat a line break as a space, so the caption
                // "two\nlines" is expected on one row.
                painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    QString::fromStdString(caption));
            }
            // The comparison takes in four pixels on each side of the label, where the expected
            // image holds bare background, so text spilling out is caught. Intersecting with the
            // picture keeps the coordinates valid for pixel(). The first difference ends the test
            // and is reported with both colours in hex.
            const QRect around = rect.adjusted(-4, -4, 4, 4) & shown.rect();
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x)
                    if (shown.pixel(x, y) != expected.pixel(x, y))
                        QFAIL(qPrintable(
                            QStringLiteral("caption \"%1\": pixel (%2, %3) is %4, not %5")
                                .arg(QString::fromUtf8(caption))
                                .arg(x)
                                .arg(y)
                                .arg(shown.pixel(x, y), 0, 16)
                                .arg(expected.pixel(x, y), 0, 16)));
        }
    }

    void windowOpensAtItsDesignedFrameWithABoldFont()
    {
        TShownWindow window;
        // The offscreen desktop draws no frame, so the frame is the window.
        QCOMPARE(window.Window()->frameGeometry(), QRect(322, 229, 418, 227));
        QVERIFY(window.form->Font().bold());
        QCOMPARE(window.form->Font().pixelSize(), ScaledFor(ScreenDpi(), 13));
        QVERIFY(window.form->Caption().starts_with("Triangle"));
        // The client area is what the menu bar leaves, over the full width. This also shows that
        // the window opens without scroll bars, since they would take from one of the two sizes.
        QCOMPARE(window.form->ClientHeight(),
            window.Window()->height() - window.Window()->menuBar()->height());
        QCOMPARE(window.form->ClientWidth(), window.Window()->width());
    }

    // The form is built by hand here because box A is entered while the window comes up. A
    // TShownWindow is already past that point, and a counter attached to it would miss the entry.
    void startUpFocusesBoxAAndEntersItOnce()
    {
        TFormTriangle* form = nullptr;
        Application->CreateForm(form);
        // The test owns the form from here on, so a check that fails and returns early still
        // destroys it.
        std::unique_ptr<TFormTriangle> owned(form);
        TEventCounts counts;
        // The handler has to be wrapped before Show, or the entry being counted could be over
        // already.
        Count(form->EditBoxA->OnEnter, counts.EnterA);
        form->Show();
        Activate(form->Window());
        QVERIFY(QTest::qWaitForWindowActive(form->Window()));
        TShownWindow::Settle();
        QCOMPARE(QApplication::focusWidget(), form->EditBoxA->Widget());
        QCOMPARE(counts.EnterA, 1);
        QVERIFY(form->LabelResult->Caption().empty());
        // The caret shows in the box.
        QVERIFY(form->EditBoxA->Widget()->hasFocus());
        QCOMPARE(form->LabelResult->BoundsRect().Width,
            QFontMetrics(form->Font()).horizontalAdvance(' '));
        owned.reset();
        // The form is gone by now, so the global is set to null and cannot be left pointing at it.
        FormTriangle = nullptr;
    }

    // A fresh window has the focus in box A, so five Tabs go once round and end there. The count
    // of one for A comes from the wrap, as the entry at start-up happened before its handler was
    // wrapped.
    void tabOrderWrapsAndRunsTheEnterHandlers()
    {
        TShownWindow window;
        TEventCounts counts;
        Count(window.form->EditBoxA->OnEnter, counts.EnterA);
        Count(window.form->EditBoxB->OnEnter, counts.EnterB);
        Count(window.form->EditBoxC->OnEnter, counts.EnterC);
        const QWidget* order[] = { window.form->EditBoxB->Widget(), window.form->EditBoxC->Widget(),
            window.form->ButtonCompute->Widget(), window.form->ButtonClear->Widget(),
            window.form->EditBoxA->Widget() };
        for (const QWidget* next : order) {
            // The key goes to whatever has the focus now, so every step starts where the last one
            // really ended and a wrong stop shows at once.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QCOMPARE(counts.EnterA, 1);
        QCOMPARE(counts.EnterB, 1);
        QCOMPARE(counts.EnterC, 1);

        // Backwards from box A the order wraps to Clear, then Compute, then box C. That is the
        // second entry into C, hence the count of two below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), window.form->ButtonClear->Widget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), window.form->ButtonCompute->Widget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), window.form->EditBoxC->Widget());
        QCOMPARE(counts.EnterC, 2);
    }

    // Right and Down go forward, Left goes back, and Down on Clear, the last stop, wraps to box A.
    // The wrap has to run the Enter handler just as Tab does, which the count of one confirms.
    void arrowKeysOnAButtonMoveAlongTheTabOrder()
    {
        TShownWindow window;
        TEventCounts counts;
        Count(window.form->EditBoxA->OnEnter, counts.EnterA);
        window.form->ButtonCompute->Widget()->setFocus(Qt::TabFocusReason);
        const struct {
            Qt::Key key;
            QWidget* expected;
        } steps[] = {
            { Qt::Key_Right, window.form->ButtonClear->Widget() },
            { Qt::Key_Left, window.form->ButtonCompute->Widget() },
            { Qt::Key_Down, window.form->ButtonClear->Widget() },
            { Qt::Key_Down, window.form->EditBoxA->Widget() },
        };
        for (const auto& step : steps) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            QCOMPARE(QApplication::focusWidget(), step.expected);
        }
        QCOMPARE(counts.EnterA, 1);
        // In a box the arrows move the caret and keep the focus.
        window.form->EditBoxA->SetText("12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), window.form->EditBoxA->Widget());
    }

    void enteringByKeyboardSelectsTheTextAndAClickPlacesTheCaret()
    {
        TShownWindow window;
        window.form->EditBoxB->SetText("345");
        // The focus starts in box A, so a single Tab enters box B.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* boxB = qobject_cast<QLineEdit*>(window.form->EditBoxB->Widget());
        QCOMPARE(boxB->selectedText(), QStringLiteral("345"));

        window.form->EditBoxC->SetText("678");
        auto* boxC = qobject_cast<QLineEdit*>(window.form->EditBoxC->Widget());
        // The click lands three pixels from the left edge at mid height. A box that selected its
        // text on any kind of entry would fail the check for no selection below.
        QTest::mouseClick(boxC, Qt::LeftButton, {}, QPoint(3, boxC->height() / 2));
        QCOMPARE(QApplication::focusWidget(), boxC);
        QVERIFY(!boxC->hasSelectedText());
    }

    void focusChangesByClickRunTheEnterHandlersButReactivationDoesNot()
    {
        TShownWindow window;
        TEventCounts counts;
        Count(window.form->EditBoxA->OnEnter, counts.EnterA);
        Count(window.form->EditBoxB->OnEnter, counts.EnterB);
        QTest::mouseClick(window.form->EditBoxB->Widget(), Qt::LeftButton);
        QCOMPARE(counts.EnterB, 1);

        // Another window takes the focus and gives it back.
        QWidget other;
        other.setFocusPolicy(Qt::StrongFocus);
        other.show();
        Activate(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        Activate(window.Window());
        QVERIFY(QTest::qWaitForWindowActive(window.Window()));
        TShownWindow::Settle();
        // The focus is back in box B, yet its count is still the one from the click. A handler run
        // at this point would matter to the user: entering box A or C empties the verdict, so
        // merely switching windows could wipe it.
        QCOMPARE(QApplication::focusWidget(), window.form->EditBoxB->Widget());
        QCOMPARE(counts.EnterB, 1);
        // Box A is the window's first stop; the zero shows that the focus did not pass through it
        // on the way back to B.
        QCOMPARE(counts.EnterA, 0);
    }

    void enterAndSpaceClickOnlyAFocusedButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("computes");
        QTest::newRow("Enter on Compute") << "ButtonCompute" << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter on Compute") << "ButtonCompute" << int(Qt::Key_Enter) << true;
        QTest::newRow("Space on Compute") << "ButtonCompute" << int(Qt::Key_Space) << true;
        QTest::newRow("Enter in box C") << "EditBoxC" << int(Qt::Key_Return) << false;
        QTest::newRow("Esc in box C") << "EditBoxC" << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc on Compute") << "ButtonCompute" << int(Qt::Key_Escape) << false;
    }

    // The boxes hold the accepted triple 3, 4, 5 and the verdict starts out empty. The caption
    // therefore tells whether Compute ran: "Scalene" if it did, still empty if the key clicked
    // nothing.
    void enterAndSpaceClickOnlyAFocusedButton()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, computes);
        TShownWindow window;
        window.form->EditBoxA->SetText("3");
        window.form->EditBoxB->SetText("4");
        window.form->EditBoxC->SetText("5");
        QWidget* target = focus == "EditBoxC" ? window.form->EditBoxC->Widget()
                                              : window.form->ButtonCompute->Widget();
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key(key));
        TShownWindow::Settle();
        QCOMPARE(window.form->LabelResult->Caption(), std::string(computes ? "Scalene" : ""));
    }

    void onlyExactlyCtrlRCopies_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("copies");
        // The modifiers travel through the table as plain ints, so the flags are combined as ints
        // here and turned back into Qt::KeyboardModifiers when the key is sent.
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Ctrl+R in a box") << "EditBoxB" << ctrl << true;
        QTest::newRow("Ctrl+R on a button") << "ButtonCompute" << ctrl << true;
        QTest::newRow("Ctrl+Shift+R") << "EditBoxB" << (ctrl | int(Qt::ShiftModifier)) << false;
        QTest::newRow("Ctrl+Alt+R") << "EditBoxB" << (ctrl | int(Qt::AltModifier)) << false;
    }

    void onlyExactlyCtrlRCopies()
    {
        QFETCH(QString, focus);
        QFETCH(int, modifiers);
        QFETCH(bool, copies);
        TShownWindow window;
        TEventCounts counts;
        Count(window.form->Copy1->OnClick, counts.Copies);
        window.Compute("3", "4", "5");
        QWidget* target = focus == "EditBoxB" ? window.form->EditBoxB->Widget()
                                              : window.form->ButtonCompute->Widget();
        target->setFocus(Qt::TabFocusReason);
        const QString before = qobject_cast<QLineEdit*>(window.form->EditBoxB->Widget())->text();
        QTest::keyClick(target, Qt::Key_R, Qt::KeyboardModifiers(modifiers));
        // Counting handler runs and not reading the clipboard also catches a chord that is handled
        // twice, once by the focused control and once by the menu.
        QCOMPARE(counts.Copies, copies ? 1 : 0);
        // Nothing is typed either way.
        QCOMPARE(qobject_cast<QLineEdit*>(window.form->EditBoxB->Widget())->text(), before);
    }

    void menuShowsTheShortcutAndAltEThenRCopies()
    {
        TShownWindow window;
        TEventCounts counts;
        TEventCounts enters;
        Count(window.form->Copy1->OnClick, counts.Copies);
        // The handler is wrapped after the window is up, so the entry at start-up is not counted
        // and the expected number at the end is zero.
        Count(window.form->EditBoxA->OnEnter, enters.EnterA);
        QCOMPARE(window.form->Edit1->Caption(), std::string("&Edit"));
        QCOMPARE(window.form->Copy1->Caption(), std::string("Copy &Result"));
        QCOMPARE(window.form->Copy1->Action()->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
        QCOMPARE(window.form->Copy1->Action()->shortcut().toString(QKeySequence::NativeText),
            QStringLiteral("Ctrl+R"));

        QMenu* popup = OpenEditMenu(*window.form, TCopyRoute::AltER);
        QVERIFY(popup);
        ChooseCopyResult(*window.form, popup, TCopyRoute::AltER);
        TShownWindow::Settle();
        QCOMPARE(counts.Copies, 1);
        // The menu borrowed the keyboard; the box was not entered again.
        Activate(window.Window());
        // As QTRY_COMPARE, whose expansion narrows a chrono count on Qt 6.8 (-Wconversion).
        static_cast<void>(QTest::qWaitFor(
            [&] { return QApplication::focusWidget() == window.form->EditBoxA->Widget(); }));
        // The result of the wait is dropped on purpose: if it timed out, this comparison fails and
        // reports which widget has the focus.
        QCOMPARE(QApplication::focusWidget(), window.form->EditBoxA->Widget());
        QCOMPARE(enters.EnterA, 0);
    }

    void scrollBarsComeAtTheThresholdsAndGoAgain_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        // The thresholds are the far edges of the outermost controls: Clear ends at 288 + 75 =
        // 363, and box C at 96 + 24 = 120. At 120 DPI they become 454 and 150.
        const int right = ScaledFor(ScreenDpi(), 363);
        const int bottom = ScaledFor(ScreenDpi(), 120);
        QTest::newRow("large enough") << right << bottom << false << false;
        // The extra hundred pixels of height leave room for the horizontal bar, so it does not
        // bring the vertical one with it. The next row does the same the other way round.
        QTest::newRow("one pixel narrow") << right - 1 << bottom + 100 << true << false;
        QTest::newRow("one pixel low") << right + 100 << bottom - 1 << false << true;
        QTest::newRow("both") << right - 1 << bottom - 1 << true << true;
        // The height alone would do, with five pixels to spare, but the horizontal bar needs more
        // than that and so forces the vertical one as well.
        QTest::newRow("narrow, and the bar makes it low")
            << right - 1 << bottom + 5 << true << true;
    }

    void scrollBarsComeAtTheThresholdsAndGoAgain()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        TShownWindow window;
        QAbstractScrollArea* area = window.ClientArea();
        window.ResizeClient(width, height);
        QCOMPARE(area->horizontalScrollBar()->isVisible(), horizontal);
        QCOMPARE(area->verticalScrollBar()->isVisible(), vertical);
        // The client area never counts the bars.
        QCOMPARE(window.form->ClientWidth(), area->viewport()->width());

        // Well past both thresholds the bars have to go again, whichever of them the row had
        // brought up.
        window.Window()->resize(1000, 800);
        TShownWindow::Settle();
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());
    }

    void aWindowAsLowAsItGoesKeepsOneRowBelowTheMenuBar()
    {
        TShownWindow window;
        window.Window()->resize(200, 0);
        TShownWindow::Settle();
        // As QTRY_COMPARE, whose expansion narrows a chrono count on Qt 6.8 (-Wconversion).
        static_cast<void>(QTest::qWaitFor([&] { return window.ClientArea()->height() == 1; }));
        QCOMPARE(window.ClientArea()->height(), 1);
        // At most one row, not exactly one: a window this narrow does not fit the controls across,
        // so a scroll bar may take what is left. Compute still has to give its verdict with next
        // to nothing to draw on.
        QVERIFY(window.form->ClientHeight() <= 1);
        window.Compute("3", "4", "5");
        QCOMPARE(window.form->LabelResult->Caption(), std::string("Scalene"));
    }

    void scrollingMovesTheControlsButNotTheDrawing()
    {
        TShownWindow window;
        window.Compute("3", "4", "5");
        window.ResizeClient(200, 200);
        QAbstractScrollArea* area = window.ClientArea();
        QVERIFY(area->horizontalScrollBar()->isVisible());
        const QPoint before = window.form->ButtonClear->Widget()->pos();
        area->horizontalScrollBar()->setValue(50);
        TShownWindow::Settle();
        // Scrolling right by 50 moves the controls 50 pixels to the left.
        QCOMPARE(window.form->ButtonClear->Widget()->pos(), before - QPoint(50, 0));
        TShownPixels surface(window.form->Shown());
        // The corners are worked out from the client size without the scroll offset. With a client
        // area 200 wide the left corner is expected at 100; a drawing that scrolled along would
        // have it at 50.
        const int mid = window.form->ClientWidth() / 2;
        const int base = window.form->ClientHeight() - 1;
        QVERIFY(surface.Near(mid, base, Black));
        QVERIFY(surface.Near(mid + 3, base, Black));
    }

    void keyboardFocusScrollsTheControlIntoViewAndAClickDoesNot()
    {
        TShownWindow window;
        // Room for about one control at a time, with both bars.
        window.ResizeClient(ScaledFor(ScreenDpi(), 120), ScaledFor(ScreenDpi(), 50));
        QAbstractScrollArea* area = window.ClientArea();
        QVERIFY(area->horizontalScrollBar()->isVisible());
        QVERIFY(area->verticalScrollBar()->isVisible());
        // The controls' geometry already includes the scrolling, so it can be held against the
        // viewport's rectangle directly.
        const auto showsWhole = [area](const QWidget* control) {
            return area->viewport()->rect().contains(control->geometry());
        };
        TFormTriangle& form = *window.form;
        // The steps go once round with Tab and then back, with arrow keys mixed in where a button
        // has the focus, since those move the focus by keyboard too. Both wraps between box A and
        // Clear are included, being the longest scrolls.
        const struct {
            Qt::Key key;
            TControl* expected;
        } steps[] = {
            { Qt::Key_Tab, form.EditBoxB },
            { Qt::Key_Tab, form.EditBoxC },
            { Qt::Key_Tab, form.ButtonCompute },
            { Qt::Key_Tab, form.ButtonClear },
            { Qt::Key_Tab, form.EditBoxA },
            { Qt::Key_Backtab, form.ButtonClear },
            { Qt::Key_Left, form.ButtonCompute },
            { Qt::Key_Up, form.EditBoxC },
            { Qt::Key_Backtab, form.EditBoxB },
            { Qt::Key_Backtab, form.EditBoxA },
            { Qt::Key_Backtab, form.ButtonClear },
            { Qt::Key_Down, form.EditBoxA },
        };
        for (const auto& step : steps) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            QCOMPARE(QApplication::focusWidget(), step.expected->Widget());
            TShownWindow::Settle();
            QVERIFY2(showsWhole(step.expected->Widget()), step.expected->Name().c_str());
            // The controls were laid out again where the scrolling puts them.
            QCOMPARE(step.expected->Widget()->geometry(), ToQRect(step.expected->ClientRect()));
        }

        // Only a part of Clear shows; clicking that part gives it the focus
        // and scrolls nothing.
        QVERIFY(showsWhole(form.EditBoxA->Widget()));
        QWidget* clear = form.ButtonClear->Widget();
        // The button's left edge plus the present scroll value is its place in the unscrolled
        // layout. Taking off the viewport's width and adding 10 leaves its first ten columns at
        // the right edge: with left 288 and a viewport 100 wide the value is 198, and the button
        // starts at 90.
        area->horizontalScrollBar()->setValue(clear->geometry().left()
            + area->horizontalScrollBar()->value() - area->viewport()->width() + 10);
        area->verticalScrollBar()->setValue(0);
        TShownWindow::Settle();
        QVERIFY(!showsWhole(clear));
        QVERIFY(area->viewport()->rect().intersects(clear->geometry()));
        const QPoint scrolled = ScrollOffset(form);
        // The click at x = 4 falls within the ten columns that show.
        QTest::mouseClick(clear, Qt::LeftButton, {}, QPoint(4, clear->height() / 2));
        TShownWindow::Settle();
        QCOMPARE(QApplication::focusWidget(), clear);
        QCOMPARE(ScrollOffset(form), scrolled);
    }

    void theMenuTakesTheDesktopsMenuFontAndTheControlsTheWindows()
    {
        TShownWindow window;
        QMenuBar* bar = window.Window()->menuBar();
        QMenu* menu = bar->actions().first()->menu();
        QVERIFY(menu);
        // A menu that has not been shown yet may not have received its style and font, so it is
        // polished before its font is read.
        menu->ensurePolished();
        QCOMPARE(bar->font(), QApplication::font("QMenuBar"));
        QCOMPARE(menu->font(), QApplication::font("QMenu"));
        QVERIFY(bar->font() != window.form->Font());
        // The bar's height follows its own font, and the client area is what
        // the bar leaves.
        QCOMPARE(bar->height(), bar->sizeHint().height());
        QCOMPARE(window.ClientArea()->height(), window.Window()->height() - bar->height());
        for (const TControl* control : window.form->Controls()) {
            // Controls without a widget of their own have no widget font to check and are passed
            // over.
            if (const QWidget* widget = control->Widget()) {
                QVERIFY2(widget->font().bold(), control->Name().c_str());
                QCOMPARE(widget->font().pixelSize(), ScaledFor(ScreenDpi(), 13));
            }
        }
    }

    void scalesFontsAndControlsWithTheScreenButNotTheWindow()
    {
        // Run again under a 120 DPI screen by ctest; at 96 it checks the design.
        TShownWindow window;
        const int dpi = ScreenDpi();
        QCOMPARE(window.Window()->frameGeometry().size(), QSize(418, 227));
        // At 120 DPI the expected rectangle is 360, 40, 94, 31, while the frame above stays at 418
        // by 227.
        QCOMPARE(window.form->ButtonClear->BoundsRect(),
            (TRect {
                ScaledFor(dpi, 288), ScaledFor(dpi, 32), ScaledFor(dpi, 75), ScaledFor(dpi, 25) }));
        QCOMPARE(window.form->Font().pixelSize(), ScaledFor(dpi, 13));
        // Without this check a run meant for another density could pass unnoticed at 96, because
        // the expectations above follow whatever density the screen reports.
        if (qEnvironmentVariableIsSet("TRIANGLE_TEST_DPI"))
            QCOMPARE(dpi, qEnvironmentVariableIntValue("TRIANGLE_TEST_DPI"));
    }
};

TRIANGLE_WINDOW_TEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
