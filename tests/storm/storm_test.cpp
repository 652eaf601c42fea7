// A seeded storm of user actions on the real main window, with the window's
// state checked against a model after every one of them.
//
//   storm_test [SEED [ACTIONS]]      (or STORM_SEED, STORM_ACTIONS)
//
// A failure names the seed and the action; the same seed replays the same
// actions.

#include "side_oracle.h"
#include "window_harness.h"

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using harness::ClientArea;
using harness::Settle;

// splitmix64: the same numbers from a seed on every machine and library.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed)
        : state_(seed)
    {
    }
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T> const T& Pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }

private:
    std::uint64_t state_;
};

enum TControlIndex { BoxA, BoxB, BoxC, Compute, Clear, ControlCount };
const char* const ControlNames[]
    = { "EditBoxA", "EditBoxB", "EditBoxC", "ButtonCompute", "ButtonClear" };

// What an action makes the program do, as a user expects it.
enum class TEffect { None, Compute, Clear, Copy };

// What the window should show, kept from the actions alone.
struct TModel {
    bool Shown = false;
    std::string Caption;
    int Focus = -1;
    std::int64_t A = 0, B = 0, C = 0;
};

// What the window was like before an action.
struct TBefore {
    std::array<QString, 3> Texts;
    // A copy of the client area's pixels, when it is small enough to copy each time.
    QImage Surface;
    QRect Label;
    QSize Client;
    QPoint Scrolled;
};

class TStorm {
public:
    TStorm(std::uint64_t seed, int actions)
        : seed_(seed)
        , actions_(actions)
        , random_(seed)
    {
    }

    int Run();

private:
    // The actions. Each returns what it should make the program do.
    TEffect TypeSideText();
    TEffect PlanTriple();
    TEffect ReplaceText(const QString& text);
    TEffect TypeOneCharacter();
    TEffect PressKey();
    TEffect ClickControl();
    TEffect ClickBlank();
    TEffect MenuByMouse();
    TEffect MenuByKeys();
    TEffect ComputeOrClearByKeyboard();
    TEffect CopyByShortcut();
    TEffect Paste();
    TEffect Resize();
    TEffect Scroll();
    TEffect HideAndShow();
    TEffect MinimiseOrMaximise();
    TEffect Cover();

    void Step(int number);
    void Check(TEffect effect, const TBefore& before);
    TBefore Capture() const;
    void CheckNothingElseRepainted(const TBefore& before, bool drew);
    QRect LabelResultRect() const;
    QPoint Scrolled() const;
    [[noreturn]] void Fail(const std::string& what);
    void Note(std::string what) { description_ = std::move(what); }

    QWidget* Widget(int control) const;
    int FocusedControl() const;
    std::string FocusName() const;
    QWidget* FocusTarget() const;
    std::optional<QPoint> VisiblePoint(QWidget* widget);
    QString RandomSideText();
    QString RandomPasteText();
    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void MenuClosed();
    void PlantSentinel();
    void Reactivate();

    std::uint64_t seed_;
    int actions_;
    TRandom random_;
    TFormTriangle* form_ = nullptr;
    TModel model_;
    std::vector<int> focusIns_;
    std::string description_;
    // The action showed the window again after it was hidden or minimised.
    bool reshown_ = false;
    std::deque<std::string> history_;
    // Gestures of a plan that is under way, such as typing a whole triple.
    std::deque<std::function<TEffect()>> plan_;
    int action_ = 0;
    int computes_ = 0, accepted_ = 0, repaintChecks_ = 0, copies_ = 0, clears_ = 0;
    std::map<std::string, int> verdictCounts_;
    int largestWidth_ = 0, largestHeight_ = 0;
};

QWidget* TStorm::Widget(int control) const
{
    switch (control) {
    case BoxA:
        return form_->EditBoxA->Widget();
    case BoxB:
        return form_->EditBoxB->Widget();
    case BoxC:
        return form_->EditBoxC->Widget();
    case Compute:
        return form_->ButtonCompute->Widget();
    default:
        return form_->ButtonClear->Widget();
    }
}

std::string TStorm::FocusName() const
{
    if (const int control = FocusedControl(); control >= 0)
        return ControlNames[control];
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return "the window, which has no focus";
    return std::string("the window's ") + focus->metaObject()->className();
}

int TStorm::FocusedControl() const
{
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < ControlCount; ++i)
        if (Widget(i) == focus)
            return i;
    return -1;
}

