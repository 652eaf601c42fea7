// SPDX-License-Identifier: MIT
#include "tests/storm/storm_gestures.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <vector>

namespace storm {

// A point of the widget that the client area shows, where a click lands on the
// widget itself, or nothing when the scrolling or the size hides it all.
std::optional<QPoint> TGestures::VisiblePoint(QWidget* widget)
{
    TFormTriangle& form = *session_.Form;
    const QWidget* viewport = form.ClientWidget();
    // A widget's geometry is in its parent's coordinates, so this intersection holds for controls
    // that are direct children of the viewport. The mapping back at the end rests on the same
    // parentage.
    const QRect shown = widget->geometry() & viewport->rect();
    if (shown.isEmpty())
        return std::nullopt;
    // A spot inside the rectangle may still be covered by another widget, so the draw is repeated
    // up to eight times. Eight misses also give nothing, so a caller must take an empty result as
    // "do not click now", not as proof that the widget is hidden.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QPoint inViewport(random_.Between(shown.left(), shown.right()),
            random_.Between(shown.top(), shown.bottom()));
        // childAt takes coordinates of the widget it is called on, hence the detour through the
        // window. It returns the topmost child there, so equality means that a click would land on
        // the widget itself.
        const QPoint inWindow = viewport->mapTo(form.Window(), inViewport);
        if (form.Window()->childAt(inWindow) == widget)
            return widget->mapFrom(viewport, inViewport);
    }
    return std::nullopt;
}

// One roll picks the kind: 70 in 100 are plain sides from 1 to 99, 5 are single digits, 5 are
// hexadecimal with a leading $, and 20 come from the list. A roll of 77 with the number 31, for
// example, gives "$1f".
QString TGestures::RandomSideText()
{
    // Many entries stand in pairs on both sides of a limit: 99 and 100, again as $63 and $64, and
    // 2147483647 and 2147483648 around the end of a signed 32-bit integer. 4294967296 is one past
    // the unsigned range. Others vary signs, blanks and leading zeros around a short number.
    static const std::vector<QString> edges = { "0", "1", "99", "100", "-5", "-0", "+0", " 7",
        "   7", "   -7", "7 ", "\t7", "   ", "+7", "+", "-", "+-7", "- 7", "007",
        "0000000000000000000099", "$1F", "$1f", "$63", "$64", "$0", "$", "$ 5", "$5 ", "$G", "-$5",
        "+$5", "$-5", "0x1F", "2147483647", "2147483648", "-2147483647", "-2147483648", "$FFFFFFFF",
        "$80000000", "$0FFFFFFFF", "$100000000", "$7FFFFFFF", "1.0", "1e2", "1,000", "12a", "",
        "4294967296", "99999999999999999999", "$00000000063" };
    const int kind = random_.Below(100);
    if (kind < 70)
        return QString::number(random_.Between(1, 99));
    if (kind < 75)
        return QString::number(random_.Between(1, 9));
    if (kind < 80)
        return QStringLiteral("$") + QString::number(random_.Between(1, 99), 16);
    return random_.Pick(edges);
}

// Unlike typed text, a paste arrives in one piece and can hold NULs, tabs, line breaks and very
// long runs. One of the nine cases hands over to RandomSideText, so ordinary entries are pasted
// too.
QString TGestures::RandomPasteText()
{
    switch (random_.Below(9)) {
    case 0:
        // The NUL is joined on as a QChar. A QString carries its own length, so the "x" behind the
        // NUL remains part of the text.
        return QString::number(random_.Between(1, 99)) + QChar(u'\0') + QStringLiteral("x");
    case 1:
        return QString(QChar(u'\0')) + QString::number(random_.Between(1, 99));
    case 2:
        return QStringLiteral(" 7") + QChar(u'\0') + QStringLiteral(" junk") + QChar(u'\0');
    case 3:
        return QStringLiteral("5\t6");
    case 4:
        // Up to 40000 zeros before a 7: the length grows while the numeric value stays 7.
        return QString(random_.Between(1, 40000), QChar(u'0')) + QStringLiteral("7");
    case 5:
        return QString(random_.Between(1, 3000), QChar(u' ')) + QStringLiteral("12");
    case 6:
        // Five characters that stand for three in other scripts or forms, none of them the ASCII
        // digit.
        return QStringLiteral("\u0663\u4E09\uFF13\u00B3\u2162");
    case 7:
        return QStringLiteral("12\n34");
    default:
        return RandomSideText();
    }
}

