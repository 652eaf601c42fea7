// SPDX-License-Identifier: MIT
#include "evaluation/triangle_geometry.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace {

// Checks the two steps that put a triangle on the screen: RoundHalfEven, which turns a double into
// a 32-bit integer, and TriangleVertices, which turns three sides and a client size into the left,
// right and apex corners. The rounding tables cover ties, neighbours of ties and values beyond the
// integer range. The corner tables first fix the apex relative to the left corner, then the
// position of the whole triangle for various client sizes. The last tests confirm that repeated
// calls agree and that extreme arguments still give a result.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct RoundCase {
    double value;
    std::int32_t expected;
};

// The stream's default precision is six significant digits, so 0.49999999999999994 is printed as
// 0.5; a failing case near a half is better told by its index in the table.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value; }

class RoundHalfEvenTable : public testing::TestWithParam<RoundCase> { };

TEST_P(RoundHalfEvenTable, RoundsToNearestWithTiesToEven)
{
    EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().expected);
}

// A tie goes to the even neighbour: 1.5 and 2.5 both give 2, 97.5 and 98.5 both give 98. The last
// two cases lie at the edge of the range but need no saturation: 2147483646.5 goes down to the
// even 2147483646, and -2147483647.5 goes to -2147483648, which is exactly kMin.
INSTANTIATE_TEST_SUITE_P(Ties, RoundHalfEvenTable,
    testing::Values(RoundCase { 0.5, 0 }, RoundCase { 1.5, 2 }, RoundCase { 2.5, 2 },
        RoundCase { 49.5, 50 }, RoundCase { 97.5, 98 }, RoundCase { 98.5, 98 },
        RoundCase { -0.5, 0 }, RoundCase { -1.5, -2 }, RoundCase { -2.5, -2 },
        RoundCase { -97.5, -98 }, RoundCase { 2147483646.5, 2147483646 },
        RoundCase { -2147483647.5, -2147483648 }));

// Next to a half: adding 0.5 and taking the floor would turn the largest double
// below 0.5 into 1.
INSTANTIATE_TEST_SUITE_P(NearHalves, RoundHalfEvenTable,
    testing::Values(RoundCase { 0.49999999999999994, 0 }, RoundCase { 0.5000000000000001, 1 },
        RoundCase { 2.4999999999999996, 2 }, RoundCase { 2.5000000000000004, 3 },
        RoundCase { -0.5000000000000001, -1 }, RoundCase { -2.4999999999999996, -2 },
        RoundCase { 75.4999989, 75 }, RoundCase { 69.499998, 69 }, RoundCase { 0.0, 0 },
        RoundCase { -0.0, 0 }, RoundCase { 99.0, 99 }, RoundCase { -98.0, -98 },
        RoundCase { 0.866, 1 }, RoundCase { -0.75, -1 }));

// Beyond the 32-bit range the result saturates; NaN gives 0.
INSTANTIATE_TEST_SUITE_P(OutsideTheRange, RoundHalfEvenTable,
    testing::Values(RoundCase { 2147483647.0, kMax }, RoundCase { 2147483647.4, kMax },
        RoundCase { 2147483647.5, kMax }, RoundCase { 2147483648.0, kMax },
        RoundCase { -2147483648.0, kMin }, RoundCase { -2147483648.4, kMin },
        RoundCase { -2147483648.5, kMin }, RoundCase { -2147483649.0, kMin },
        RoundCase { 4503599627370497.0, kMax }, RoundCase { 1e300, kMax },
        RoundCase { -1e300, kMin }, RoundCase { std::numeric_limits<double>::infinity(), kMax },
        RoundCase { -std::numeric_limits<double>::infinity(), kMin },
        RoundCase { std::numeric_limits<double>::quiet_NaN(), 0 },
        RoundCase { -std::numeric_limits<double>::quiet_NaN(), 0 }));

