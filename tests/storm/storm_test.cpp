// SPDX-License-Identifier: MIT
// A seeded storm of user actions on the real main window, with the window's
// state checked against a model after every one of them.
//
//   storm_test [SEED [ACTIONS]]      (or STORM_SEED, STORM_ACTIONS)
//
// A failure names the seed and the action; the same seed replays the same
// actions. This file is the driver: it draws each action from a table of
// weights, lets the window settle, and has the checks look at it.

#include "tests/storm/storm_gestures.h"
#include "tests/storm/storm_model.h"
#include "tests/support/window_support.h"

#include <QApplication>
#include <QMainWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

namespace {

using namespace storm;

using TGesture = TEffect (TGestures::*)();

// How often each gesture comes, out of the table's total: typing and clicks
// most, the desktop's doings (hiding, minimising, covering) least. A step
// while a plan is under way takes the plan's next gesture instead.
struct TWeightedGesture {
    int Weight;
    TGesture Gesture;
};

constexpr TWeightedGesture Gestures[] = {
    { 12, &TGestures::PlanTriple },
    { 2, &TGestures::TypeSideText },
    { 10, &TGestures::TypeOneCharacter },
    { 14, &TGestures::PressKey },
    { 18, &TGestures::ClickControl },
    { 3, &TGestures::ClickBlank },
    { 2, &TGestures::MenuByMouse },
    { 2, &TGestures::MenuByKeys },
    { 8, &TGestures::ComputeOrClearByKeyboard },
    { 3, &TGestures::CopyByShortcut },
    { 4, &TGestures::Paste },
    { 8, &TGestures::Resize },
    { 5, &TGestures::Scroll },
    { 2, &TGestures::HideAndShow },
    { 2, &TGestures::MinimiseOrMaximise },
    { 5, &TGestures::Cover },
};

constexpr int TotalWeight()
{
    int total = 0;
    for (const TWeightedGesture& g : Gestures)
        total += g.Weight;
    return total;
}

// The gesture that a number below the total weight falls on.
TGesture GestureAt(int pick)
{
    for (const TWeightedGesture& g : Gestures) {
        if (pick < g.Weight)
            return g.Gesture;
        pick -= g.Weight;
    }
    return Gestures[std::size(Gestures) - 1].Gesture;
}

class TStorm {
public:
    TStorm(std::uint64_t seed, int actions)
        : actions_(actions)
        , session_(seed)
        , gestures_(session_)
        , checks_(session_)
    {
    }

    int Run();

private:
    void Step(int number);

    int actions_;
    TSession session_;
    TGestures gestures_;
    TChecks checks_;
};

void TStorm::Step(int number)
{
    TFormTriangle& form = *session_.Form;
    session_.Action = number;
    session_.Description.clear();
    gestures_.Reshown = false;
    if (form.Window()->isHidden() || QApplication::activeWindow() != form.Window())
        session_.Reactivate();
    const TBefore before = checks_.Capture();

    // Drawn on every step, a plan under way or not: a seed then replays the
    // same actions it always did.
    const int pick = session_.Random.Below(TotalWeight());
    TEffect effect = TEffect::None;
    if (!gestures_.Plan.empty()) {
        const auto next = std::move(gestures_.Plan.front());
        gestures_.Plan.pop_front();
        effect = next();
    } else
        effect = (gestures_.*GestureAt(pick))();

    Settle();
    // With the menu bar in keyboard mode after an Esc, its access key or an
    // arrow opens the menu, as on the desktop; the user closes it again.
    if (QApplication::activePopupWidget() && effect == TEffect::None) {
        session_.Description += "; a menu opened, closed with Esc";
        for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) {
            session_.Key(QApplication::activePopupWidget(), Qt::Key_Escape);
            Settle();
        }
        session_.Reactivate();
    }
    session_.History.push_back(std::to_string(number) + ": " + session_.Description);
    if (session_.History.size() > 25)
        session_.History.pop_front();
    checks_.Check(effect, before, gestures_.Reshown);
}

int TStorm::Run()
{
    const QMetaObject::Connection listening
        = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) {
              for (int i = 0; i < ControlCount; ++i)
                  if (session_.Widget(i) == now)
                      checks_.FocusIn(i);
          });

    Application->CreateForm(FormTriangle);
    session_.Form = FormTriangle;
    if (!session_.Form) {
        std::fprintf(stderr, "storm: the main window could not be created\n");
        return 1;
    }
    if (!ShowAndActivate(*session_.Form))
        std::fprintf(stderr, "storm: the window did not become active\n");
    session_.Description = "start-up";
    // Start-up enters EditBoxA once, with no visible effect.
    if (session_.FocusedControl() != BoxA)
        session_.Fail("after start-up the focus is not in EditBoxA");
    checks_.Check(TEffect::None, checks_.Capture(), false);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= actions_; ++i)
        Step(i);
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QObject::disconnect(listening);

    std::printf("storm: seed %llu, %d actions in %.1f s: %d Computes (%d accepted), %d Clears, "
                "%d copies, %d full repaints checked; largest window %d x %d\n",
        static_cast<unsigned long long>(session_.Seed), actions_, seconds, checks_.Computes,
        checks_.Accepted, checks_.Clears, checks_.Copies, checks_.RepaintChecks,
        gestures_.LargestWidth, gestures_.LargestHeight);
    for (const auto& [verdict, count] : checks_.VerdictCounts)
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
    RecordErrorBoxes();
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
