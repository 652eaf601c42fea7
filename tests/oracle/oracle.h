// SPDX-License-Identifier: MIT
#pragma once

// A second reading of what the program computes, for the tests to hold it
// against: the integer-text rule, the verdict and the corners of the
// triangle. It shares no step with evaluation/: the text rule counts
// significant digits where the program bounds a running value, the verdict
// sorts the sides where the program tries three inequalities, and the apex
// comes from exact integer arithmetic where the program works in floating
// point. Plain C++, no Qt: the fuzzers link it too.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oracle {

// The ten verdicts in the order their conditions are tried; the last three
// are the classifications of an accepted triple.
inline constexpr std::array<std::string_view, 10> Verdicts = {
    "A not an integer",
    "B not an integer",
    "C not an integer",
    "A out of Range",
    "B out of Range",
    "C out of Range",
    "Does not make a triangle",
    "Equilateral and Isosceles",
    "Isosceles",
    "Scalene",
};

bool IsVerdict(std::string_view text);

// Whether the verdict accepts the triple: one of the three classifications.
bool IsAccepted(std::string_view verdict);

// The value of an integer text, or nothing. A NUL ends the text; only code 32
// counts as a leading blank; "+" or "-" starts at most ten significant decimal
// digits whose magnitude fits 2147483647, for both signs; "$" starts at most
// eight significant hexadecimal digits, read as 32 bits of two's complement.
// The bytes of a text, or the UTF-16 code units of one as an edit box holds it.
std::optional<std::int32_t> SideValue(std::string_view text);
std::optional<std::int32_t> SideValue(std::u16string_view text);

// The verdict of three side values, nothing standing for a text that is no
// integer.
std::string_view VerdictOf(
    std::optional<std::int64_t> a, std::optional<std::int64_t> b, std::optional<std::int64_t> c);

struct TVerdict {
    std::string Text;
    bool Accepted = false;
    // The side values, when all three texts are integers.
    std::int64_t A = 0, B = 0, C = 0;
};

TVerdict Evaluate(std::string_view textA, std::string_view textB, std::string_view textC);
TVerdict Evaluate(std::u16string_view textA, std::u16string_view textB, std::u16string_view textC);

// Where the apex of accepted sides (1 to 99 each) stands from the left corner,
// right and up: the column X = (B^2 - C^2 + A^2) / 2A to the nearest integer,
// the even one on a tie; the height sqrt(B^2 - X^2) for the exact X, to the
// nearest integer. With what sets the triple apart on the way.
struct TApex {
    std::int64_t X = 0;
    std::int64_t Y = 0;
    // One side is the sum of the other two: the apex lies on the base.
    bool Flat = false;
    bool TieOfX = false;
    // Rounding the tie away from zero would give another column.
    bool AwayFromZeroDiffers = false;
    bool TieOfY = false;
    // 4 * (the radicand) >= 3, i.e. the radicand is at least 0.75.
    bool RadicandAtLeastThreeQuarters = false;
};

TApex ExactApex(std::int64_t a, std::int64_t b, std::int64_t c);

struct TCorner {
    std::int64_t X = 0, Y = 0;
};

// Left corner, right corner, apex of accepted sides in a client area of
// width x height: the left corner at (width div 2, height - 1), the right one
// A further right.
std::array<TCorner, 3> Corners(
    std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t width, std::int64_t height);

} // namespace oracle
