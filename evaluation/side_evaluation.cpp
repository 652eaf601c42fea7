// SPDX-License-Identifier: MIT
#include "evaluation/side_evaluation.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// The verdict lines live in static storage so that a TEvaluation can hand out
// views of them without allocating.
constexpr std::string_view kANotInteger = "A not an integer";
constexpr std::string_view kBNotInteger = "B not an integer";
constexpr std::string_view kCNotInteger = "C not an integer";
constexpr std::string_view kAOutOfRange = "A out of Range";
constexpr std::string_view kBOutOfRange = "B out of Range";
constexpr std::string_view kCOutOfRange = "C out of Range";
constexpr std::string_view kNotTriangle = "Does not make a triangle";
constexpr std::string_view kEquilateral = "Equilateral and Isosceles";
constexpr std::string_view kIsosceles = "Isosceles";
constexpr std::string_view kScalene = "Scalene";

// Before a multiplication the running value is compared with these, so the
// unsigned accumulator never wraps: a decimal one stays at or below 2147483649,
// a hexadecimal one below 2^32.
constexpr std::uint32_t kDecimalLimitBeforeShift = 214748364U; // 0x0CCCCCCC
constexpr std::uint32_t kDecimalMagnitudeLimit = 2147483647U; // 0x7FFFFFFF
constexpr std::uint32_t kHexLimitBeforeShift = 0x0FFFFFFFU;

constexpr bool InRange(std::int32_t side) { return side >= 1 && side <= 99; }

// Plain byte comparisons rather than <cctype>: the classification must not
// depend on the locale, and bytes above 127 are never digits.
constexpr int HexDigitValue(unsigned char ch)
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    return -1;
}

// The conversion proper, with a flag and an out-value. EvaluateSides uses it
// directly and inlined: a std::optional handed back through memory stalled on
// the reload of its value, and the three calls cost as much as the texts,
// which are one or two bytes long in practice.
[[gnu::always_inline]] inline bool ConvertSide(std::string_view text, std::int32_t& result)
{
    // A NUL ends the text, as it would a C string. It is looked for only where
    // a byte fails otherwise, so the common text is read once.
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto atEnd = [&p, end] { return p == end || *p == '\0'; };

    while (p != end && *p == ' ') {
        ++p;
    }
    if (atEnd()) {
        return false;
    }

    if (*p == '$') {
        ++p;
        if (atEnd()) {
            return false;
        }
        std::uint32_t value = 0;
        for (; p != end; ++p) {
            const int digit = HexDigitValue(static_cast<unsigned char>(*p));
            if (digit < 0) {
                if (*p == '\0') {
                    break;
                }
                return false;
            }
            if (value > kHexLimitBeforeShift) {
                return false;
            }
            value = value * 16U + static_cast<std::uint32_t>(digit);
        }
        // All 32 bits count, so $80000000 and above are negative (two's complement).
        result = static_cast<std::int32_t>(value);
        return true;
    }

    const bool negative = *p == '-';
    if (negative || *p == '+') {
        ++p;
        if (atEnd()) {
            return false;
        }
    }

    std::uint32_t magnitude = 0;
    for (; p != end; ++p) {
        // Bytes below '0' wrap to large values, so one comparison checks both ends.
        const auto digit = static_cast<unsigned char>(static_cast<unsigned char>(*p) - '0');
        if (digit > 9) {
            if (*p == '\0') {
                break;
            }
            return false;
        }
        if (magnitude > kDecimalLimitBeforeShift) {
            return false;
        }
        magnitude = magnitude * 10U + digit;
    }
    // The same bound for both signs: -2147483648 is refused in decimal form.
    if (magnitude > kDecimalMagnitudeLimit) {
        return false;
    }
    const auto value = static_cast<std::int32_t>(magnitude);
    result = negative ? -value : value;
    return true;
}

} // namespace

std::optional<std::int32_t> ParseSide(std::string_view text)
{
    std::int32_t value = 0;
    if (!ConvertSide(text, value)) {
        return std::nullopt;
    }
    return value;
}

TEvaluation EvaluateSides(std::string_view textA, std::string_view textB, std::string_view textC)
{
    // All three conversions run before any test, so a bad text of C wins over
    // a range problem of A.
    TEvaluation result;
    const bool a = ConvertSide(textA, result.Sides.A);
    const bool b = ConvertSide(textB, result.Sides.B);
    const bool c = ConvertSide(textC, result.Sides.C);

    if (!a) {
        result.ResultText = kANotInteger;
        return result;
    }
    if (!b) {
        result.ResultText = kBNotInteger;
        return result;
    }
    if (!c) {
        result.ResultText = kCNotInteger;
        return result;
    }

    const TTriangleSides& s = result.Sides;
    if (!InRange(s.A)) {
        result.ResultText = kAOutOfRange;
        return result;
    }
    if (!InRange(s.B)) {
        result.ResultText = kBOutOfRange;
        return result;
    }
    if (!InRange(s.C)) {
        result.ResultText = kCOutOfRange;
        return result;
    }

    // Strict comparisons: a flat triple, one side the sum of the other two, is
    // still a triangle. Sides are at most 99 here, so the sums cannot overflow.
    if (s.A + s.B < s.C || s.A + s.C < s.B || s.B + s.C < s.A) {
        result.ResultText = kNotTriangle;
        return result;
    }

    result.IsTriangle = true;
    if (s.A == s.B && s.A == s.C) {
        result.ResultText = kEquilateral;
    } else if (s.A == s.B || s.A == s.C || s.B == s.C) {
        result.ResultText = kIsosceles;
    } else {
        result.ResultText = kScalene;
    }
    return result;
}
