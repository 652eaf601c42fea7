#pragma once

#include "triangle_sides.h"

#include <array>
#include <cstdint>

// A point in client-area pixels: origin at the top left, x to the right, y down.
struct TClientPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const TClientPoint&, const TClientPoint&) = default;
};

// Left corner, right corner, apex: the order in which the polygon joins them.
using TTriangleCorners = std::array<TClientPoint, 3>;

// Nearest integer, ties to the even one (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
std::int32_t RoundHalfEven(double value);

// Where the triangle of accepted sides is drawn in a client area of the given
// size: the base along the bottom row, starting at the horizontal centre, the
// apex above it, one pixel per unit.
TTriangleCorners TriangleVertices(const TTriangleSides& sides, std::int32_t clientWidth,
    std::int32_t clientHeight);
