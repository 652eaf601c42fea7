// SPDX-License-Identifier: MIT
// The program's actions against a floor, side by side in one run:
//
//   action_bench [Google Benchmark flags]     times of each action
//   action_bench --instructions               instructions of each (callgrind)
//
// The floor is the program's window in bare Qt with the least work for the
// same pixels: a main window in the program's font with the menu bar's Edit,
// Copy Result (Ctrl+R); a scroll area as client area, whose viewport paints, straight into its
// backing store, the face colour, the three letters and the verdict from layouts kept as the
// program keeps its labels' (QStaticText), and the triangle; three QLineEdits and two QPushButtons
// at the program's places. Its Compute reads the three texts and looks their verdict and corners up
// in a table made beforehand; a verdict that changes is laid out once and its rectangles repainted,
// and an accepted triangle is drawn over what the window shows (its bounds painted without a fill
// first), as the program draws it at once. Its Clear empties the boxes and the verdict and repaints
// the client widget; its Copy Result puts the verdict on the clipboard.
//
// The steps, each the same trigger on both sides (the button's click, the
// menu item's QAction triggered), then the events handled until the paints
// are done:
//   Compute                 99, 99, 99 again, the verdict already shown;
//   Compute, changing       over six triples in turn, the verdict changing at
//                           each, the next triple typed before each step, out
//                           of the count;
//   Clear                   of a cleared window;
//   Clear, shown            of a window showing a verdict and a triangle, the
//                           sides typed and computed before each, out of the count;
//   Ctrl+R                  with the verdict shown;
//   Key                     a digit typed into the first edit box, focused in
//                           its active window, over the box's whole text, sent
//                           to the window as the platform sends it.
// After the steps of each action, the program's client area and the floor's
// are compared pixel for pixel (pixel_check.h); an action whose pixels differ
// is reported as a finding and given no ratio. Offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "bench/support/floor_parts.h"
#include "bench/support/font_report.h"
#include "bench/support/instructions.h"
#include "bench/support/pixel_check.h"
#include "bench/support/program_window.h"
#include "bench/support/ratio_reporter.h"
#include "evaluation/side_evaluation.h"
#include "evaluation/triangle_geometry.h"
#include "platform/application.h"
#include "ui/triangle.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStaticText>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::Opaque;
using bench::Settle;

constexpr int DesignedWidth = 418;
constexpr int DesignedHeight = 227;

// A triple of sides, and what the floor shows for it: the verdict, and the
// corners of the triangle when there is one. Filled in from the program's
// evaluation before anything is measured.
struct TTriple {
    const char* Sides[3];
    QString Verdict;
    bool IsTriangle = false;
    QPolygon Corners;
};

// Six triples whose verdicts differ from each one to the next, round the end too.
TTriple triples[] = {
    { { "99", "99", "99" }, {}, false, {} },
    { { "48", "64", "80" }, {}, false, {} },
    { { "50", "50", "80" }, {}, false, {} },
    { { "1", "2", "3" }, {}, false, {} },
    { { "60", "70", "80" }, {}, false, {} },
    { { "x", "5", "5" }, {}, false, {} },
};

void LookUpTriples()
{
    for (TTriple& triple : triples) {
        const TEvaluation evaluation
            = EvaluateSides(triple.Sides[0], triple.Sides[1], triple.Sides[2]);
        triple.Verdict = QString::fromUtf8(
            evaluation.ResultText.data(), static_cast<qsizetype>(evaluation.ResultText.size()));
        triple.IsTriangle = evaluation.IsTriangle;
        triple.Corners.clear();
        for (const TPoint& corner :
            TriangleVertices(evaluation.Sides, DesignedWidth, DesignedHeight))
            triple.Corners << QPoint(corner.X, corner.Y);
    }
}

const TTriple* FindTriple(const QString& a, const QString& b, const QString& c)
{
    for (const TTriple& triple : triples) {
        if (a == QLatin1String(triple.Sides[0]) && b == QLatin1String(triple.Sides[1])
            && c == QLatin1String(triple.Sides[2]))
            return &triple;
    }
    return nullptr;
}

// A line of text at a fixed place, laid out once per text.
struct TKeptText {
    QPoint Place;
    QStaticText Layout;
    QRect Rect;