// Apex relative to the left corner: ApexX columns to the right, ApexY rows up.
struct ApexCase {
    // A is the base, B runs from the left corner to the apex and C from the right corner to the
    // apex.
    TTriangleSides sides;
    std::int32_t apexX;
    std::int32_t apexY;
};

void PrintTo(const ApexCase& c, std::ostream* os)
{
    *os << c.sides.A << ", " << c.sides.B << ", " << c.sides.C;
}

class WorkedExamples : public testing::TestWithParam<ApexCase> { };

TEST_P(WorkedExamples, PlaceTheApex)
{
    const ApexCase& c = GetParam();
    constexpr std::int32_t kMid = 250;
    constexpr std::int32_t kBaseY = 299;
    // A client area of 500 by 300 puts the left corner at column 500 / 2 = 250 and the base on the
    // last row, 300 - 1 = 299.
    const TTriangleCorners corners = TriangleVertices(c.sides, 2 * kMid, kBaseY + 1);
    EXPECT_EQ(corners[0], (TPoint { kMid, kBaseY }));
    EXPECT_EQ(corners[1], (TPoint { kMid + c.sides.A, kBaseY }));
    // Rows count downwards, so the height is subtracted: sides of 99 have the apex offset 50, 86
    // and give the point 300, 213.
    EXPECT_EQ(corners[2], (TPoint { kMid + c.apexX, kBaseY - c.apexY }));
}

// The offsets follow from X = (A² + B² - C²) / (2A) and Y = sqrt(B² - X²), rounded separately at
// the end. For 3, 5, 7 that is X = (9 + 25 - 49) / 6 = -2.5, a tie that gives -2, and Y = sqrt(25
// - 6.25) = 4.33, which gives 4. X is negative when the angle at the left corner is obtuse.
INSTANTIATE_TEST_SUITE_P(Table, WorkedExamples,
    testing::Values(ApexCase { { 3, 4, 5 }, 0, 4 }, // right angle at the left corner
        ApexCase { { 1, 1, 1 }, 0, 1 }, // tie of X: 0, not 1
        ApexCase { { 5, 5, 5 }, 2, 4 }, // height from X 2.5, not from column 2
        ApexCase { { 99, 99, 99 }, 50, 86 }, ApexCase { { 3, 2, 4 }, 0, 2 },
        ApexCase { { 3, 5, 7 }, -2, 4 }, ApexCase { { 2, 3, 4 }, -1, 3 },
        ApexCase { { 2, 4, 3 }, 3, 3 }, ApexCase { { 10, 6, 8 }, 4, 5 },
        ApexCase { { 3, 5, 4 }, 3, 4 }, // right angle at the right corner
        ApexCase { { 3, 4, 7 }, -4, 0 }, // flat, apex left of the base
        ApexCase { { 1, 98, 99 }, -98, 0 }, ApexCase { { 1, 99, 98 }, 99, 0 },
        ApexCase { { 1, 99, 99 }, 0, 99 }, ApexCase { { 1, 2, 3 }, -2, 0 },
        ApexCase { { 3, 1, 2 }, 1, 0 }, ApexCase { { 2, 3, 1 }, 3, 0 },
        // Single precision puts these seven apexes one row too high.
        ApexCase { { 29, 71, 82 }, -15, 69 }, ApexCase { { 78, 84, 86 }, 37, 75 },
        ApexCase { { 29, 82, 71 }, 44, 69 }, ApexCase { { 51, 82, 39 }, 77, 29 },
        ApexCase { { 78, 86, 84 }, 41, 75 }, ApexCase { { 82, 41, 71 }, 21, 35 },
        ApexCase { { 82, 71, 41 }, 61, 35 }));

struct PlacementCase {
    TTriangleSides sides;
    std::int32_t width;
    std::int32_t height;
    // Corners in the order left, right, apex, in client coordinates.
    TTriangleCorners expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }

class Placement : public testing::TestWithParam<PlacementCase> { };

TEST_P(Placement, PutsTheBaseOnTheBottomRowFromTheCentre)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(TriangleVertices(c.sides, c.width, c.height), c.expected);
}

