// The program's actions against a floor, side by side in one run:
//
//   action_bench [Google Benchmark flags]     times of Compute, Clear, Ctrl+R and a key
//   action_bench --instructions               instructions of each (callgrind)
//
// The floor is the program's window in bare Qt with the least code for each
// action: a main window in the program's font with the menu bar's Edit, Copy
// Result (Ctrl+R), a client widget that paints the face colour, the three
// letters and, once computed, the triangle of 99, 99, 99 at the bottom centre;
// three QLineEdits, two QPushButtons and a QLabel for the verdict at the
// program's places. Its Compute reads the three texts, empties and sets the
// verdict and repaints the triangle's bounds; its Clear empties the boxes and
// the verdict and repaints the client widget; its Copy Result puts the verdict
// on the clipboard. The program is the real window with 99, 99, 99 typed. Each
// step clicks the button (or triggers the menu item) and handles the events
// until the paints are done. The key is a digit typed into the first edit box,
// focused in its active window, over the box's whole text (selected first, so
// the text stays one digit), sent to the window as the platform sends it, then
// the events handled until the box is painted. Offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "application.h"
#include "floor_parts.h"
#include "font_report.h"
#include "instructions.h"
#include "program_window.h"
#include "ratio_reporter.h"
#include "triangle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::Opaque;
using bench::Settle;

constexpr int DesignedWidth = 418;
constexpr int DesignedHeight = 227;
const QString Verdict = QStringLiteral("Equilateral and Isosceles");

class TFloorClient : public QWidget {
public:
    bool Shown = false;

    QPolygon Corners() const
    {
        const int mid = width() / 2;
        const int base = height() - 1;
        return QPolygon({ { mid, base }, { mid + 99, base }, { mid + 50, base - 86 } });
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        bench::FillFace(painter, *this, event->region());
        painter.setPen(palette().color(QPalette::WindowText));
        const char* letters[] = { "A", "B", "C" };
        for (int i = 0; i < 3; ++i)
            painter.drawText(QRect(48, 40 + 32 * i, 11, 16), Qt::AlignLeft | Qt::AlignTop,
                QString::fromLatin1(letters[i]));
        if (Shown) {
            painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::white);
            painter.drawPolygon(Corners());
        }
    }
};

struct TFloorWindow {
    QMainWindow Window;
    TFloorClient* Client = new TFloorClient;
    QLineEdit* Edits[3] = {};
    QPushButton* Compute = nullptr;
    QPushButton* Clear = nullptr;
    QLabel* Result = nullptr;
    QAction* Copy = nullptr;

    TFloorWindow()
    {
        Window.setFont(bench::ProgramFont());
        bench::UseMenuFont(*Window.menuBar(), "QMenuBar");
        QMenu* edit = Window.menuBar()->addMenu(QStringLiteral("&Edit"));
        Copy = edit->addAction(QStringLiteral("Copy &Result"), QKeySequence(Qt::CTRL | Qt::Key_R));
        QObject::connect(Copy, &QAction::triggered,
            [this] { QGuiApplication::clipboard()->setText(Result->text()); });

        Client->setAttribute(Qt::WA_OpaquePaintEvent);
        for (int i = 0; i < 3; ++i) {
            Edits[i] = Opaque(new QLineEdit(Client));
            Edits[i]->setGeometry(72, 32 + 32 * i, 65, 24);
        }
        Compute = Opaque(new QPushButton(QStringLiteral("Compute"), Client));
        Compute->setGeometry(176, 32, 75, 25);
        Clear = Opaque(new QPushButton(QStringLiteral("Clear"), Client));
        Clear->setGeometry(288, 32, 75, 25);
        Result = Opaque(new QLabel(Client));
        Result->setGeometry(176, 72, 230, 16);
        QObject::connect(Compute, &QPushButton::clicked, [this] {
            const QString sides[] = { Edits[0]->text(), Edits[1]->text(), Edits[2]->text() };
            Result->clear();
            Result->setText(sides[0].isEmpty() ? QString() : Verdict);
            Client->Shown = true;
            Client->update(Client->Corners().boundingRect().adjusted(-2, -2, 2, 2));
        });
        QObject::connect(Clear, &QPushButton::clicked, [this] {
            for (QLineEdit* box : Edits)
                box->clear();
            Result->clear();
            Client->Shown = false;
            Client->update();
        });
        Window.setCentralWidget(Client);
    }
};

std::unique_ptr<TFloorWindow> floorWindow;

void TypeSides()
{
    for (auto* edit : { FormTriangle->EditBoxA, FormTriangle->EditBoxB, FormTriangle->EditBoxC })
        edit->SetText("99");
    for (QLineEdit* edit : floorWindow->Edits)
        edit->setText(QStringLiteral("99"));
}