TEffect TGestures::TypeSideText()
{
    const int focus = session_.FocusedControl();
    // The range test relies on the three boxes having consecutive numbers. With the focus
    // elsewhere the gesture turns into a click, and the effect of that click is passed on, so the
    // result may be Compute or Clear although the method is about typing.
    if (focus < BoxA || focus > BoxC)
        return ClickControl();
    QWidget* box = session_.Widget(focus);
    const bool replace = random_.Chance(75);
    // Selecting the old text first makes the first typed character replace it. Without the
    // selection the new characters join what the box already holds.
    if (replace)
        session_.Key(box, Qt::Key_A, Qt::ControlModifier);
    const QString text = RandomSideText();
    session_.Note(std::string(replace ? "replace the text of " : "append to ") + ControlNames[focus]
        + " by typing \"" + text.toStdString() + "\"");
    QTest::keyClicks(box, text);
    return TEffect::None;
}

// Types over the whole text of the focused box, as a user entering a side does.
TEffect TGestures::ReplaceText(const QString& text)
{
    // The focus is read when the step runs, not when it was planned. If it has left the boxes by
    // then, the step is noted and types nothing.
    const int focus = session_.FocusedControl();
    if (focus < BoxA || focus > BoxC) {
        session_.Note("type \"" + text.toStdString() + "\" over the text of " + session_.FocusName()
            + ": not a box, nothing");
        return TEffect::None;
    }
    session_.Note("type \"" + text.toStdString() + "\" over the text of " + ControlNames[focus]);
    QWidget* box = session_.Widget(focus);
    session_.Key(box, Qt::Key_A, Qt::ControlModifier);
    // With no characters to type, nothing would overwrite the selection, so Delete has to remove
    // it.
    if (text.isEmpty())
        session_.Key(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    return TEffect::None;
}

// A user's whole errand: three sides typed box by box, then Compute, one
// gesture at a time with the checks after each.
TEffect TGestures::PlanTriple()
{
    int a = random_.Between(1, 99), b = random_.Between(1, 99), c = random_.Between(1, 99);
    // Half of the eight outcomes shape the triple: three equal sides, two equal sides in two ways,
    // or a flat one. The other four keep the three independent numbers.
    switch (random_.Below(8)) {
    case 0:
        b = c = a;
        break;
    case 1:
        b = a;
        break;
    case 2:
        c = b;
        break;
    case 3: // flat: one side the sum of the other two
        // The upper bounds 49 and 50 keep the sum within the range of the other sides: the largest
        // c is 49 + 50 = 99, the smallest 1 + 1 = 2.
        a = random_.Between(1, 49);
        b = random_.Between(1, 50);
        c = a + b;
        break;
    default:
        break;
    }
    std::array<QString, 3> texts = { QString::number(a), QString::number(b), QString::number(c) };
    // In one errand out of five a side is swapped for text from RandomSideText, which may spoil
    // the shape chosen above or be a plain number again.
    if (random_.Chance(20))
        texts[static_cast<std::size_t>(random_.Below(3))] = RandomSideText();

    // These steps run after this method has returned, so the lambdas hold copies of the texts; a
    // reference to the local array would dangle.
    Plan.push_back([this, first = texts[0]] { return ReplaceText(first); });
    // Two rounds of Tab and text follow the first text, which makes five steps up to the third
    // side. A click then adds one step, the keyboard route two.
    for (std::size_t i = 1; i < 3; ++i) {
        Plan.push_back([this] {
            session_.Note("press Tab on " + session_.FocusName());
            session_.Key(session_.FocusTarget(), Qt::Key_Tab);
            return TEffect::None;
        });
        Plan.push_back([this, text = texts[i]] { return ReplaceText(text); });
    }
    if (random_.Chance(60))
        Plan.push_back([this] {
            // The point is looked up when the step runs, because the controls may have scrolled or
            // the window changed size since the planning.
            const auto point = VisiblePoint(session_.Widget(Compute));
            if (!point) {
                session_.Note("click ButtonCompute: scrolled out of view, nothing");
                return TEffect::None;
            }
            session_.Note("click ButtonCompute");
            QTest::mouseClick(session_.Widget(Compute), Qt::LeftButton, Qt::NoModifier, *point);
            return TEffect::Compute;
        });
    else {
        // The first of these two steps finds the focus on a box and presses Tab. The second
        // presses the button if that Tab reached one, and otherwise presses Tab once more.
        Plan.push_back([this] { return ComputeOrClearByKeyboard(); });
        Plan.push_back([this] { return ComputeOrClearByKeyboard(); });
    }

    // The errand starts in box A, reached by a click or by the keyboard.
    const auto point = VisiblePoint(session_.Widget(BoxA));
    // When box A has no visible point, the keyboard route is taken without a draw.
    if (point && random_.Chance(50)) {
        session_.Note("click EditBoxA to type a triple");
        QTest::mouseClick(session_.Widget(BoxA), Qt::LeftButton, Qt::NoModifier, *point);
    } else {
        session_.Note("give EditBoxA the focus by Tab to type a triple");
        // At most ControlCount Tabs are sent, so the loop ends even if box A cannot take the
        // focus. ReplaceText checks the focus again before it types.
        for (int i = 0; i < ControlCount && session_.FocusedControl() != BoxA; ++i)
            session_.Key(session_.FocusTarget(), Qt::Key_Tab);
    }
    // This gesture itself just moves the focus. The planned steps report their own effects when
    // they run.
    return TEffect::None;
}

// Of 100 rolls, 40 give a digit, 25 a printable ASCII character, 20 one from the list and 15 a
// control character. The character goes to whatever has the focus, box or button.
TEffect TGestures::TypeOneCharacter()
{
    // The last two lie beyond U+FFFF, so a QString holds each as two code units: U+1D7D9 becomes
    // D835 DFD9.
    static const std::vector<QString> others = { "\u00E9", "\u00F1", "\u00DF", "\u00B9", "\u00B2",
        "\u00BD", "\u00FF", "\u00A0", "\u20AC", "\u4E09", "\u0663", "\uFF13", "\u0416", "\u2162",
        QString::fromUtf8("\U0001D7D9"), QString::fromUtf8("\U0001F53A") };
    QWidget* target = session_.FocusTarget();
    const int kind = random_.Below(100);
    QString text;
    if (kind < 40)
        text = QChar(u'0' + random_.Below(10));
    else if (kind < 65)
        text = QChar(static_cast<char16_t>(random_.Between(0x20, 0x7E)));
    else if (kind < 85)
        text = random_.Pick(others);
    else {
        // Control characters: the keyboard can send them, a box must not take them.
        const int code = random_.Chance(80) ? random_.Between(0x01, 0x1F) : 0x7F;
        text = QChar(static_cast<char16_t>(code));
    }
    // Control characters are spelled out for the note: a tab, code 9, appears as \x09.
    QString shown;
    for (const QChar c : text)
        shown += c.unicode() < 0x20 || c.unicode() == 0x7F
            ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'))
            : QString(c);
    session_.Note("type \"" + shown.toStdString() + "\" into " + session_.FocusName());

    // Read before the key is sent, since the effect belongs to the control that had the focus at
    // that moment.
    const int focus = session_.FocusedControl();
    // Space is sent as a key of its own because it presses a focused button. On a button it
    // therefore counts as Compute or Clear, in a box as plain typing.
    if (text == QStringLiteral(" ")) {
        session_.Key(target, Qt::Key_Space);
        if (focus == Compute)
            return TEffect::Compute;
        if (focus == Clear)
            return TEffect::Clear;
        return TEffect::None;
    }
    // Testing the first code unit is enough: a surrogate lies far above 0x7F, so a two-unit
    // character takes the second route and travels whole in one event. Control characters, 0x7F
    // included, go that way too, with the text carried by the event.
    const char16_t first = text[0].unicode();
    if (first >= 0x20 && first < 0x7F)
        QTest::keyClick(target, static_cast<char>(first));
    else
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::NoModifier);
    return TEffect::None;
}