// Keys go where the keyboard focus is; a window without one takes them itself.
QWidget* TStorm::FocusTarget() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : form_->Window();
}

void TStorm::Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(target, key, modifiers);
}

// A point of the widget that the client area shows, where a click lands on the
// widget itself, or nothing when the scrolling or the size hides it all.
std::optional<QPoint> TStorm::VisiblePoint(QWidget* widget)
{
    const QWidget* viewport = form_->ClientWidget();
    const QRect shown = widget->geometry() & viewport->rect();
    if (shown.isEmpty())
        return std::nullopt;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QPoint inViewport(random_.Between(shown.left(), shown.right()),
            random_.Between(shown.top(), shown.bottom()));
        const QPoint inWindow = viewport->mapTo(form_->Window(), inViewport);
        if (form_->Window()->childAt(inWindow) == widget)
            return widget->mapFrom(viewport, inViewport);
    }
    return std::nullopt;
}

QString TStorm::RandomSideText()
{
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

QString TStorm::RandomPasteText()
{
    switch (random_.Below(9)) {
    case 0:
        return QString::number(random_.Between(1, 99)) + QChar(u'\0') + QStringLiteral("x");
    case 1:
        return QString(QChar(u'\0')) + QString::number(random_.Between(1, 99));
    case 2:
        return QStringLiteral(" 7") + QChar(u'\0') + QStringLiteral(" junk") + QChar(u'\0');
    case 3:
        return QStringLiteral("5\t6");
    case 4:
        return QString(random_.Between(1, 40000), QChar(u'0')) + QStringLiteral("7");
    case 5:
        return QString(random_.Between(1, 3000), QChar(u' ')) + QStringLiteral("12");
    case 6:
        return QStringLiteral("\u0663\u4E09\uFF13\u00B3\u2162");
    case 7:
        return QStringLiteral("12\n34");
    default:
        return RandomSideText();
    }
}

TEffect TStorm::TypeSideText()
{
    const int focus = FocusedControl();
    if (focus < BoxA || focus > BoxC)
        return ClickControl();
    QWidget* box = Widget(focus);
    const bool replace = random_.Chance(75);
    if (replace)
        Key(box, Qt::Key_A, Qt::ControlModifier);
    const QString text = RandomSideText();
    Note(std::string(replace ? "replace the text of " : "append to ") + ControlNames[focus]
        + " by typing \"" + text.toStdString() + "\"");
    QTest::keyClicks(box, text);
    return TEffect::None;
}

// Types over the whole text of the focused box, as a user entering a side does.
TEffect TStorm::ReplaceText(const QString& text)
{
    const int focus = FocusedControl();
    if (focus < BoxA || focus > BoxC) {
        Note("type \"" + text.toStdString() + "\" over the text of " + FocusName()
            + ": not a box, nothing");
        return TEffect::None;
    }
    Note("type \"" + text.toStdString() + "\" over the text of " + ControlNames[focus]);
    QWidget* box = Widget(focus);
    Key(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        Key(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    return TEffect::None;
}

// A user's whole errand: three sides typed box by box, then Compute, one
// gesture at a time with the checks after each.
TEffect TStorm::PlanTriple()
{
    int a = random_.Between(1, 99), b = random_.Between(1, 99), c = random_.Between(1, 99);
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
        a = random_.Between(1, 49);
        b = random_.Between(1, 50);
        c = a + b;
        break;
    default:
        break;
    }
    std::array<QString, 3> texts = { QString::number(a), QString::number(b), QString::number(c) };
    if (random_.Chance(20))
        texts[static_cast<std::size_t>(random_.Below(3))] = RandomSideText();

    plan_.push_back([this, first = texts[0]] { return ReplaceText(first); });
    for (std::size_t i = 1; i < 3; ++i) {
        plan_.push_back([this] {
            Note("press Tab on " + FocusName());
            Key(FocusTarget(), Qt::Key_Tab);
            return TEffect::None;
        });
        plan_.push_back([this, text = texts[i]] { return ReplaceText(text); });
    }
    if (random_.Chance(60))
        plan_.push_back([this] {
            const auto point = VisiblePoint(Widget(Compute));
            if (!point) {
                Note("click ButtonCompute: scrolled out of view, nothing");
                return TEffect::None;
            }
            Note("click ButtonCompute");
            QTest::mouseClick(Widget(Compute), Qt::LeftButton, Qt::NoModifier, *point);
            return TEffect::Compute;
        });
    else {
        plan_.push_back([this] { return ComputeOrClearByKeyboard(); });
        plan_.push_back([this] { return ComputeOrClearByKeyboard(); });
    }

    // The errand starts in box A, reached by a click or by the keyboard.
    const auto point = VisiblePoint(Widget(BoxA));
    if (point && random_.Chance(50)) {
        Note("click EditBoxA to type a triple");
        QTest::mouseClick(Widget(BoxA), Qt::LeftButton, Qt::NoModifier, *point);
    } else {
        Note("give EditBoxA the focus by Tab to type a triple");
        for (int i = 0; i < ControlCount && FocusedControl() != BoxA; ++i)
            Key(FocusTarget(), Qt::Key_Tab);
    }
    return TEffect::None;
}

TEffect TStorm::TypeOneCharacter()
{
    static const std::vector<QString> others = { "\u00E9", "\u00F1", "\u00DF", "\u00B9", "\u00B2",
        "\u00BD", "\u00FF", "\u00A0", "\u20AC", "\u4E09", "\u0663", "\uFF13", "\u0416", "\u2162",
        QString::fromUtf8("\U0001D7D9"), QString::fromUtf8("\U0001F53A") };
    QWidget* target = FocusTarget();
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
    QString shown;
    for (const QChar c : text)
        shown += c.unicode() < 0x20 || c.unicode() == 0x7F
            ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'))
            : QString(c);
    Note("type \"" + shown.toStdString() + "\" into " + FocusName());

    const int focus = FocusedControl();
    if (text == QStringLiteral(" ")) {
        Key(target, Qt::Key_Space);
        if (focus == Compute)
            return TEffect::Compute;
        if (focus == Clear)
            return TEffect::Clear;
        return TEffect::None;
    }
    const char16_t first = text[0].unicode();
    if (first >= 0x20 && first < 0x7F)
        QTest::keyClick(target, static_cast<char>(first));
    else
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::NoModifier);
    return TEffect::None;
}

TEffect TStorm::PressKey()
{
    struct TKey {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Name;
    };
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
    const int focus = FocusedControl();
    Note(std::string("press ") + key.Name + " on " + FocusName());
    Key(FocusTarget(), key.Key, key.Modifiers);
    const bool clicks = key.Key == Qt::Key_Return || key.Key == Qt::Key_Enter;
    if (clicks && focus == Compute)
        return TEffect::Compute;
    if (clicks && focus == Clear)
        return TEffect::Clear;
    return TEffect::None;
}

TEffect TStorm::ClickControl()
{
    // The buttons get more clicks than their share: they are what the user is after.
    static const std::vector<int> choices
        = { BoxA, BoxB, BoxC, Compute, Compute, Compute, Clear, BoxA, BoxB, BoxC };
    const int control = random_.Pick(choices);
    QWidget* widget = Widget(control);
    const auto point = VisiblePoint(widget);
    if (!point) {
        Note(std::string("click ") + ControlNames[control] + ": scrolled out of view, nothing");
        return TEffect::None;
    }
    const bool twice = control <= BoxC && random_.Chance(15);
    Note(std::string(twice ? "double-click " : "click ") + ControlNames[control] + " at ("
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

TEffect TStorm::ClickBlank()
{
    QWidget* viewport = form_->ClientWidget();
    if (viewport->width() <= 0 || viewport->height() <= 0) {
        Note("click the client area: it has no pixels, nothing");
        return TEffect::None;
    }
    // Labels are painted on the client area: clicks on them land there too.
    QPoint point;
    if (random_.Chance(50)) {
        const TLabel* labels[]
            = { form_->LabelA, form_->LabelB, form_->LabelC, form_->LabelResult };
        const TRect& r = labels[random_.Below(4)]->BoundsRect();
        const QPoint offset(ClientArea(*form_)->horizontalScrollBar()->value(),
            ClientArea(*form_)->verticalScrollBar()->value());
        point = QPoint(r.Left + random_.Below(std::max(1, r.Width)),
                    r.Top + random_.Below(std::max(1, r.Height)))
            - offset;
    } else
        point = QPoint(random_.Below(viewport->width()), random_.Below(viewport->height()));
    if (!viewport->rect().contains(point)
        || form_->Window()->childAt(viewport->mapTo(form_->Window(), point)) != viewport) {
        Note("click the client area: the spot is not open, nothing");
        return TEffect::None;
    }
    Note("click the client area at (" + std::to_string(point.x()) + ", " + std::to_string(point.y())
        + ")");
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, point);
    return TEffect::None;
}

TEffect TStorm::MenuByMouse()
{
    QMenuBar* bar = form_->MainMenu1->MenuBar();
    const QRect item = bar->actionGeometry(form_->Edit1->Action());
    if (!bar->isVisible() || item.isEmpty() || !bar->rect().contains(item)
        || bar->actionAt(item.center()) != form_->Edit1->Action()) {
        Note("open the Edit menu by mouse: not shown, nothing");
        return TEffect::None;
    }
    PlantSentinel();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, item.center());
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        Fail("clicking \"&Edit\" in the menu bar opened no menu");
    if (random_.Chance(80)) {
        Note("choose Edit > Copy Result by mouse");
        const QRect copy = menu->actionGeometry(form_->Copy1->Action());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, copy.center());
        MenuClosed();
        return TEffect::Copy;
    }
    Note("open the Edit menu by mouse and close it with Esc");
    Key(menu, Qt::Key_Escape);
    MenuClosed();
    return TEffect::None;
}

