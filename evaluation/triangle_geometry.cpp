// SPDX-License-Identifier: MIT
#include "evaluation/triangle_geometry.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Coordinates wrap modulo 2^32 instead of overflowing, so a client size at the
// edge of the 32-bit range still gives defined (if useless) points.
std::int32_t WrappingAdd(std::int32_t lhs, std::int32_t rhs)
{
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(lhs) + static_cast<std::uint32_t>(rhs));
}

std::int32_t WrappingSub(std::int32_t lhs, std::int32_t rhs)
{
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(lhs) - static_cast<std::uint32_t>(rhs));
}

} // namespace

std::int32_t RoundHalfEven(double value)
{
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value)) {
        return 0;
    }
    // 2147483647.5 would round to 2^31; -2147483648.5 ties to the even -2^31.
    if (value >= 2147483647.5) {
        return kMax;
    }
    if (value <= -2147483648.5) {
        return kMin;
    }
    // lrint rounds in the current mode, which this program never changes from
    // the default: to nearest, ties to even.
    return static_cast<std::int32_t>(std::lrint(value));
}

TTriangleCorners TriangleVertices(
    const TTriangleSides& sides, std::int32_t clientWidth, std::int32_t clientHeight)
{
    // N = B*B - C*C + A*A is exact in 64 bits for any 32-bit sides but one:
    // A = B = -2^31 with C = 0 gives 2^63, which wraps to -2^63 here.
    const auto square = [](std::int32_t side) {
        return static_cast<std::uint64_t>(std::int64_t { side } * side);
    };
    const auto n = static_cast<std::int64_t>(square(sides.B) - square(sides.C) + square(sides.A));

    const double a = sides.A;
    const double b = sides.B;
    // Exact for sides up to 2^26 in magnitude, so for every accepted triple.
    const double bb = b * b;

    // x is the foot of the apex on the base, relative to the left corner. A base
    // of zero length has no such foot; the apex is then put above the corner.
    const double x = sides.A == 0 ? 0.0 : static_cast<double>(n) / (2.0 * a);

    // The same double x, not its rounded column, gives the height; rounding it
    // first would put some apexes one row off.
    const double xx = x * x;
    double radicand = bb - xx;
    if (!(radicand > 0.0)) {
        // Accepted sides never give less than zero (flat triples give exactly
        // zero). Refused sides can give a negative value or NaN; their apex goes
        // on the base row instead of taking the root of it.
        radicand = 0.0;
    }
    const std::int32_t apexX = RoundHalfEven(x);
    const std::int32_t apexY = RoundHalfEven(std::sqrt(radicand));

    // The remainder is dropped: widths 400 and 401 both put the left corner at 200.
    const std::int32_t mid = clientWidth / 2;
    const std::int32_t baseY = WrappingSub(clientHeight, 1);

    return TTriangleCorners { {
        { mid, baseY },
        { WrappingAdd(mid, sides.A), baseY },
        { WrappingAdd(mid, apexX), WrappingSub(baseY, apexY) },
    } };
}
