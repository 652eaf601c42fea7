// SPDX-License-Identifier: MIT
#pragma once

#include "common/point.h"
#include "evaluation/triangle_sides.h"

#include <array>
#include <cstdint>

// Left corner, right corner, apex, in client-area pixels: the order in which
// the polygon joins them.
using TTriangleCorners = std::array<TPoint, 3>;

// Nearest integer, ties to the even one (0.5 -> 0, 1.5 -> 2, -2.5 -> -2), in the
// default floating-point rounding mode, which nothing here changes.
// Values beyond the 32-bit range saturate to its ends, infinities included; NaN
// gives 0.
std::int32_t RoundHalfEven(double value);

// Where the triangle of accepted sides is drawn in a client area of the given
// size: the base along the bottom row, starting at the horizontal centre, the
// apex above it, one pixel per unit. With Mid = clientWidth / 2 (truncated) and
// BaseY = clientHeight - 1 the corners are
//   left  (Mid, BaseY),
//   right (Mid + A, BaseY),
//   apex  (Mid + RoundHalfEven(X), BaseY - RoundHalfEven(sqrt(B*B - X*X))),
// where X = (B*B - C*C + A*A) / (2*A) is one IEEE double used for both the
// column and the height of the apex. For every accepted triple these are the
// integers that exact arithmetic gives; points outside the client area are
// returned as they are, never clamped.
//
// Sides that EvaluateSides refuses, and any client size, still give defined
// results: N is formed in 64-bit integers (wrapping only for A = B = -2^31 with
// C = 0), X and the radicand in doubles, a side A of 0 puts X at 0, a negative
// or NaN radicand counts as 0, rounding saturates as RoundHalfEven does, and
// coordinates wrap modulo 2^32.
TTriangleCorners TriangleVertices(
    const TTriangleSides& sides, std::int32_t clientWidth, std::int32_t clientHeight);