    void Set(const QString& text, const QFont& font, const QFontMetrics& metrics)
    {
        Rect = QRect(Place,
            QSize(metrics.horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text),
                metrics.height()));
        Layout = QStaticText(text);
        if (text.isEmpty())
            return; // nothing to lay out, nor to draw
        Layout.setTextFormat(Qt::PlainText);
        Layout.prepare(QTransform(), font);
    }
};

// As the program's: a scroll area, its bars off, whose viewport is painted.
class TFloorClient : public QAbstractScrollArea {
public:
    TFloorClient()
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setAttribute(Qt::WA_NoSystemBackground);
    }

    void SetUp()
    {
        metrics_ = QFontMetrics(font());
        const char* letters[] = { "A", "B", "C" };
        for (int i = 0; i < 3; ++i) {
            texts_[i].Place = QPoint(48, 40 + 32 * i);
            texts_[i].Set(QString::fromLatin1(letters[i]), font(), metrics_);
        }
        verdict_.Place = QPoint(176, 72);
        verdict_.Set(QString(), font(), metrics_);
    }

    const QString& Verdict() const { return verdictText_; }

    // A new verdict: laid out once, and where it was and is repainted.
    void SetVerdict(const QString& text)
    {
        if (text == verdictText_)
            return;
        const QRect before = verdict_.Rect;
        verdictText_ = text;
        verdict_.Set(text, font(), metrics_);
        Repaint(QRegion(before) + verdict_.Rect);
    }

    // The triangle drawn over what the window shows.
    void Draw(const QPolygon& corners)
    {
        corners_ = corners;
        shown_ = true;
        const QRect bounds = corners.boundingRect().adjusted(-2, -2, 2, 2);
        drawnOnly_ += QRegion(bounds) - fresh_;
        viewport()->update(bounds);
    }

    void Hide() { shown_ = false; }

    // `area` painted afresh: the face colour, the triangle, the labels.
    void Repaint(const QRegion& area)
    {
        fresh_ += area;
        drawnOnly_ -= area;
        viewport()->update(area);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        // All that Qt asks for is painted afresh, except where the triangle
        // is only drawn over what is shown.
        const QRegion fresh = event->region() - drawnOnly_;
        drawnOnly_ -= event->region();
        fresh_ -= event->region();
        const QColor face = bench::FillFace(painter, *this, fresh);
        if (shown_) {
            painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::white);
            painter.drawPolygon(corners_);
        }
        if (fresh.isEmpty())
            return;
        // The labels lie above the triangle where the window is painted afresh.
        if (fresh != event->region())
            painter.setClipRegion(fresh);
        painter.setPen(palette().color(QPalette::WindowText));
        for (const TKeptText* text : { &texts_[0], &texts_[1], &texts_[2], &verdict_ }) {
            if (!fresh.intersects(text->Rect))
                continue;
            painter.fillRect(text->Rect, face);
            if (!text->Layout.text().isEmpty())
                painter.drawStaticText(text->Place, text->Layout);
        }
    }

private:
    QFontMetrics metrics_ { QFont() };
    TKeptText texts_[3];
    TKeptText verdict_;
    QString verdictText_;
    QRegion fresh_;
    QRegion drawnOnly_;
    bool shown_ = false;
    QPolygon corners_;
};

struct TFloorWindow {
    QMainWindow Window;
    TFloorClient* Client = new TFloorClient;
    QLineEdit* Edits[3] = {};
    QPushButton* Compute = nullptr;
    QPushButton* Clear = nullptr;
    QAction* Copy = nullptr;

