#pragma once

// What the benchmarks of the real window share: letting pending events and
// paints run, and sizing the program's client area.

#include "application.h"
#include "triangle.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QWidget>

namespace bench {

// Lets queued events and the paints they ask for run.
inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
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

} // namespace bench
