// SPDX-License-Identifier: MIT
#pragma once

#include "evaluation/triangle_sides.h"

#include <cstdint>
#include <optional>
#include <string_view>

// What the window says about three side texts.
struct TEvaluation {
    // One of the ten verdict lines. It views a string literal with static storage
    // duration, so a result can be kept and copied freely.
    std::string_view ResultText;
    // What the conversions gave, A, B and C in order; a side whose text failed
    // conversion holds 0. Meaningful only when IsTriangle is true.
    TTriangleSides Sides;
    // Every test passed and the triangle is to be drawn: true exactly for
    // "Equilateral and Isosceles", "Isosceles" and "Scalene".
    bool IsTriangle = false;
};

// Converts one side text by the integer-text rule and returns nothing when the
// text is not an integer text:
//  - a NUL ends the text; an empty text fails;
//  - leading spaces (code 32 only, no other blank) are skipped; nothing else is
//    allowed before or after the number;
//  - decimal: one optional "+" or "-", then at least one digit; the magnitude is
//    at most 2147483647 for either sign, so "-2147483648" fails;
//  - hexadecimal: "$" (never with a sign), then at least one digit of 0-9, A-F,
//    a-f and at most eight significant ones; the 32 bits are read as two's
//    complement, so "$FFFFFFFF" is -1;
//  - any other byte fails, every byte above 127 included.
// Byte comparisons only: the result never depends on the locale.
std::optional<std::int32_t> ParseSide(std::string_view text);

// Converts all three texts, then reports the first problem in a fixed order
// (A, B, C not an integer; A, B, C out of the range 1..99; the triangle
// inequality, where a flat triple passes) or classifies the triangle.
// Never fails and never allocates: every input gives one of the ten verdicts.
TEvaluation EvaluateSides(std::string_view textA, std::string_view textB, std::string_view textC);