    TFloorWindow()
    {
        Window.setFont(bench::ProgramFont());
        bench::UseMenuFont(*Window.menuBar(), "QMenuBar");
        QMenu* edit = Window.menuBar()->addMenu(QStringLiteral("&Edit"));
        Copy = edit->addAction(QStringLiteral("Copy &Result"), QKeySequence(Qt::CTRL | Qt::Key_R));
        QObject::connect(Copy, &QAction::triggered,
            [this] { QGuiApplication::clipboard()->setText(Client->Verdict()); });

        for (int i = 0; i < 3; ++i) {
            Edits[i] = Opaque(new QLineEdit(Client->viewport()));
            Edits[i]->setGeometry(72, 32 + 32 * i, 65, 24);
        }
        Compute = Opaque(new QPushButton(QStringLiteral("Compute"), Client->viewport()));
        Compute->setGeometry(176, 32, 75, 25);
        Clear = Opaque(new QPushButton(QStringLiteral("Clear"), Client->viewport()));
        Clear->setGeometry(288, 32, 75, 25);
        QObject::connect(Compute, &QPushButton::clicked, [this] {
            const TTriple* triple
                = FindTriple(Edits[0]->text(), Edits[1]->text(), Edits[2]->text());
            if (!triple)
                return;
            Client->Hide();
            if (triple->IsTriangle)
                Client->Draw(triple->Corners);
            Client->SetVerdict(triple->Verdict);
        });
        QObject::connect(Clear, &QPushButton::clicked, [this] {
            for (QLineEdit* box : Edits) {
                if (!box->text().isEmpty())
                    box->setText(QString());
            }
            Client->SetVerdict(QString());
            Client->Hide();
            Client->Repaint(Client->viewport()->rect());
        });
        Window.setCentralWidget(Client);
        Client->SetUp();
    }
};

std::unique_ptr<TFloorWindow> floorWindow;

void TypeProgram(const TTriple& triple)
{
    FormTriangle->EditBoxA->SetText(triple.Sides[0]);
    FormTriangle->EditBoxB->SetText(triple.Sides[1]);
    FormTriangle->EditBoxC->SetText(triple.Sides[2]);
}

void TypeFloor(const TTriple& triple)
{
    for (int i = 0; i < 3; ++i)
        floorWindow->Edits[i]->setText(QLatin1String(triple.Sides[i]));
}