// The halved width drops its remainder, so 401 and 400 share column 200. Nothing is clamped to the
// client area: a height of 0 puts the base on row -1, and 1, 98, 99 in a width of 100 has its apex
// at column 50 - 98 = -48.
INSTANTIATE_TEST_SUITE_P(ClientSizes, Placement,
    testing::Values(
        PlacementCase { { 3, 4, 5 }, 410, 150, { { { 205, 149 }, { 208, 149 }, { 205, 145 } } } },
        PlacementCase { { 3, 4, 5 }, 401, 150, { { { 200, 149 }, { 203, 149 }, { 200, 145 } } } },
        PlacementCase { { 3, 4, 5 }, 400, 150, { { { 200, 149 }, { 203, 149 }, { 200, 145 } } } },
        PlacementCase { { 3, 4, 5 }, 0, 0, { { { 0, -1 }, { 3, -1 }, { 0, -5 } } } },
        PlacementCase { { 3, 4, 5 }, 1, 1, { { { 0, 0 }, { 3, 0 }, { 0, -4 } } } },
        PlacementCase { { 1, 98, 99 }, 100, 50, { { { 50, 49 }, { 51, 49 }, { -48, 49 } } } },
        PlacementCase { { 1, 99, 99 }, 10, 10, { { { 5, 9 }, { 6, 9 }, { 5, -90 } } } }));

// Repeated calls must agree, so the result may not depend on anything left over from an earlier
// call.
TEST(TriangleVertices, SameArgumentsSamePoints)
{
    const TTriangleSides sides { 29, 71, 82 };
    EXPECT_EQ(TriangleVertices(sides, 613, 377), TriangleVertices(sides, 613, 377));
}

// Callers never pass these, but the results are defined and documented: a
// negative radicand puts the apex on the base row, a base of 0 puts X at 0,
// and coordinates wrap modulo 2^32.
INSTANTIATE_TEST_SUITE_P(RefusedSidesAndExtremeSizes, Placement,
    testing::Values(
        PlacementCase { { 1, 1, 3 }, 100, 100, { { { 50, 99 }, { 51, 99 }, { 46, 99 } } } },
        PlacementCase { { 0, 5, 7 }, 100, 100, { { { 50, 99 }, { 50, 99 }, { 50, 94 } } } },
        PlacementCase { { 0, 0, 0 }, 100, 100, { { { 50, 99 }, { 50, 99 }, { 50, 99 } } } },
        PlacementCase { { -3, -4, -5 }, 100, 100, { { { 50, 99 }, { 47, 99 }, { 50, 95 } } } },
        PlacementCase { { 3, 4, 5 }, kMax, kMin,
            { { { kMax / 2, kMax }, { kMax / 2 + 3, kMax }, { kMax / 2, kMax - 4 } } } },
        PlacementCase { { 3, 4, 5 }, kMin, kMin + 3,
            { { { kMin / 2, kMin + 2 }, { kMin / 2 + 3, kMin + 2 }, { kMin / 2, kMax - 1 } } } },
        PlacementCase { { kMax, 1, kMax }, 2, 1, { { { 1, 0 }, { kMin, 0 }, { 1, -1 } } } }));

TEST(TriangleVertices, ExtremeSidesStayDefined)
{
    // Any outcome is acceptable here as long as nothing overflows; the
    // sanitizer build turns undefined behaviour into a failure.
    for (const std::int32_t a : { kMin, kMin + 1, -1, 0, 1, kMax }) {
        for (const std::int32_t b : { kMin, -1, 0, 1, kMax }) {
            for (const std::int32_t c : { kMin, 0, kMax }) {
                const TTriangleCorners corners = TriangleVertices({ a, b, c }, kMax, kMin);
                // The left corner depends on the client size alone, so it can be checked for every
                // combination of sides. Its column is kMax / 2, and its row, kMin - 1, wraps round
                // to kMax.
                EXPECT_EQ(corners[0], (TPoint { kMax / 2, kMax }));
            }
        }
    }
}

} // namespace
