#pragma once

// Colours, points, rectangles, pens and brushes, as plain values. No Qt here:
// qt_graphics.h turns them into Qt's.

#include "common/point.h"

#include <cstdint>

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