void TypeSides()
{
    TypeProgram(triples[0]);
    TypeFloor(triples[0]);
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

// No box focused, in either window: a focused box shows a blinking caret.
void Unfocus()
{
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    Settle();
}

// What an action's steps start from: Compute and Copy Result with the sides
// typed and a verdict shown; Clear from the sides typed (the steps after the
// first clear a cleared window); the key with the first box focused; the
// others from the setup before each step.
enum class TStart { Computed, Typed, Focused };

struct TSide {
    const char* Benchmark; // BM_Program<Action> or BM_Floor<Action>
    void (*Act)();
    void (*Setup)(); // before each step, out of the figure; may be null
    QWidget* (*FirstBox)();
    QWidget* (*Client)();
};

struct TAction {
    const char* Figure; // the instruction counts' name
    TStart Start;
    TSide Program, Floor;
};

QWidget* ProgramFirstBox() { return FormTriangle->EditBoxA->Widget(); }
QWidget* FloorFirstBox() { return floorWindow->Edits[0]; }
QWidget* ProgramClient() { return FormTriangle->ClientWidget(); }
QWidget* FloorClient() { return floorWindow->Client->viewport(); }

std::size_t programTriple = 0;
std::size_t floorTriple = 0;

void NextProgramTriple()
{
    programTriple = (programTriple + 1) % std::size(triples);
    TypeProgram(triples[programTriple]);
    QCoreApplication::processEvents();
}

void NextFloorTriple()
{
    floorTriple = (floorTriple + 1) % std::size(triples);
    TypeFloor(triples[floorTriple]);
    QCoreApplication::processEvents();
}

void ProgramComputed()
{
    TypeProgram(triples[0]);
    FormTriangle->ButtonCompute->Click();
    QCoreApplication::processEvents();
}

void FloorComputed()
{
    TypeFloor(triples[0]);
    floorWindow->Compute->click();
    QCoreApplication::processEvents();
}

void ProgramCompute() { FormTriangle->ButtonCompute->Click(); }
void FloorCompute() { floorWindow->Compute->click(); }
void ProgramClear() { FormTriangle->ButtonClear->Click(); }
void FloorClear() { floorWindow->Clear->click(); }

const TAction Actions[] = {
    { "Compute", TStart::Computed,
        { "BM_ProgramCompute", ProgramCompute, nullptr, ProgramFirstBox, ProgramClient },
        { "BM_FloorCompute", FloorCompute, nullptr, FloorFirstBox, FloorClient } },
    { "Compute, changing", TStart::Computed,
        { "BM_ProgramComputeChanging", ProgramCompute, NextProgramTriple, ProgramFirstBox,
            ProgramClient },
        { "BM_FloorComputeChanging", FloorCompute, NextFloorTriple, FloorFirstBox, FloorClient } },
    { "Ctrl+R", TStart::Computed,
        { "BM_ProgramCopyResult", [] { FormTriangle->Copy1->Action()->trigger(); }, nullptr,
            ProgramFirstBox, ProgramClient },
        { "BM_FloorCopyResult", [] { floorWindow->Copy->trigger(); }, nullptr, FloorFirstBox,
            FloorClient } },
    { "Clear", TStart::Typed,
        { "BM_ProgramClear", ProgramClear, nullptr, ProgramFirstBox, ProgramClient },
        { "BM_FloorClear", FloorClear, nullptr, FloorFirstBox, FloorClient } },
    { "Clear, shown", TStart::Typed,
        { "BM_ProgramClearShown", ProgramClear, ProgramComputed, ProgramFirstBox, ProgramClient },
        { "BM_FloorClearShown", FloorClear, FloorComputed, FloorFirstBox, FloorClient } },
    { "Key", TStart::Focused,
        { "BM_ProgramKey", [] { TypeDigit(ProgramFirstBox()); }, nullptr, ProgramFirstBox,
            ProgramClient },
        { "BM_FloorKey", [] { TypeDigit(FloorFirstBox()); }, nullptr, FloorFirstBox,
            FloorClient } },
};

// A step: the action, then the events handled until its paints are done.
void Step(const TSide& side)
{
    side.Act();
    QCoreApplication::processEvents();
}

void Start(const TAction& action, const TSide& side)
{
    if (action.Start == TStart::Focused)
        FocusFirstBox(side.FirstBox());
    else
        Unfocus();
    TypeSides();
    programTriple = floorTriple = 0;
    if (action.Start == TStart::Computed) {
        Step(Actions[0].Program);
        Step(Actions[0].Floor);
    }
    Settle();
}

void Timed(benchmark::State& state, const TAction& action, const TSide& side)
{
    Start(action, side);
    for (auto _ : state) {
        if (side.Setup) {
            state.PauseTiming();
            side.Setup();
            state.ResumeTiming();
        }
        Step(side);
    }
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

// Each action's steps on both sides, then the two client areas compared; with
// `count`, the steps are counted (under callgrind) unless the pixels differ.
constexpr int CountedSteps = 50;

int RunActions(bool count)
{
    bench::TPixelCheck check;
    for (const TAction& action : Actions) {
        QImage shown[2];
        int index = 0;
        for (const TSide* side : { &action.Program, &action.Floor }) {
            Start(action, *side);
            for (int i = 0; i < 4 + (count ? 0 : 6); ++i) {
                if (side->Setup)
                    side->Setup();
                Step(*side);
            }
            Settle();
            shown[index++] = bench::StoredPixels(*side->Client());
        }
        if (!check.Compare(action.Figure, shown[0], shown[1])) {
            if (count)
                bench::MarkPixelsDiffer(action.Figure);
            continue;
        }
        if (!count)
            continue;
        for (const auto& counted :
            { std::pair(&action.Program, "/program"), std::pair(&action.Floor, "/floor") }) {
            const TSide* side = counted.first;
            Start(action, *side);
            const std::string name = std::string(action.Figure) + counted.second;
            if (side->Setup)
                bench::CountInstructions(name, CountedSteps, side->Setup, [side] { Step(*side); });
            else
                bench::CountInstructions(name, CountedSteps, [side] { Step(*side); });
        }
    }
    check.Print(count ? "actions, in the counted run" : "actions");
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
    const QSize chrome = floorWindow->Window.size() - FloorClient()->size();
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
            { "Compute", "Compute, changing", "Clear", "Clear, shown", "Ctrl+R", "Key" },
            CountedSteps);
    }

    // Qt is given no arguments: the command line is the benchmark's.
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    Application->Initialize();
    LookUpTriples();
    Show();
    const bool count = argc >= 2 && std::strcmp(argv[1], "--count-instructions") == 0;
    if (count || (argc >= 2 && std::strcmp(argv[1], "--check-pixels") == 0)) {
        const int status = RunActions(count);
        floorWindow.reset();
        return status;
    }
    bench::PrintFont("program", FormTriangle->Font());
    bench::PrintFont("floor", floorWindow->Window.font());
    RunActions(false);
    RegisterTimings();

    const int status = bench::RunInterleaved(argc, argv, "action (us)");
    floorWindow.reset();
    return status;
}