TEffect TStorm::MenuByKeys()
{
    PlantSentinel();
    Key(FocusTarget(), Qt::Key_E, Qt::AltModifier);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        Fail("Alt+E opened no menu");
    if (random_.Chance(85)) {
        Note("Alt+E, R");
        Key(menu, Qt::Key_R);
        MenuClosed();
        return TEffect::Copy;
    }
    Note("Alt+E, Esc");
    Key(menu, Qt::Key_Escape);
    MenuClosed();
    return TEffect::None;
}

TEffect TStorm::ComputeOrClearByKeyboard()
{
    const int focus = FocusedControl();
    if (focus == Compute || focus == Clear) {
        const bool space = random_.Chance(50);
        Note(std::string("press ") + (space ? "Space" : "Return") + " on " + ControlNames[focus]);
        Key(FocusTarget(), space ? Qt::Key_Space : Qt::Key_Return);
        return focus == Compute ? TEffect::Compute : TEffect::Clear;
    }
    Note("press Tab on " + FocusName());
    Key(FocusTarget(), Qt::Key_Tab);
    return TEffect::None;
}

TEffect TStorm::CopyByShortcut()
{
    Note("press Ctrl+R on " + FocusName());
    PlantSentinel();
    Key(FocusTarget(), Qt::Key_R, Qt::ControlModifier);
    return TEffect::Copy;
}

