#pragma once

// The program's colours in Qt's terms. Private to the layer.

#include "graphics.h"

#include <QColor>

// System colours come from the application's palette, so they follow the desktop.
QColor QtColor(TColor color);
