// SPDX-License-Identifier: MIT
// Full repaints of the real window against a floor, side by side in one run.
//
//   repaint_bench [Google Benchmark flags]     the repaints and their ratios
//   repaint_bench --peak-memory [RUNS]         peak memory at 3840 x 2160
//   repaint_bench --instructions               instructions per repaint (callgrind)
//
// The floor is the program's window in bare Qt: a QMainWindow with the menu
// bar's Edit, Copy Result, and a scroll area as its client area, whose
// viewport paints the same scene straight into the backing store: the fill with the face colour,
// the triangle of 99, 99, 99 at the bottom centre, the four labels of the program's window in its
// font, laid out once and kept (QStaticText), as the program keeps its labels' layouts, and three
// QLineEdits showing 99 and two QPushButtons as child widgets at the program's places, opaque as
// the program's are. The font is the program's (DejaVu Sans, bold, 13 px); both windows print the
// font they actually got, so a fallback shows. The program is the real window (triangle_unit) with
// 99, 99, 99 computed. A full repaint is, for the program, its whole client area invalidated and,
// for the floor, update() of the whole widget; then the events are handled until the paint is done
// and flushed.
//
// The platform is Qt's offscreen one unless QT_QPA_PLATFORM names another
// (scripts/bench-repaint runs it under Xvfb too). The two windows stand side by
// side, so that on a display neither covers the other. Unless told otherwise
// the repetitions are interleaved at random, and the table at the end gives
// each median and the ratio program / floor.
//
// --peak-memory starts this program again for each window alone, alternating,
// RUNS times each (default 11): each run shows its window with a 3840 x 2160
// client area, repaints it in full five times and reports its peak resident
// memory; the medians and their ratio are printed.
//
// --instructions starts this program again under callgrind and prints the
// instructions of one full repaint of each, at each size, and their ratio.
//
// Both runs first compare the two windows' pixels after a full repaint at each
// size (pixel_check.h): a size where the floor shows other pixels than the
// program is reported, and no ratio is given for it.

#include "bench/support/floor_parts.h"
#include "bench/support/font_report.h"
#include "bench/support/instructions.h"
#include "bench/support/pixel_check.h"
#include "bench/support/program_window.h"
#include "bench/support/ratio_reporter.h"
#include "platform/application.h"
#include "ui/triangle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DesignedWidth = 418;
constexpr int DesignedHeight = 227;
constexpr int PeakWidth = 3840;
constexpr int PeakHeight = 2160;

using bench::Opaque;
using bench::Settle;

// Until the window is on the screen, as far as the platform says.
void WaitExposed(QWidget& window)
{
    const auto exposed
        = [&window] { return window.windowHandle() && window.windowHandle()->isExposed(); };
    for (int i = 0; i < 500 && !exposed(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(1000);
    }
    Settle();
}

// The floor's client area: the program's scene, painted by a bare viewport.
class TFloorScene : public QAbstractScrollArea {
public:
    TFloorScene()
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setAttribute(Qt::WA_NoSystemBackground);
        const QFont font = bench::ProgramFont();
        QWidget* area = viewport();
        // The sides the program's boxes show.
        for (int i = 0; i < 3; ++i)
            Opaque(new QLineEdit(QStringLiteral("99"), area))->setGeometry(72, 32 + 32 * i, 65, 24);
        Opaque(new QPushButton(QStringLiteral("Compute"), area))->setGeometry(176, 32, 75, 25);
        Opaque(new QPushButton(QStringLiteral("Clear"), area))->setGeometry(288, 32, 75, 25);
        const QFontMetrics metrics(font);
        const struct {
            int Left, Top;
            QString Text;
        } labels[] = { { 48, 40, QStringLiteral("A") }, { 48, 72, QStringLiteral("B") },
            { 48, 104, QStringLiteral("C") },
            { 176, 72, QStringLiteral("Equilateral and Isosceles") } };
        for (const auto& label : labels) {
            QStaticText text(label.Text);
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), font);
            labels_.push_back({ QRect(label.Left, label.Top, metrics.horizontalAdvance(label.Text),
                                    metrics.height()),
                text });
        }
    }