TEffect TStorm::Paste()
{
    const QString text = RandomPasteText();
    QGuiApplication::clipboard()->setText(text);
    const bool shiftInsert = random_.Chance(30);
    QString shown = text.left(40);
    shown.replace(QChar(u'\0'), QStringLiteral("\\0"));
    shown.replace(QChar(u'\t'), QStringLiteral("\\t"));
    shown.replace(QChar(u'\n'), QStringLiteral("\\n"));
    Note(std::string("paste ") + std::to_string(text.size()) + " characters \""
        + shown.toStdString() + (text.size() > 40 ? "...\"" : "\"")
        + (shiftInsert ? " by Shift+Insert" : " by Ctrl+V") + " into " + FocusName());
    if (shiftInsert)
        Key(FocusTarget(), Qt::Key_Insert, Qt::ShiftModifier);
    else
        Key(FocusTarget(), Qt::Key_V, Qt::ControlModifier);
    return TEffect::None;
}

TEffect TStorm::Resize()
{
    QSize size;
    const int kind = random_.Below(100);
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
    form_->Window()->resize(size);
    Note("resize the window to " + std::to_string(size.width()) + " x "
        + std::to_string(size.height()) + " (it takes " + std::to_string(form_->Window()->width())
        + " x " + std::to_string(form_->Window()->height()) + ")");
    largestWidth_ = std::max(largestWidth_, form_->Window()->width());
    largestHeight_ = std::max(largestHeight_, form_->Window()->height());
    return TEffect::None;
}

