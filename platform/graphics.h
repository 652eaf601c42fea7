// SPDX-License-Identifier: MIT
#pragma once

// The graphics types: colours, points, rectangles, pens and brushes as the
// window code gives them, the same in Qt's terms, and the one call that puts a
// polygon into pixels.

#include "common/point.h"

#include <QColor>
#include <QRect>
#include <cstdint>

class QBrush;
class QPainter;
class QPen;
class QPolygon;

// An RGB colour as 0x00BBGGRR, or one of the system's colours, marked by the top
// byte, which follows the desktop's palette.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

// A rectangle in pixels of this screen.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Only what the program draws with: solid or no outlines, copied onto the
// surface, solid or no fills.
enum class TPenStyle { psSolid, psClear };
enum class TBrushStyle { bsSolid, bsClear };

using enum TPenStyle;
using enum TBrushStyle;

// The pen and the brush keep their settings from one drawing to the next.
struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int Width = 1;
};

struct TBrush {
    TBrushStyle Style = bsSolid;
    TColor Color = clWhite;
};

// System colours come from the application's palette, so they follow the desktop.
QColor QtColor(TColor color);

inline QRect QtRect(const TRect& rect) { return { rect.Left, rect.Top, rect.Width, rect.Height }; }

// The one way a polygon is put into pixels: a closed outline through the
// points with the pen, its inside filled with the brush. Used in a paint, and
// when a drawing made outside a paint is shown.
void PaintPolygon(QPainter& painter, const QPolygon& points, const QPen& pen, const QBrush& brush);