protected:
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return QAbstractScrollArea::viewportEvent(event);
        QPainter painter(viewport());
        const QColor face
            = bench::FillFace(painter, *this, static_cast<QPaintEvent*>(event)->region());

        const int mid = viewport()->width() / 2;
        const int base = viewport()->height() - 1;
        const QPoint corners[] = { { mid, base }, { mid + 99, base }, { mid + 50, base - 86 } };
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::white);
        painter.drawPolygon(corners, 3);

        painter.setPen(palette().color(QPalette::WindowText));
        for (const TLabel& label : labels_) {
            painter.fillRect(label.Rect, face);
            painter.drawStaticText(label.Rect.topLeft(), label.Text);
        }
        return true;
    }

private:
    // The labels' rectangles and texts, measured and laid out once, as the
    // program keeps them.
    struct TLabel {
        QRect Rect;
        QStaticText Text;
    };
    std::vector<TLabel> labels_;
};

// The floor's window: its font, its menu bar with Edit, Copy Result, and the
// scene as its client area.
struct TFloorWindow {
    QMainWindow Window;
    TFloorScene* Scene = new TFloorScene;

    TFloorWindow()
    {
        Window.setFont(bench::ProgramFont());
        bench::UseMenuFont(*Window.menuBar(), "QMenuBar");
        QMenu* edit = Window.menuBar()->addMenu(QStringLiteral("&Edit"));
        edit->addAction(QStringLiteral("Copy &Result"), QKeySequence(Qt::CTRL | Qt::Key_R));
        Window.setCentralWidget(Scene);
    }
};

std::unique_ptr<TFloorWindow> floorWindow;

QWidget& FloorClient() { return *floorWindow->Scene->viewport(); }

bool ResizeFloor(int width, int height)
{
    const QSize chrome = floorWindow->Window.size() - FloorClient().size();
    floorWindow->Window.resize(QSize(width, height) + chrome);
    Settle();
    return FloorClient().size() == QSize(width, height);
}

// The floor's full repaint, to the end of its paint.
void RepaintFloor()
{
    FloorClient().update();
    QCoreApplication::processEvents();
}

void ShowProgram()
{
    bench::ShowProgram();
    WaitExposed(*FormTriangle->Window());
    bench::ComputeSides("99", "99", "99");
}

void ShowFloor()
{
    floorWindow = std::make_unique<TFloorWindow>();
    floorWindow->Window.show();
    WaitExposed(floorWindow->Window);
    ResizeFloor(DesignedWidth, DesignedHeight);
}

void Label(benchmark::State& state, int width, int height)
{
    state.SetLabel(std::to_string(width) + " x " + std::to_string(height));
    state.SetBytesProcessed(state.iterations() * width * height * 4);
}

// Full repaints of one window at the benchmark's size; `refused` when it
// cannot take that size.
void Repaints(
    benchmark::State& state, bool (*resize)(int, int), void (*repaint)(), const char* refused)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    if (!resize(width, height)) {
        state.SkipWithError(refused);
        return;
    }
    for (auto _ : state)
        repaint();
    Label(state, width, height);
}

void BM_Program(benchmark::State& state)
{
    if (!TriangleShown) {
        state.SkipWithError("no triangle is shown");
        return;
    }
    Repaints(
        state, bench::ResizeClient, bench::RepaintProgram, "the client area cannot take that size");
}

void BM_Floor(benchmark::State& state)
{
    Repaints(state, ResizeFloor, RepaintFloor, "the floor cannot take that size");
}