TEffect TStorm::Scroll()
{
    QAbstractScrollArea* area = ClientArea(*form_);
    QWidget* viewport = form_->ClientWidget();
    if (random_.Chance(50)) {
        const bool horizontal = random_.Chance(30);
        const int delta = (random_.Chance(50) ? 120 : -120) * random_.Between(1, 3);
        const QPoint at(std::max(0, viewport->width() / 2), std::max(0, viewport->height() / 2));
        Note(std::string("turn the wheel ") + (horizontal ? "sideways " : "") + "by "
            + std::to_string(delta));
        QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(),
            horizontal ? QPoint(delta, 0) : QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    } else {
        QScrollBar* bar
            = random_.Chance(50) ? area->horizontalScrollBar() : area->verticalScrollBar();
        const int value = random_.Between(bar->minimum() - 5, bar->maximum() + 5);
        Note(std::string("drag the ")
            + (bar == area->horizontalScrollBar() ? "horizontal" : "vertical") + " scroll bar to "
            + std::to_string(value) + " of " + std::to_string(bar->maximum()));
        bar->setValue(value);
    }
    return TEffect::None;
}

void TStorm::Reactivate()
{
    QMainWindow* window = form_->Window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    Settle();
}

TEffect TStorm::HideAndShow()
{
    QMainWindow* window = form_->Window();
    const bool resizeHidden = random_.Chance(30);
    Note(resizeHidden ? "hide the window, resize it hidden, show it" : "hide and show the window");
    window->hide();
    Settle();
    if (resizeHidden)
        window->resize(random_.Between(100, 700), random_.Between(80, 500));
    window->show();
    reshown_ = true;
    Settle();
    Reactivate();
    return TEffect::None;
}

TEffect TStorm::MinimiseOrMaximise()
{
    QMainWindow* window = form_->Window();
    if (random_.Chance(50)) {
        Note("minimise and restore the window");
        window->showMinimized();
        Settle();
        window->showNormal();
        reshown_ = true;
    } else {
        Note("maximise and restore the window");
        window->showMaximized();
        Settle();
        window->showNormal();
    }
    Settle();
    Reactivate();
    return TEffect::None;
}

TEffect TStorm::Cover()
{
    QMainWindow* window = form_->Window();
    if (random_.Chance(50)) {
        // Another program's window over part of this one, active for a while.
        QWidget cover;
        cover.setWindowTitle(QStringLiteral("cover"));
        const QRect frame = window->geometry();
        cover.setGeometry(frame.x() + random_.Below(std::max(1, frame.width())),
            frame.y() + random_.Below(std::max(1, frame.height())), random_.Between(1, 500),
            random_.Between(1, 400));
        Note("cover the window with another one and take it away");
        cover.show();
        cover.activateWindow();
        QApplication::setActiveWindow(&cover);
        Settle();
        cover.hide();
        Settle();
        Reactivate();
        return TEffect::None;
    }
    // What the desktop does when it uncovers part of the window.
    const QWidget* viewport = form_->ClientWidget();
    const int x = random_.Between(-20, std::max(0, viewport->width()));
    const int y = random_.Between(-20, std::max(0, viewport->height()));
    const int w = random_.Between(0, 300), h = random_.Between(0, 200);
    Note("uncover the area " + std::to_string(w) + " x " + std::to_string(h) + " at ("
        + std::to_string(x) + ", " + std::to_string(y) + ")");
    form_->InvalidateArea(TRect { x, y, w, h });
    return TEffect::None;
}

// A copy is judged against a clipboard that it had to change.
void TStorm::PlantSentinel()
{
    QGuiApplication::clipboard()->setText(
        QStringLiteral("storm sentinel ") + QString::number(action_));
}

// The offscreen platform makes a menu the active window and leaves it so
// when the menu closes; a desktop gives the activation back to the window.
void TStorm::MenuClosed()
{
    Settle();
    if (QApplication::activePopupWidget())
        Fail("the menu is still open");
    Reactivate();
}

[[noreturn]] void TStorm::Fail(const std::string& what)
{
    std::fprintf(stderr, "\nstorm: FAILED at seed %llu, action %d (%s):\n  %s\n",
        static_cast<unsigned long long>(seed_), action_, description_.c_str(), what.c_str());
    std::fprintf(stderr,
        "  texts: A \"%s\", B \"%s\", C \"%s\"; label \"%s\"; ResultText \"%s\"; "
        "TriangleShown %d; sides %d %d %d\n",
        form_->EditBoxA->Text().substr(0, 60).c_str(),
        form_->EditBoxB->Text().substr(0, 60).c_str(),
        form_->EditBoxC->Text().substr(0, 60).c_str(), form_->LabelResult->Caption().c_str(),
        ResultText.c_str(), TriangleShown ? 1 : 0, SideA, SideB, SideC);
    std::fprintf(stderr, "  client area %d x %d, scrolled to (%d, %d)\n",
        form_->ClientWidget()->width(), form_->ClientWidget()->height(),
        ClientArea(*form_)->horizontalScrollBar()->value(),
        ClientArea(*form_)->verticalScrollBar()->value());
    std::fprintf(stderr, "  the actions before it:\n");
    for (const std::string& line : history_)
        std::fprintf(stderr, "    %s\n", line.c_str());
    std::fprintf(
        stderr, "  replay: storm_test %llu %d\n", static_cast<unsigned long long>(seed_), action_);
    // STORM_PICTURE names a file for the client area's pixels at the failure.
    if (const char* picture = std::getenv("STORM_PICTURE"); picture && *picture)
        form_->Shown().save(QString::fromLocal8Bit(picture));
    std::fflush(stderr);
    std::_Exit(1);
}

