#pragma once

// The program's colours and rectangles in Qt's terms. Private to the layer.

#include "platform/graphics.h"

#include <QColor>
#include <QRect>

// System colours come from the application's palette, so they follow the desktop.
QColor QtColor(TColor color);

inline QRect QtRect(const TRect& rect) { return { rect.Left, rect.Top, rect.Width, rect.Height }; }