// A digit typed into `box`, in the window that holds it, over its whole text.
void TypeDigit(QWidget* box)
{
    qobject_cast<QLineEdit*>(box)->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QWindow* window = box->window()->windowHandle();
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

// The box of the key focused, in its window made the active one.
void FocusFirstBox(QWidget* box)
{
    box->window()->activateWindow();
    Settle();
    box->setFocus();
    Settle();
}

// What an action's timing starts from: Compute and Copy Result with the sides
// typed and a verdict shown; Clear after them, from a window already cleared
// once; the key with the first box focused.
enum class TStart { Computed, Typed, Focused };

struct TSide {
    const char* Benchmark; // BM_Program<Action> or BM_Floor<Action>
    void (*Act)();
    QWidget* (*FirstBox)();
};

struct TAction {
    const char* Figure; // the instruction counts' name
    TStart Start;
    TSide Program, Floor;
};

QWidget* ProgramFirstBox() { return FormTriangle->EditBoxA->Widget(); }
QWidget* FloorFirstBox() { return floorWindow->Edits[0]; }

const TAction Actions[] = {
    { "Compute", TStart::Computed,
        { "BM_ProgramCompute", [] { FormTriangle->ButtonCompute->Click(); }, ProgramFirstBox },
        { "BM_FloorCompute", [] { floorWindow->Compute->click(); }, FloorFirstBox } },
    { "Ctrl+R", TStart::Computed,
        { "BM_ProgramCopyResult", [] { FormTriangle->Copy1->Click(); }, ProgramFirstBox },
        { "BM_FloorCopyResult", [] { floorWindow->Copy->trigger(); }, FloorFirstBox } },
    { "Clear", TStart::Typed,
        { "BM_ProgramClear", [] { FormTriangle->ButtonClear->Click(); }, ProgramFirstBox },
        { "BM_FloorClear", [] { floorWindow->Clear->click(); }, FloorFirstBox } },
    { "Key", TStart::Focused,
        { "BM_ProgramKey", [] { TypeDigit(ProgramFirstBox()); }, ProgramFirstBox },
        { "BM_FloorKey", [] { TypeDigit(FloorFirstBox()); }, FloorFirstBox } },
};

// A step: the action, then the events handled until its paints are done.
void Step(const TSide& side)
{
    side.Act();
    QCoreApplication::processEvents();
}

void Timed(benchmark::State& state, const TAction& action, const TSide& side)
{
    if (action.Start == TStart::Focused)
        FocusFirstBox(side.FirstBox());
    TypeSides();
    if (action.Start == TStart::Computed) {
        Step(Actions[0].Program);
        Step(Actions[0].Floor);
    }
    Settle();
    for (auto _ : state)
        Step(side);
}

void RegisterTimings()
{
    for (const TAction& action : Actions) {
        for (const TSide* side : { &action.Program, &action.Floor })
            benchmark::RegisterBenchmark(side->Benchmark, [&action, side](benchmark::State& state) {
                Timed(state, action, *side);
            })->Unit(benchmark::kMicrosecond);
    }
}

constexpr int CountedSteps = 50;

int CountActions()
{
    TypeSides();
    for (const TAction& action : Actions) {
        for (const auto& counted :
            { std::pair(&action.Program, "/program"), std::pair(&action.Floor, "/floor") }) {
            const TSide* side = counted.first;
            if (action.Start == TStart::Focused)
                FocusFirstBox(side->FirstBox());
            bench::CountInstructions(
                std::string(action.Figure) + counted.second, CountedSteps, [side] { Step(*side); });
        }
    }
    return 0;
}

void Show()
{
    bench::ShowProgram();
    floorWindow = std::make_unique<TFloorWindow>();
    floorWindow->Window.show();
    floorWindow->Window.move(600, 0);
    Settle();
    bench::ResizeClient(DesignedWidth, DesignedHeight);
    const QSize chrome = floorWindow->Window.size() - floorWindow->Client->size();
    floorWindow->Window.resize(QSize(DesignedWidth, DesignedHeight) + chrome);
    Settle();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && std::strcmp(argv[1], "--instructions") == 0) {
        return bench::PrintInstructionRatios("instructions per action (callgrind)",
            bench::RunUnderCallgrind(
                std::filesystem::read_symlink("/proc/self/exe"), { "--count-instructions" }),
            { "Compute", "Clear", "Ctrl+R", "Key" }, CountedSteps);
    }

    // Qt is given no arguments: the command line is the benchmark's.
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    Application->Initialize();
    Show();
    if (argc >= 2 && std::strcmp(argv[1], "--count-instructions") == 0) {
        const int status = CountActions();
        floorWindow.reset();
        return status;
    }
    bench::PrintFont("program", FormTriangle->Font());
    bench::PrintFont("floor", floorWindow->Window.font());
    RegisterTimings();

    const int status = bench::RunInterleaved(argc, argv, "action (us)");
    floorWindow.reset();
    return status;
}