QPoint TStorm::Scrolled() const
{
    const QAbstractScrollArea* area = ClientArea(*form_);
    return { area->horizontalScrollBar()->value(), area->verticalScrollBar()->value() };
}

QRect TStorm::LabelResultRect() const
{
    const TRect& r = form_->LabelResult->BoundsRect();
    return QRect(r.Left, r.Top, r.Width, r.Height).translated(-Scrolled());
}

TBefore TStorm::Capture() const
{
    TBefore before;
    before.Texts = { harness::LineEdit(form_->EditBoxA)->text(),
        harness::LineEdit(form_->EditBoxB)->text(), harness::LineEdit(form_->EditBoxC)->text() };
    const QImage surface = form_->Shown();
    if (!surface.isNull() && surface.width() * surface.height() <= 1'000'000)
        before.Surface = surface.copy();
    before.Label = LabelResultRect();
    before.Client = form_->ClientWidget()->size();
    before.Scrolled = Scrolled();
    return before;
}

// Compute has nothing repainted but the verdict label: outside it and the new
// drawing, what the window showed before stays, an earlier triangle included.
// The child controls answer the click themselves; they show their own
// rendering, never the client area's.
void TStorm::CheckNothingElseRepainted(const TBefore& before, bool drew)
{
    const QImage now = form_->Shown();
    if (before.Surface.isNull() || now.size() != before.Surface.size())
        return;
    if (const std::string problem = harness::CheckChildrenShowThemselves(*form_); !problem.empty())
        Fail(problem + " (after Compute)");
    QRegion open = harness::VisibleArea(*form_) - before.Label - LabelResultRect()
        - harness::ChildArea(*form_);
    if (drew) {
        const auto corners
            = oracle::Corners(model_.A, model_.B, model_.C, now.width(), now.height());
        std::int64_t left = corners[0].X, right = left, top = corners[0].Y, bottom = top;
        for (const auto& p : corners) {
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        open -= QRect(QPoint(static_cast<int>(left - 2), static_cast<int>(top - 2)),
            QPoint(static_cast<int>(right + 2), static_cast<int>(bottom + 2)));
    }
    for (const QRect& part : open)
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const auto* was = reinterpret_cast<const QRgb*>(before.Surface.constScanLine(y));
            const auto* is = reinterpret_cast<const QRgb*>(now.constScanLine(y));
            for (int x = part.left(); x <= part.right(); ++x)
                if (was[x] != is[x])
                    Fail("Compute changed pixel (" + std::to_string(x) + ", " + std::to_string(y)
                        + ") outside the verdict label and the new triangle");
        }
}

