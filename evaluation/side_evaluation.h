#pragma once

#include "triangle_sides.h"

#include <cstdint>
#include <optional>
#include <string_view>

// What the window says about three side texts.
struct TEvaluation {
    // One of the ten verdict lines. It views a string literal with static storage
    // duration, so a result can be kept and copied freely.
    std::string_view ResultText;
    // What the conversions gave; meaningful only when IsTriangle is true.
    TTriangleSides Sides;
    // Every test passed and the triangle is to be drawn.
    bool IsTriangle = false;
};

// Converts one side text by the integer-text rule: leading spaces, one optional
// sign, decimal digits up to 2147483647 in magnitude, or "$" and up to eight
// significant hexadecimal digits read as a two's-complement value. A NUL ends the
// text. Returns nothing when the text is not an integer text.
std::optional<std::int32_t> ParseSide(std::string_view text);

// Converts all three texts, then reports the first problem in a fixed order
// (conversion, range 1..99, triangle inequality) or classifies the triangle.
// Never fails: every input gives one of the ten verdicts.
TEvaluation EvaluateSides(std::string_view textA, std::string_view textB, std::string_view textC);
