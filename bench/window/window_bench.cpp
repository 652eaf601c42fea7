// SPDX-License-Identifier: MIT
// How long the real window takes to answer, on Qt's offscreen platform:
// - Compute of an accepted triple: the click's handler (evaluation, the
//   drawing, the verdict label's new caption), the paint of the label and the
//   repaint that shows the drawing, and whatever paint is left pending after it;
// - a full repaint of a client area of 418 x 227 (the window's designed size)
//   and of 3840 x 2160: the whole area invalidated, then the paint that follows
//   (background, the shown triangle, the labels) and its presentation.
// Each iteration ends with the event queue empty, so every paint it caused is
// inside the time. The counter "paints" is the client area's paint events per
// iteration.

#include "bench/support/program_window.h"
#include "platform/application.h"
#include "ui/triangle.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <string>

namespace {

// Counts the paint events of the client area.
class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

TPaintCounter* paintCounter = nullptr;

using bench::ComputeSides;
using bench::ResizeClient;
using bench::Settle;

constexpr int DesignedWidth = 418;
constexpr int DesignedHeight = 227;

void BM_ComputeAccepted(benchmark::State& state)
{
    FormTriangle->Window()->resize(DesignedWidth, DesignedHeight);
    Settle();
    const std::string side = std::to_string(state.range(0));
    const std::string a = state.range(0) == 5 ? "3" : side;
    const std::string b = state.range(0) == 5 ? "4" : side;
    ComputeSides(a, b, side);
    if (!TriangleShown) {
        state.SkipWithError("the triple was not accepted");
        return;
    }
    const int paintsBefore = paintCounter->Paints;
    for (auto _ : state)
        bench::ClickCompute();
    state.counters["paints"] = benchmark::Counter(
        paintCounter->Paints - paintsBefore, benchmark::Counter::kAvgIterations);
    if (!TriangleShown || FormTriangle->LabelResult->Caption().empty())
        state.SkipWithError("Compute did not leave a verdict and a triangle");
}

void BM_FullRepaint(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    if (!ResizeClient(width, height)) {
        state.SkipWithError("the client area cannot take that size");
        return;
    }
    ComputeSides("99", "99", "99");
    state.SetLabel(std::to_string(FormTriangle->ClientWidth()) + " x "
        + std::to_string(FormTriangle->ClientHeight()) + " client area");
    const int paintsBefore = paintCounter->Paints;
    for (auto _ : state)
        bench::RepaintProgram();
    state.counters["paints"] = benchmark::Counter(
        paintCounter->Paints - paintsBefore, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(
        state.iterations() * FormTriangle->ClientWidth() * FormTriangle->ClientHeight() * 4);
}

} // namespace

BENCHMARK(BM_ComputeAccepted)->Arg(5)->Arg(99)->ArgName("sides")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaint)
    ->Args({ DesignedWidth, DesignedHeight })
    ->Args({ 3840, 2160 })
    ->ArgNames({ "w", "h" })
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The window runs where no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(FormTriangle);
    if (!FormTriangle)
        return 1;
    FormTriangle->Show();
    Settle();
    TPaintCounter counter;
    paintCounter = &counter;
    FormTriangle->ClientWidget()->installEventFilter(&counter);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FormTriangle->ClientWidget()->removeEventFilter(&counter);
    paintCounter = nullptr;
    return 0;
}