// One window alone at 3840 x 2160, repainted in full: its peak memory in KiB.
int PeakOf(const std::string& which)
{
    if (which == "program") {
        ShowProgram();
        if (!bench::ResizeClient(PeakWidth, PeakHeight))
            return 1;
    } else {
        ShowFloor();
        if (!ResizeFloor(PeakWidth, PeakHeight))
            return 1;
    }
    for (int i = 0; i < 5; ++i) {
        if (FormTriangle)
            FormTriangle->Invalidate();
        else
            FloorClient().update();
        Settle();
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    floorWindow.reset(); // before the application object goes
    return 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Starts this program again for one window; its peak memory in MiB.
double PeakRun(const char* self, const char* which)
{
    int out[2];
    if (pipe(out) != 0)
        std::exit(2);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(self, self, "--peak", which, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char text[64] = {};
    std::size_t length = 0;
    while (length + 1 < sizeof text) {
        const ssize_t got = read(out[0], text + length, sizeof text - 1 - length);
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "repaint_bench: the %s's run failed\n", which);
        std::exit(2);
    }
    return std::strtod(text, nullptr) / 1024.0;
}

int ComparePeaks(const char* self, int runs)
{
    std::vector<double> program, floor;
    for (int i = 0; i < runs; ++i) {
        program.push_back(PeakRun(self, "program"));
        floor.push_back(PeakRun(self, "floor"));
    }
    std::printf(
        "%-36s %10s %10s %8s\n", "peak memory, medians of runs", "program", "floor", "ratio");
    std::printf("%-36s %10.2f %10.2f %8.3f\n",
        (std::string(qEnvironmentVariable("QT_QPA_PLATFORM").toStdString()) + ", 3840 x 2160 (MiB)")
            .c_str(),
        Median(program), Median(floor), Median(program) / Median(floor));
    return 0;
}

constexpr int CountedRepaints = 20;
const int countedSizes[][2] = { { DesignedWidth, DesignedHeight }, { 1920, 1080 }, { 3840, 2160 } };

std::string SizeName(const int size[2])
{
    return "full repaint " + std::to_string(size[0]) + " x " + std::to_string(size[1]);
}

// Whether both windows show the same pixels after a full repaint at `size`.
bool SamePixels(bench::TPixelCheck& check, const int size[2])
{
    bench::RepaintProgram();
    RepaintFloor();
    Settle();
    return check.Compare(SizeName(size), FormTriangle->Shown(), bench::StoredPixels(FloorClient()));
}

// Each size's pixels compared; the sizes left as they were.
int CheckPixels()
{
    bench::TPixelCheck check;
    for (const auto& size : countedSizes) {
        if (!bench::ResizeClient(size[0], size[1]) || !ResizeFloor(size[0], size[1]))
            return 1;
        SamePixels(check, size);
    }
    check.Print("full repaints");
    return 0;
}

// Under callgrind: one full repaint of each window at each size, counted.
int CountRepaints()
{
    bench::TPixelCheck check;
    for (const auto& size : countedSizes) {
        if (!bench::ResizeClient(size[0], size[1]) || !ResizeFloor(size[0], size[1]))
            return 1;
        if (!SamePixels(check, size)) {
            bench::MarkPixelsDiffer(SizeName(size));
            continue;
        }
        bench::CountInstructions(
            SizeName(size) + "/program", CountedRepaints, bench::RepaintProgram);
        bench::CountInstructions(SizeName(size) + "/floor", CountedRepaints, RepaintFloor);
    }
    check.Print("full repaints, in the counted run");
    return 0;
}

int CompareInstructions(const std::string& self)
{
    std::vector<std::string> figures;
    for (const auto& size : countedSizes)
        figures.push_back(SizeName(size));
    return bench::PrintInstructionRatios("instructions per step (callgrind)",
        bench::RunUnderCallgrind(self, { "--count-instructions" }), figures, CountedRepaints);
}

} // namespace

BENCHMARK(BM_Program)
    ->Args({ DesignedWidth, DesignedHeight })
    ->Args({ 1920, 1080 })
    ->Args({ 3840, 2160 })
    ->ArgNames({ "w", "h" })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor)
    ->Args({ DesignedWidth, DesignedHeight })
    ->Args({ 1920, 1080 })
    ->Args({ 3840, 2160 })
    ->ArgNames({ "w", "h" })
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && std::strcmp(argv[1], "--peak-memory") == 0)
        return ComparePeaks("/proc/self/exe", argc >= 3 ? std::max(1, std::atoi(argv[2])) : 11);
    if (argc >= 2 && std::strcmp(argv[1], "--instructions") == 0)
        return CompareInstructions(std::filesystem::read_symlink("/proc/self/exe"));

    // Qt is given no arguments: the command line is the benchmark's.
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    Application->Initialize();
    if (argc >= 3 && std::strcmp(argv[1], "--peak") == 0)
        return PeakOf(argv[2]);

    ShowProgram();
    ShowFloor();
    // Side by side: on a display neither window covers the other.
    floorWindow->Window.move(PeakWidth + 64, 0);
    Settle();
    // Whichever window is active would show a focused box with its caret
    // blinking; the scene is the same in both without one.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    Settle();
    if (argc >= 2 && std::strcmp(argv[1], "--count-instructions") == 0) {
        const int status = CountRepaints();
        floorWindow.reset();
        return status;
    }
    bench::PrintFont("program", FormTriangle->Font());
    bench::PrintFont("floor", floorWindow->Scene->font());
    if (CheckPixels() != 0)
        return 1;

    const int status = bench::RunInterleaved(argc, argv, "full repaint (us)");
    floorWindow.reset();
    return status;
}