void TStorm::Check(TEffect effect, const TBefore& before)
{
    using harness::LineEdit;
    if (QApplication::activePopupWidget())
        Fail("a popup is still open after the action");
    if (!harness::RecordedErrors().empty())
        Fail("an error box came up: \"" + harness::RecordedErrors().front().Text + "\"");

    // The Enter handlers of A and C empty the label; B keeps it; the focus
    // coming back to the same control runs nothing. Every one of them has
    // the whole window repainted.
    bool entered = false;
    for (const int control : std::exchange(focusIns_, {})) {
        if (control == model_.Focus)
            continue;
        model_.Focus = control;
        entered = entered || control <= BoxC;
        if (control == BoxA || control == BoxC)
            model_.Caption.clear();
    }

    switch (effect) {
    case TEffect::Compute: {
        ++computes_;
        const oracle::TVerdict verdict
            = oracle::Evaluate(before.Texts[0], before.Texts[1], before.Texts[2]);
        ++verdictCounts_[verdict.Text];
        if (!oracle::IsVerdict(ResultText))
            Fail("ResultText \"" + ResultText + "\" is none of the ten verdicts");
        if (ResultText != verdict.Text)
            Fail("ResultText is \"" + ResultText + "\" where the texts give \"" + verdict.Text
                + "\"");
        if (form_->LabelResult->Caption() != ResultText)
            Fail("after Compute the label shows \"" + form_->LabelResult->Caption()
                + "\", not ResultText \"" + ResultText + "\"");
        const std::string texts[] = { before.Texts[0].toStdString(), before.Texts[1].toStdString(),
            before.Texts[2].toStdString() };
        if (SideTextA != texts[0] || SideTextB != texts[1] || SideTextC != texts[2])
            Fail("the stored side texts are not the texts of the boxes");
        model_.Caption = verdict.Text;
        model_.Shown = verdict.Accepted;
        if (verdict.Accepted) {
            ++accepted_;
            model_.A = verdict.A;
            model_.B = verdict.B;
            model_.C = verdict.C;
            if (SideA != verdict.A || SideB != verdict.B || SideC != verdict.C)
                Fail("the stored sides are " + std::to_string(SideA) + ", " + std::to_string(SideB)
                    + ", " + std::to_string(SideC));
            const QWidget* viewport = form_->ClientWidget();
            const std::string drawn = harness::CheckDrawnAtOnce(*form_,
                oracle::Corners(
                    model_.A, model_.B, model_.C, viewport->width(), viewport->height()));
            if (!drawn.empty())
                Fail(drawn);
        }
        CheckNothingElseRepainted(before, verdict.Accepted);
        break;
    }
    case TEffect::Clear:
        ++clears_;
        model_.Caption.clear();
        model_.Shown = false;
        for (const TEdit* box : { form_->EditBoxA, form_->EditBoxB, form_->EditBoxC })
            if (!LineEdit(box)->text().isEmpty())
                Fail("after Clear " + box->Name() + " still holds \"" + box->Text() + "\"");
        break;
    case TEffect::Copy: {
        ++copies_;
        const QString held = QGuiApplication::clipboard()->text();
        if (held != QString::fromStdString(form_->LabelResult->Caption()))
            Fail("after the copy the clipboard holds \"" + held.toStdString()
                + "\", the label shows \"" + form_->LabelResult->Caption() + "\"");
        break;
    }
    case TEffect::None:
        break;
    }

    if (form_->LabelResult->Caption() != model_.Caption)
        Fail("the label shows \"" + form_->LabelResult->Caption() + "\" where \"" + model_.Caption
            + "\" is due");
    if (TriangleShown != model_.Shown)
        Fail(std::string("TriangleShown is ") + (TriangleShown ? "true" : "false") + " where "
            + (model_.Shown ? "the last Compute accepted its triple and no Clear came since"
                            : "no accepted Compute is in force"));
    const QWidget* viewport = form_->ClientWidget();
    if (!(viewport->visibleRegion() - QRect(QPoint(), form_->Shown().size())).isEmpty())
        Fail("the window shows part of the client area that its backing store does not hold");
    const auto corners = model_.Shown
        ? oracle::Corners(model_.A, model_.B, model_.C, viewport->width(), viewport->height())
        : std::array<oracle::TCorner, 3> {};

    // Clear, entering a box, a new size, scrolling and being shown again each
    // have the whole window repainted, by the program or the desktop.
    const bool resized = viewport->size() != before.Client;
    const bool scrolled = Scrolled() != before.Scrolled;
    if (effect != TEffect::Compute
        && (effect == TEffect::Clear || entered || resized || scrolled || reshown_)) {
        const std::string problem = harness::CheckRepaintedSurface(*form_, model_.Shown, corners);
        if (!problem.empty())
            Fail(problem + " (as the window repainted itself)");
    }

    // Half the time the window is repainted in full and looked at; the other
    // half leaves earlier drawings in place, as a user would see them.
    if (random_.Chance(50)) {
        ++repaintChecks_;
        harness::RepaintAll(*form_);
        const std::string problem = harness::CheckRepaintedSurface(*form_, model_.Shown, corners);
        if (!problem.empty())
            Fail(problem);
    }
}

