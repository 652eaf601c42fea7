// SPDX-License-Identifier: MIT
// Every triple of sides 1..99, evaluated from its decimal texts and placed,
// checked against the tests' oracle: the verdict from the sorted sides, the
// apex from exact integer arithmetic.

#include "evaluation/side_evaluation.h"
#include "evaluation/triangle_geometry.h"
#include "tests/oracle/oracle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

// Three nested loops visit all 99 * 99 * 99 = 970299 ordered triples, so each set of unequal sides
// comes up in every order. Rejected triples are checked for verdict and sides only; accepted ones
// go on to the corner check.
TEST(EvaluationSweep, EveryTripleOfOneToNinetyNine)
{
    // The index is the side itself, so slot 0 stays empty and the loops must start at 1.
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
    // Starting values lie outside the range of -98 to 99 expected below, so the first accepted
    // triple replaces all four.
    std::int64_t minApexX = 1000, maxApexX = -1000, minApexY = 1000, maxApexY = -1000;

    for (int a = 1; a <= 99; ++a) {
        for (int b = 1; b <= 99; ++b) {
            for (int c = 1; c <= 99; ++c) {
                const TEvaluation result = EvaluateSides(texts[static_cast<std::size_t>(a)],
                    texts[static_cast<std::size_t>(b)], texts[static_cast<std::size_t>(c)]);
                const std::string_view verdict = oracle::VerdictOf(a, b, c);
                const bool isTriangle = verdict != "Does not make a triangle";
                const TTriangleSides sides { a, b, c };
                // Sides must come back in the order given, for rejected triples too.
                if (result.ResultText != verdict || result.IsTriangle != isTriangle
                    || result.Sides != sides) {
                    ADD_FAILURE() << a << ", " << b << ", " << c << ": " << result.ResultText;
                    // The corner check shares this counter: the 21st mismatch of either kind ends
                    // the test, before the totals are compared.
                    if (++mismatches > 20) {
                        return;
                    }
                }
                if (!isTriangle) {
                    continue;
                }

                ++accepted;
                const oracle::TApex apex = oracle::ExactApex(a, b, c);
                flat += apex.Flat ? 1 : 0;
                tiesOfX += apex.TieOfX ? 1 : 0;
                awayFromZeroDiffers += apex.AwayFromZeroDiffers ? 1 : 0;
                tiesOfY += apex.TieOfY ? 1 : 0;
                if (!apex.Flat && !apex.RadicandAtLeastThreeQuarters) {
                    ADD_FAILURE() << "radicand below 0.75 for " << a << ", " << b << ", " << c;
                }
                minApexX = std::min(minApexX, apex.X);
                maxApexX = std::max(maxApexX, apex.X);
                minApexY = std::min(minApexY, apex.Y);
                maxApexY = std::max(maxApexY, apex.Y);

                // A client size that changes with the triple, odd and even widths.
                const std::int32_t width = 300 + a + b;
                const std::int32_t height = 120 + c;
                // Integer division drops the half of an odd width: sides 3, 4, 5 give width 307
                // and mid 153.
                const std::int32_t mid = width / 2;
                const std::int32_t baseY = height - 1;
                // Window y grows downwards, so the apex height is subtracted. For 3, 4, 5 the
                // height is 125, the base runs from (153, 124) to (156, 124), and the apex, 4
                // above it, has y 120.
                const TTriangleCorners expected { {
                    { mid, baseY },
                    { mid + a, baseY },
                    { mid + static_cast<std::int32_t>(apex.X),
                        baseY - static_cast<std::int32_t>(apex.Y) },
                } };
                const TTriangleCorners corners = TriangleVertices(sides, width, height);
                if (corners != expected) {
                    ADD_FAILURE() << a << ", " << b << ", " << c << ": apex (" << corners[2].X - mid
                                  << ", " << baseY - corners[2].Y << "), exact (" << apex.X << ", "
                                  << apex.Y << ")";
                    if (++mismatches > 20) {
                        return;
                    }
                }
            }
        }
    }

    // These totals come from the oracle alone, so a changed number points to the oracle or the
    // loop bounds, not to the evaluation under test. Flat triples are part of the accepted ones.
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