TEffect TGestures::PressKey()
{
    struct TKey {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Name;
    };
    // Ctrl+Shift+R and Ctrl+Alt+R are neighbours of the Ctrl+R that CopyByShortcut sends. Here
    // they are reported as None, so the caller is told of no copy.
    static const std::vector<TKey> keys = {
        { Qt::Key_Tab, Qt::NoModifier, "Tab" },
        { Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab" },
        { Qt::Key_Left, Qt::NoModifier, "Left" },
        { Qt::Key_Right, Qt::NoModifier, "Right" },
        { Qt::Key_Up, Qt::NoModifier, "Up" },
        { Qt::Key_Down, Qt::NoModifier, "Down" },
        { Qt::Key_Home, Qt::NoModifier, "Home" },
        { Qt::Key_End, Qt::NoModifier, "End" },
        { Qt::Key_Home, Qt::ShiftModifier, "Shift+Home" },
        { Qt::Key_Backspace, Qt::NoModifier, "Backspace" },
        { Qt::Key_Delete, Qt::NoModifier, "Delete" },
        { Qt::Key_Return, Qt::NoModifier, "Return" },
        { Qt::Key_Enter, Qt::KeypadModifier, "Enter" },
        { Qt::Key_Escape, Qt::NoModifier, "Esc" },
        { Qt::Key_A, Qt::ControlModifier, "Ctrl+A" },
        { Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z" },
        { Qt::Key_C, Qt::ControlModifier, "Ctrl+C" },
        { Qt::Key_X, Qt::ControlModifier, "Ctrl+X" },
        { Qt::Key_V, Qt::ControlModifier, "Ctrl+V" },
        { Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+R" },
        { Qt::Key_R, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+R" },
        { Qt::Key_F4, Qt::NoModifier, "F4" },
    };
    const TKey& key = random_.Pick(keys);
    // Taken before the key goes out: Tab, for one, moves the focus, and the effect depends on
    // where it was.
    const int focus = session_.FocusedControl();
    session_.Note(std::string("press ") + key.Name + " on " + session_.FocusName());
    session_.Key(session_.FocusTarget(), key.Key, key.Modifiers);
    // Return and Enter are the keys in the table that count as pressing a focused button. On a box
    // they report None.
    const bool clicks = key.Key == Qt::Key_Return || key.Key == Qt::Key_Enter;
    if (clicks && focus == Compute)
        return TEffect::Compute;
    if (clicks && focus == Clear)
        return TEffect::Clear;
    return TEffect::None;
}

TEffect TGestures::ClickControl()
{
    // The buttons get more clicks than their share: they are what the user is after.
    static const std::vector<int> choices
        = { BoxA, BoxB, BoxC, Compute, Compute, Compute, Clear, BoxA, BoxB, BoxC };
    // Compute holds three of the ten places, Clear one and each box two.
    const int control = random_.Pick(choices);
    QWidget* widget = session_.Widget(control);
    const auto point = VisiblePoint(widget);
    if (!point) {
        session_.Note(
            std::string("click ") + ControlNames[control] + ": scrolled out of view, nothing");
        return TEffect::None;
    }
    // Double clicks are kept to the boxes, so that a click on a button stands for the single
    // effect returned below. The comparison relies on the boxes being numbered before the buttons.
    const bool twice = control <= BoxC && random_.Chance(15);
    session_.Note(std::string(twice ? "double-click " : "click ") + ControlNames[control] + " at ("
        + std::to_string(point->x()) + ", " + std::to_string(point->y()) + ")");
    if (twice)
        QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, *point);
    else
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, *point);
    if (control == Compute)
        return TEffect::Compute;
    if (control == Clear)
        return TEffect::Clear;
    return TEffect::None;
}

TEffect TGestures::ClickBlank()
{
    TFormTriangle& form = *session_.Form;
    QWidget* viewport = form.ClientWidget();
    // An empty viewport has no range to draw a position from, so this must come before the draws
    // below.
    if (viewport->width() <= 0 || viewport->height() <= 0) {
        session_.Note("click the client area: it has no pixels, nothing");
        return TEffect::None;
    }
    // Labels are painted on the client area: clicks on them land there too.
    QPoint point;
    if (random_.Chance(50)) {
        const TLabel* labels[] = { form.LabelA, form.LabelB, form.LabelC, form.LabelResult };
        // The label's bounds do not include the scrolling, so the offset is subtracted to get
        // viewport coordinates. A spot at x = 20 with the area scrolled by 30 becomes -10, which
        // the check below turns away. The lower limit of 1 keeps an empty label from asking for a
        // number out of none.
        const TRect& r = labels[random_.Below(4)]->BoundsRect();
        const QPoint offset = ScrollOffset(form);
        point = QPoint(r.Left + random_.Below(std::max(1, r.Width)),
                    r.Top + random_.Below(std::max(1, r.Height)))
            - offset;
    } else
        point = QPoint(random_.Below(viewport->width()), random_.Below(viewport->height()));
    // The spot must lie inside the viewport and have no control or other widget over it; otherwise
    // the click would hit something else than the note says.
    if (!viewport->rect().contains(point)
        || form.Window()->childAt(viewport->mapTo(form.Window(), point)) != viewport) {
        session_.Note("click the client area: the spot is not open, nothing");
        return TEffect::None;
    }
    session_.Note("click the client area at (" + std::to_string(point.x()) + ", "
        + std::to_string(point.y()) + ")");
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, point);
    return TEffect::None;
}

TEffect TGestures::MenuByMouse()
{
    TFormTriangle& form = *session_.Form;
    if (!EditMenuTitle(form)) {
        session_.Note("open the Edit menu by mouse: not shown, nothing");
        return TEffect::None;
    }
    // The sentinel has to be on the clipboard before the menu is used, or an earlier result there
    // could pass for a new copy.
    PlantSentinel();
    QMenu* menu = OpenEditMenu(form, TCopyRoute::MenuByMouse);
    if (!menu)
        session_.Fail("clicking \"&Edit\" in the menu bar opened no menu");
    return CopyOrClose(menu, TCopyRoute::MenuByMouse, 80, "choose Edit > Copy Result by mouse",
        "open the Edit menu by mouse and close it with Esc");
}

TEffect TGestures::MenuByKeys()
{
    TFormTriangle& form = *session_.Form;
    PlantSentinel();
    QMenu* menu = OpenEditMenu(form, TCopyRoute::AltER);
    if (!menu)
        session_.Fail("Alt+E opened no menu");
    // The same ending as by mouse, but the route is handed on so that the item is chosen the way
    // the menu was opened, and copying is a little more frequent: 85 in 100 instead of 80.
    return CopyOrClose(menu, TCopyRoute::AltER, 85, "Alt+E, R", "Alt+E, Esc");
}

// In the open Edit menu, chooses Copy Result most of the time, or closes the
// menu with Esc.
TEffect TGestures::CopyOrClose(
    QMenu* menu, TCopyRoute route, int copyPercent, const char* copying, const char* closing)
{
    TFormTriangle& form = *session_.Form;
    const bool copy = random_.Chance(copyPercent);
    session_.Note(copy ? copying : closing);
    if (copy)
        ChooseCopyResult(form, menu, route);
    else
        session_.Key(menu, Qt::Key_Escape);
    // Both ways out must leave no menu open, so the check runs after a choice as well as after
    // Esc.
    MenuClosed();
    // After Esc no copy is reported, and the planted sentinel is still what the clipboard was last
    // given here.
    return copy ? TEffect::Copy : TEffect::None;
}

// One call is one key press: on a button it presses the button, anywhere else it moves on by one
// Tab. Repeated calls thus walk towards a button, which PlanTriple uses.
TEffect TGestures::ComputeOrClearByKeyboard()
{
    const int focus = session_.FocusedControl();
    if (focus == Compute || focus == Clear) {
        const bool space = random_.Chance(50);
        session_.Note(
            std::string("press ") + (space ? "Space" : "Return") + " on " + ControlNames[focus]);
        session_.Key(session_.FocusTarget(), space ? Qt::Key_Space : Qt::Key_Return);
        return focus == Compute ? TEffect::Compute : TEffect::Clear;
    }
    session_.Note("press Tab on " + session_.FocusName());
    session_.Key(session_.FocusTarget(), Qt::Key_Tab);
    return TEffect::None;
}

TEffect TGestures::CopyByShortcut()
{
    TFormTriangle& form = *session_.Form;
    session_.Note("press Ctrl+R on " + session_.FocusName());
    PlantSentinel();
    RequestCopy(form, TCopyRoute::CtrlR);
    return TEffect::Copy;
}

TEffect TGestures::Paste()
{
    const QString text = RandomPasteText();
    // This replaces whatever was on the clipboard, an earlier copy or sentinel included. A later
    // Ctrl+V from PressKey can paste this text again.
    QGuiApplication::clipboard()->setText(text);
    const bool shiftInsert = random_.Chance(30);
    // A paste can exceed 40000 characters, so the note shows the first 40 and the full length. The
    // cut comes before the escaping; a NUL written as \0 can make the shown part longer than 40.
    QString shown = text.left(40);
    shown.replace(QChar(u'\0'), QStringLiteral("\\0"));
    shown.replace(QChar(u'\t'), QStringLiteral("\\t"));
    shown.replace(QChar(u'\n'), QStringLiteral("\\n"));
    session_.Note(std::string("paste ") + std::to_string(text.size()) + " characters \""
        + shown.toStdString() + (text.size() > 40 ? "...\"" : "\"")
        + (shiftInsert ? " by Shift+Insert" : " by Ctrl+V") + " into " + session_.FocusName());
    if (shiftInsert)
        session_.Key(session_.FocusTarget(), Qt::Key_Insert, Qt::ShiftModifier);
    else
        session_.Key(session_.FocusTarget(), Qt::Key_V, Qt::ControlModifier);
    return TEffect::None;
}

TEffect TGestures::Resize()
{
    TFormTriangle& form = *session_.Form;
    QSize size;
    const int kind = random_.Below(100);
    // Of 100 rolls, 6 take an extreme, 24 a small size down to nothing, 5 the size that
    // own_frame_test.cpp calls designed, and 65 an ordinary one.
    if (kind < 6) {
        static const std::vector<QSize> extremes = { { 0, 0 }, { 1, 1 }, { 4000, 3000 },
            { 4000, 1 }, { 1, 3000 }, { 0, 3000 }, { 3000, 0 }, { 2, 2 } };
        size = random_.Pick(extremes);
    } else if (kind < 30)
        size = QSize(random_.Between(0, 400), random_.Between(0, 200));
    else if (kind < 35)
        size = QSize(418, 227);
    else
        size = QSize(random_.Between(150, 900), random_.Between(100, 700));
    // The window may settle on another size than asked, for instance because of its minimum. The
    // note is therefore written after the call and gives both.
    form.Window()->resize(size);
    session_.Note("resize the window to " + std::to_string(size.width()) + " x "
        + std::to_string(size.height()) + " (it takes " + std::to_string(form.Window()->width())
        + " x " + std::to_string(form.Window()->height()) + ")");
    // The maxima follow the size the window really took, not the one requested, and they do not
    // shrink.
    LargestWidth = std::max(LargestWidth, form.Window()->width());
    LargestHeight = std::max(LargestHeight, form.Window()->height());
    return TEffect::None;
}

TEffect TGestures::Scroll()
{
    TFormTriangle& form = *session_.Form;
    QAbstractScrollArea* area = ClientArea(form);
    QWidget* viewport = form.ClientWidget();
    if (random_.Chance(50)) {
        const bool horizontal = random_.Chance(30);
        // Qt counts a wheel turn in eighths of a degree, and 120 is one notch of a common mouse
        // wheel. The result is one to three notches either way, such as -360.
        const int delta = (random_.Chance(50) ? 120 : -120) * random_.Between(1, 3);
        const QPoint at(std::max(0, viewport->width() / 2), std::max(0, viewport->height() / 2));
        session_.Note(std::string("turn the wheel ") + (horizontal ? "sideways " : "") + "by "
            + std::to_string(delta));
        // The pixel delta stays null and the turn is carried by the angle delta, as with a plain
        // mouse wheel.
        QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(),
            horizontal ? QPoint(delta, 0) : QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    } else {
        QScrollBar* bar
            = random_.Chance(50) ? area->horizontalScrollBar() : area->verticalScrollBar();
        // The target may lie up to 5 beyond either end. QScrollBar clamps it: a bar with the range
        // 0 to 0 can be asked for 5 and stays at 0.
        const int value = random_.Between(bar->minimum() - 5, bar->maximum() + 5);
        session_.Note(std::string("drag the ")
            + (bar == area->horizontalScrollBar() ? "horizontal" : "vertical") + " scroll bar to "
            + std::to_string(value) + " of " + std::to_string(bar->maximum()));
        bar->setValue(value);
    }
    return TEffect::None;
}

TEffect TGestures::HideAndShow()
{
    QMainWindow* window = session_.Form->Window();
    const bool resizeHidden = random_.Chance(30);
    session_.Note(
        resizeHidden ? "hide the window, resize it hidden, show it" : "hide and show the window");
    window->hide();
    // The hiding is worked off before the window is resized or shown again; otherwise the two
    // changes could run into one.
    Settle();
    if (resizeHidden)
        window->resize(random_.Between(100, 700), random_.Between(80, 500));
    window->show();
    Reshown = true;
    return BackToTheWindow();
}

TEffect TGestures::MinimiseOrMaximise()
{
    QMainWindow* window = session_.Form->Window();
    if (random_.Chance(50)) {
        session_.Note("minimise and restore the window");
        window->showMinimized();
        Settle();
        window->showNormal();
        // Minimising sets Reshown just as hiding does; the maximising branch leaves it alone.
        Reshown = true;
    } else {
        session_.Note("maximise and restore the window");
        window->showMaximized();
        Settle();
        window->showNormal();
    }
    return BackToTheWindow();
}

TEffect TGestures::Cover()
{
    TFormTriangle& form = *session_.Form;
    QMainWindow* window = form.Window();
    if (random_.Chance(50)) {
        // Another program's window over part of this one, active for a while.
        QWidget cover;
        cover.setWindowTitle(QStringLiteral("cover"));
        const QRect frame = window->geometry();
        // The cover's top left corner is drawn from within the window's own geometry, so the two
        // overlap even when the cover is a single pixel. The lower limit of 1 serves a window
        // without width or height.
        cover.setGeometry(frame.x() + random_.Below(std::max(1, frame.width())),
            frame.y() + random_.Below(std::max(1, frame.height())), random_.Between(1, 500),
            random_.Between(1, 400));
        session_.Note("cover the window with another one and take it away");
        cover.show();
        // The cover takes the activation from the window, which is why this branch ends in
        // BackToTheWindow and the other does not.
        Activate(&cover);
        Settle();
        cover.hide();
        return BackToTheWindow();
    }
    // What the desktop does when it uncovers part of the window.
    const QWidget* viewport = form.ClientWidget();
    // The area may start outside the viewport, reach past its edges or be empty. With x = -20 and
    // a width of 10 it lies wholly to the left.
    const int x = random_.Between(-20, std::max(0, viewport->width()));
    const int y = random_.Between(-20, std::max(0, viewport->height()));
    const int w = random_.Between(0, 300), h = random_.Between(0, 200);
    session_.Note("uncover the area " + std::to_string(w) + " x " + std::to_string(h) + " at ("
        + std::to_string(x) + ", " + std::to_string(y) + ")");
    form.InvalidateArea(TRect { x, y, w, h });
    return TEffect::None;
}

// After a change of the window's state, or another window over it, what the
// change asked for runs and the desktop gives the window the activation back.
TEffect TGestures::BackToTheWindow()
{
    // The order matters: pending changes of state run first, then the activation is restored, so
    // that a late event does not take it away again.
    Settle();
    session_.Reactivate();
    return TEffect::None;
}

// A copy is judged against a clipboard that it had to change.
void TGestures::PlantSentinel()
{
    // The action's number sets one sentinel apart from another: action 12 plants "storm sentinel
    // 12", so one left over from an earlier action is not mistaken for it.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("storm sentinel ") + QString::number(session_.Action));
}

// The offscreen platform makes a menu the active window and leaves it so
// when the menu closes; a desktop gives the activation back to the window.
void TGestures::MenuClosed()
{
    // Closing may still have events outstanding, so they run before the check for an open popup.
    // The window is reactivated last, once the menu is gone.
    Settle();
    if (QApplication::activePopupWidget())
        session_.Fail("the menu is still open");
    session_.Reactivate();
}

} // namespace storm
