#include "side_evaluation.h"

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

} // namespace

std::optional<std::int32_t> ParseSide(std::string_view text)
{
    // Text ends at its first NUL, as it would in a C string.
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\0') {
        ++length;
    }

    std::size_t pos = 0;
    while (pos < length && text[pos] == ' ') {
        ++pos;
    }
    if (pos == length) {
        return std::nullopt;
    }

    if (text[pos] == '$') {
        ++pos;
        if (pos == length) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (; pos < length; ++pos) {
            const int digit = HexDigitValue(static_cast<unsigned char>(text[pos]));
            if (digit < 0 || value > kHexLimitBeforeShift) {
                return std::nullopt;
            }
            value = value * 16U + static_cast<std::uint32_t>(digit);
        }
        // All 32 bits count, so $80000000 and above are negative (two's complement).
        return static_cast<std::int32_t>(value);
    }

    bool negative = false;
    if (text[pos] == '-' || text[pos] == '+') {
        negative = text[pos] == '-';
        ++pos;
        if (pos == length) {
            return std::nullopt;
        }
    }

    std::uint32_t magnitude = 0;
    for (; pos < length; ++pos) {
        const auto ch = static_cast<unsigned char>(text[pos]);
        if (ch < '0' || ch > '9' || magnitude > kDecimalLimitBeforeShift) {
            return std::nullopt;
        }
        magnitude = magnitude * 10U + static_cast<std::uint32_t>(ch - '0');
    }
    // The same bound for both signs: -2147483648 is refused in decimal form.
    if (magnitude > kDecimalMagnitudeLimit) {
        return std::nullopt;
    }
    const auto value = static_cast<std::int32_t>(magnitude);
    return negative ? -value : value;
}

TEvaluation EvaluateSides(std::string_view textA, std::string_view textB, std::string_view textC)
{
    // All three conversions run before any test, so a bad text of C wins over
    // a range problem of A.
    const std::optional<std::int32_t> a = ParseSide(textA);
    const std::optional<std::int32_t> b = ParseSide(textB);
    const std::optional<std::int32_t> c = ParseSide(textC);

    TEvaluation result;
    result.Sides = TTriangleSides { a.value_or(0), b.value_or(0), c.value_or(0) };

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
