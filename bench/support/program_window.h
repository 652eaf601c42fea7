// SPDX-License-Identifier: MIT
#pragma once

// What the benchmarks of the real window share: letting pending events and
// paints run, sizing the program's client area, and the steps they time.

#include "platform/application.h"
#include "ui/triangle.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QWidget>
#include <cstdlib>
#include <string>

namespace bench {

// Lets queued events and the paints they ask for run.
inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The program's window made from its description and shown at the top left;
// the benchmark ends when it cannot be made.
inline void ShowProgram()
{
    Application->CreateForm(FormTriangle);
    if (!FormTriangle)
        std::exit(1);
    FormTriangle->Show();
    FormTriangle->Window()->move(0, 0);
}

// Sizes the program's window so that its client area is width x height;
// false when the platform would not give it that size.
inline bool ResizeClient(int width, int height)
{
    QMainWindow* window = FormTriangle->Window();
    const QSize chrome = window->size() - FormTriangle->ClientWidget()->size();
    window->resize(width + chrome.width(), height + chrome.height());
    Settle();
    return FormTriangle->ClientWidth() == width && FormTriangle->ClientHeight() == height;
}

// The sides typed and Compute clicked, its paints done.
inline void ComputeSides(const std::string& a, const std::string& b, const std::string& c)
{
    FormTriangle->EditBoxA->SetText(a);
    FormTriangle->EditBoxB->SetText(b);
    FormTriangle->EditBoxC->SetText(c);
    FormTriangle->ButtonCompute->Click();
    Settle();
}

// The steps: each ends with the events handled, so that every paint it caused
// is inside it.
inline void ClickCompute()
{
    FormTriangle->ButtonCompute->Click();
    QCoreApplication::processEvents();
}

// The whole client area invalidated and painted.
inline void RepaintProgram()
{
    FormTriangle->Invalidate();
    QCoreApplication::processEvents();
}

} // namespace bench
