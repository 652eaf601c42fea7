#pragma once

// Colours, points, pens and brushes, as plain values. No Qt here: the canvas
// turns them into Qt's when it draws.

#include <cstdint>

// An RGB colour as 0x00BBGGRR, or one of the system's colours, marked by the top
// byte, which follows the desktop's palette.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Only what the program draws with: solid or no outlines, copied onto the
// surface, solid or no fills.
enum class TPenStyle { psSolid, psClear };
enum class TPenMode { pmCopy };
enum class TBrushStyle { bsSolid, bsClear };

using enum TPenStyle;
using enum TPenMode;
using enum TBrushStyle;

// The pen and the brush keep their settings from one drawing to the next.
struct TPen {
    TColor Color = clBlack;
    TPenMode Mode = pmCopy;
    TPenStyle Style = psSolid;
    int Width = 1;
};

struct TBrush {
    TBrushStyle Style = bsSolid;
    TColor Color = clWhite;
};
