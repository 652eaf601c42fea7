// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The three side lengths in the order the user types them. A is the base of the
// drawing, B joins the base's left corner to the apex, C its right corner.
struct TTriangleSides {
    std::int32_t A = 0;
    std::int32_t B = 0;
    std::int32_t C = 0;

    friend bool operator==(const TTriangleSides&, const TTriangleSides&) = default;
};
