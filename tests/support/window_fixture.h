// SPDX-License-Identifier: MIT
#pragma once

// What the window tests share: a fresh main window per test, shown and active,
// and a look at the pixels the window shows of its client area.

#include "tests/support/window_support.h"

#include <QImage>
#include <memory>
#include <string>

class QMainWindow;

// A main window as the program makes it, shown and active, with the unit's
// state as the program starts with it.
class TShownWindow {
public:
    TShownWindow();
    ~TShownWindow();

    QMainWindow* Window() const;
    QAbstractScrollArea* ClientArea() const;

    static void Settle();
    void RepaintAll();

    // Types the sides into the boxes and clicks Compute.
    void Compute(const std::string& a, const std::string& b, const std::string& c);

    // Sizes the window's inside below the menu bar; the client area is that,
    // less any scroll bars.
    void ResizeClient(int width, int height);

    std::unique_ptr<TFormTriangle> form;
};

// A copy of the pixels that the window shows of its client area.
class TShownPixels {
public:
    explicit TShownPixels(const QImage& shown);

    // The pixel's colour, opaque whatever the image holds for its alpha.
    QRgb At(int x, int y) const;
    bool Inside(int x, int y) const;

    // Whether a pixel of the colour lies within `radius` of (x, y).
    bool Near(int x, int y, QRgb colour, int radius = 1) const;

    // How many pixels of the colour lie in the rectangle.
    int Count(QRect area, QRgb colour) const;

    int Width() const;
    int Height() const;

private:
    QImage image_;
};
