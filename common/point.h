// SPDX-License-Identifier: MIT
#pragma once

// TPoint: a point in pixels of a client area, the origin at its top left, x to
// the right, y down. The evaluation computes the triangle's corners as points
// and the canvas draws through them.

#include <cstdint>

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const TPoint&, const TPoint&) = default;
};