void TStorm::Step(int number)
{
    action_ = number;
    description_.clear();
    reshown_ = false;
    if (form_->Window()->isHidden() || QApplication::activeWindow() != form_->Window())
        Reactivate();
    const TBefore before = Capture();

    TEffect effect = TEffect::None;
    const int pick = random_.Below(100);
    if (!plan_.empty()) {
        const auto next = std::move(plan_.front());
        plan_.pop_front();
        effect = next();
    } else if (pick < 12)
        effect = PlanTriple();
    else if (pick < 14)
        effect = TypeSideText();
    else if (pick < 24)
        effect = TypeOneCharacter();
    else if (pick < 38)
        effect = PressKey();
    else if (pick < 56)
        effect = ClickControl();
    else if (pick < 59)
        effect = ClickBlank();
    else if (pick < 61)
        effect = MenuByMouse();
    else if (pick < 63)
        effect = MenuByKeys();
    else if (pick < 71)
        effect = ComputeOrClearByKeyboard();
    else if (pick < 74)
        effect = CopyByShortcut();
    else if (pick < 78)
        effect = Paste();
    else if (pick < 86)
        effect = Resize();
    else if (pick < 91)
        effect = Scroll();
    else if (pick < 93)
        effect = HideAndShow();
    else if (pick < 95)
        effect = MinimiseOrMaximise();
    else
        effect = Cover();

    harness::Settle();
    // With the menu bar in keyboard mode after an Esc, its access key or an
    // arrow opens the menu, as on the desktop; the user closes it again.
    if (QApplication::activePopupWidget() && effect == TEffect::None) {
        description_ += "; a menu opened, closed with Esc";
        for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) {
            Key(QApplication::activePopupWidget(), Qt::Key_Escape);
            Settle();
        }
        Reactivate();
    }
    history_.push_back(std::to_string(number) + ": " + description_);
    if (history_.size() > 25)
        history_.pop_front();
    Check(effect, before);
}

int TStorm::Run()
{
    const QMetaObject::Connection listening
        = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) {
              for (int i = 0; i < ControlCount; ++i)
                  if (Widget(i) == now)
                      focusIns_.push_back(i);
          });

    Application->CreateForm(FormTriangle);
    form_ = FormTriangle;
    if (!form_) {
        std::fprintf(stderr, "storm: the main window could not be created\n");
        return 1;
    }
    if (!harness::ShowAndActivate(*form_))
        std::fprintf(stderr, "storm: the window did not become active\n");
    description_ = "start-up";
    // Start-up enters EditBoxA once, with no visible effect.
    if (FocusedControl() != BoxA)
        Fail("after start-up the focus is not in EditBoxA");
    Check(TEffect::None, Capture());

    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= actions_; ++i)
        Step(i);
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QObject::disconnect(listening);

    std::printf("storm: seed %llu, %d actions in %.1f s: %d Computes (%d accepted), %d Clears, "
                "%d copies, %d full repaints checked; largest window %d x %d\n",
        static_cast<unsigned long long>(seed_), actions_, seconds, computes_, accepted_, clears_,
        copies_, repaintChecks_, largestWidth_, largestHeight_);
    for (const auto& [verdict, count] : verdictCounts_)
        std::printf("  %6d  %s\n", count, verdict.c_str());
    return 0;
}

std::uint64_t NumberFrom(const char* text, std::uint64_t fallback)
{
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (*end) {
        std::fprintf(stderr, "storm: \"%s\" is not a number\n", text);
        std::exit(2);
    }
    return value;
}

// Qt's own warnings, counted and told once at the end: the offscreen platform
// says a lot about what it cannot do, and none of it decides the run.
std::map<std::string, int>& QtMessages()
{
    static std::map<std::string, int> messages;
    return messages;
}

void CountQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "storm: Qt gave up: %s\n", qPrintable(message));
        std::abort();
    }
    ++QtMessages()[message.toStdString()];
}

} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t seed = NumberFrom(argc > 1 ? argv[1] : std::getenv("STORM_SEED"), 1);
    const auto actions
        = static_cast<int>(NumberFrom(argc > 2 ? argv[2] : std::getenv("STORM_ACTIONS"), 20000));

    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    Application->Initialize();
    harness::RecordErrorBoxes();
    StopCaretBlinking();
    qInstallMessageHandler(CountQtMessage);
    const int result = TStorm(seed, actions).Run();
    if (!QtMessages().empty()) {
        std::printf("Qt said:\n");
        for (const auto& [message, count] : QtMessages())
            std::printf("  %6d  %s\n", count, message.c_str());
    }
    return result;
}
