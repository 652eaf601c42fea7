// Every triple of sides 1..99, evaluated from its decimal texts and placed,
// checked against exact integer arithmetic.

#include "side_evaluation.h"
#include "triangle_geometry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

struct ExactApex {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool flat = false;
    bool tieOfX = false;
    // Rounding the tie away from zero would give another column.
    bool awayFromZeroDiffers = false;
    bool tieOfY = false;
    // 4 * (smallest non-zero radicand) >= 3, i.e. the radicand is at least 0.75.
    bool radicandAtLeastThreeQuarters = false;
};

// X = n / d with d = 2A, exactly; the radicand B^2 - X^2 is m / d^2 with
// m = B^2 d^2 - n^2. All of it fits easily in 64 bits for sides up to 99.
ExactApex ExactApexOf(std::int64_t a, std::int64_t b, std::int64_t c)
{
    ExactApex apex;
    const std::int64_t n = b * b - c * c + a * a;
    const std::int64_t d = 2 * a;

    // Floor division, then the remainder decides: below half, above half, or a tie.
    std::int64_t q = n / d;
    std::int64_t r = n % d;
    if (r < 0) {
        r += d;
        --q;
    }
    if (2 * r < d) {
        apex.x = q;
    } else if (2 * r > d) {
        apex.x = q + 1;
    } else {
        apex.tieOfX = true;
        apex.x = (q % 2 == 0) ? q : q + 1;
        // The tie sits at q + 1/2; away from zero means q + 1 when it is positive.
        const std::int64_t away = (q >= 0) ? q + 1 : q;
        apex.awayFromZeroDiffers = away != apex.x;
    }

    const std::int64_t m = b * b * d * d - n * n;
    apex.flat = m == 0;
    apex.radicandAtLeastThreeQuarters = 4 * m >= 3 * d * d;
    // The nearest integer k to sqrt(m) / d is the smallest k with
    // (k + 1/2)^2 d^2 > m, i.e. (2k + 1)^2 d^2 > 4m; found by bisection.
    std::int64_t lo = 0;
    std::int64_t hi = 200;
    while (lo < hi) {
        const std::int64_t k = (lo + hi) / 2;
        if ((2 * k + 1) * (2 * k + 1) * d * d > 4 * m) {
            hi = k;
        } else {
            lo = k + 1;
        }
    }
    apex.y = lo;
    apex.tieOfY = lo > 0 && (2 * lo - 1) * (2 * lo - 1) * d * d == 4 * m;
    return apex;
}

// The verdict from the sorted sides, a different route from the three
// inequalities tested in order.
std::string_view ExpectedVerdict(int a, int b, int c)
{
    std::array<int, 3> s = { a, b, c };
    std::sort(s.begin(), s.end());
    if (s[0] + s[1] < s[2]) {
        return "Does not make a triangle";
    }
    if (s[0] == s[2]) {
        return "Equilateral and Isosceles";
    }
    if (s[0] == s[1] || s[1] == s[2]) {
        return "Isosceles";
    }
    return "Scalene";
}

TEST(EvaluationSweep, EveryTripleOfOneToNinetyNine)
{
    std::array<std::string, 100> texts;
    for (int i = 1; i <= 99; ++i) {
        texts[static_cast<std::size_t>(i)] = std::to_string(i);
    }

    int accepted = 0;
    int flat = 0;
    int tiesOfX = 0;
    int awayFromZeroDiffers = 0;
    int tiesOfY = 0;
    int mismatches = 0;
    std::int64_t minApexX = 1000, maxApexX = -1000, minApexY = 1000, maxApexY = -1000;

    for (int a = 1; a <= 99; ++a) {
        for (int b = 1; b <= 99; ++b) {
            for (int c = 1; c <= 99; ++c) {
                const TEvaluation result = EvaluateSides(texts[static_cast<std::size_t>(a)],
                    texts[static_cast<std::size_t>(b)], texts[static_cast<std::size_t>(c)]);
                const std::string_view verdict = ExpectedVerdict(a, b, c);
                const bool isTriangle = verdict != "Does not make a triangle";
                const TTriangleSides sides { a, b, c };
                if (result.ResultText != verdict || result.IsTriangle != isTriangle
                    || result.Sides != sides) {
                    ADD_FAILURE() << a << ", " << b << ", " << c << ": " << result.ResultText;
                    if (++mismatches > 20) {
                        return;
                    }
                }
                if (!isTriangle) {
                    continue;
                }

                ++accepted;
                const ExactApex apex = ExactApexOf(a, b, c);
                flat += apex.flat ? 1 : 0;
                tiesOfX += apex.tieOfX ? 1 : 0;
                awayFromZeroDiffers += apex.awayFromZeroDiffers ? 1 : 0;
                tiesOfY += apex.tieOfY ? 1 : 0;
                if (!apex.flat && !apex.radicandAtLeastThreeQuarters) {
                    ADD_FAILURE() << "radicand below 0.75 for " << a << ", " << b << ", " << c;
                }
                minApexX = std::min(minApexX, apex.x);
                maxApexX = std::max(maxApexX, apex.x);
                minApexY = std::min(minApexY, apex.y);
                maxApexY = std::max(maxApexY, apex.y);

                // A client size that changes with the triple, odd and even widths.
                const std::int32_t width = 300 + a + b;
                const std::int32_t height = 120 + c;
                const std::int32_t mid = width / 2;
                const std::int32_t baseY = height - 1;
                const TTriangleCorners expected { {
                    { mid, baseY },
                    { mid + a, baseY },
                    { mid + static_cast<std::int32_t>(apex.x),
                        baseY - static_cast<std::int32_t>(apex.y) },
                } };
                const TTriangleCorners corners = TriangleVertices(sides, width, height);
                if (corners != expected) {
                    ADD_FAILURE() << a << ", " << b << ", " << c << ": apex (" << corners[2].X - mid
                                  << ", " << baseY - corners[2].Y << "), exact (" << apex.x << ", "
                                  << apex.y << ")";
                    if (++mismatches > 20) {
                        return;
                    }
                }
            }
        }
    }

    EXPECT_EQ(accepted, 499752);
    EXPECT_EQ(flat, 14553);
    EXPECT_EQ(tiesOfX, 12541);
    EXPECT_EQ(awayFromZeroDiffers, 6300);
    EXPECT_EQ(tiesOfY, 0);
    EXPECT_EQ(minApexX, -98);
    EXPECT_EQ(maxApexX, 99);
    EXPECT_EQ(minApexY, 0);
    EXPECT_EQ(maxApexY, 99);
}

} // namespace
