// SPDX-License-Identifier: MIT
#include "evaluation/side_evaluation.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Checks two functions: ParseSide, which turns a text into a 32-bit integer or nothing, and
// EvaluateSides, which turns three texts into a verdict, a flag and the converted values. Tables
// of hand-picked texts pin the accepted grammar, then SpreadOfValues feeds a large fixed set of
// integers through round trips, where each value is written as text and must come back unchanged.
// A second set of tables pins the order in which verdicts win: conversion failures first, then
// range failures, then the triangle inequality, then the kind of triangle. The last two tests
// cover the values returned beside a failure and the lifetime of the verdict text.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Prints a text with its control and high bytes escaped, so that a failing case
// names its input readably.
std::string Escaped(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char ch : text) {
        // Plain char may be signed, so a byte such as 0xA0 could be negative; it would then pass
        // for a control character and index kHex below zero. The cast gives 160 instead.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 32 || byte > 126) {
            out += "\\x";
            // High four bits first, then the low four: byte 160 gives 160 >> 4 = 10, 'A', and 160
            // & 15 = 0, '0', so it prints as \xA0.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// One text and its outcome, where std::nullopt means that ParseSide must refuse the text. That
// keeps a refusal distinct from a text that converts to 0.
struct ParseCase {
    std::string_view text;
    std::optional<std::int32_t> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as ParseCase.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << Escaped(c.text); }

class ParseSideTable : public testing::TestWithParam<ParseCase> { };

TEST_P(ParseSideTable, GivesTheValueOrFails)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseSide(c.text), c.expected) << Escaped(c.text);
}

// Redundant leading zeros do not count towards overflow, so a text of 22 digits can still give 99.
// "/" and ":" are the characters directly before '0' and after '9' in ASCII, which catches a digit
// test that is off by one at either end.
INSTANTIATE_TEST_SUITE_P(DecimalForms, ParseSideTable,
    testing::Values(ParseCase { "7", 7 }, ParseCase { "0", 0 }, ParseCase { "-0", 0 },
        ParseCase { "+0", 0 }, ParseCase { "-5", -5 }, ParseCase { "+7", 7 },
        ParseCase { "007", 7 }, ParseCase { "0000000000000000000099", 99 },
        ParseCase { "-0000000000000000000099", -99 }, ParseCase { "99", 99 },
        ParseCase { "100", 100 }, ParseCase { "1.0", std::nullopt },
        ParseCase { "1e2", std::nullopt }, ParseCase { "1,000", std::nullopt },
        ParseCase { "12a", std::nullopt }, ParseCase { "a12", std::nullopt },
        ParseCase { "0x1F", std::nullopt }, ParseCase { "1 2", std::nullopt },
        ParseCase { "/", std::nullopt }, ParseCase { ":", std::nullopt }));

// The space is the one blank accepted, and just in front of the number: tabs, line ends, trailing
// spaces and a space after the sign all fail. The literal "\xA0" "7" is split because a
// hexadecimal escape takes as many hex digits as follow it, so "\xA07" would be read as one
// oversized character.
INSTANTIATE_TEST_SUITE_P(Blanks, ParseSideTable,
    testing::Values(ParseCase { "", std::nullopt }, ParseCase { " 7", 7 }, ParseCase { "   7", 7 },
        ParseCase { "   -7", -7 }, ParseCase { "  +7", 7 }, ParseCase { "  $1F", 31 },
        ParseCase { " ", std::nullopt }, ParseCase { "   ", std::nullopt },
        ParseCase { "7 ", std::nullopt }, ParseCase { "\t7", std::nullopt },
        ParseCase { "\n7", std::nullopt }, ParseCase { "\r7", std::nullopt },
        ParseCase { "\v7", std::nullopt }, ParseCase { "\f7", std::nullopt },
        ParseCase { "7\t", std::nullopt }, ParseCase { "7\n", std::nullopt },
        ParseCase { "- 7", std::nullopt }, ParseCase { "+ 7", std::nullopt },
        ParseCase { "\xA0"
                    "7",
            std::nullopt }));

// At most one sign, directly before the digits, and no sign together with the $ prefix in either
// order. A sign or prefix needs at least one digit after it.
INSTANTIATE_TEST_SUITE_P(Signs, ParseSideTable,
    testing::Values(ParseCase { "+", std::nullopt }, ParseCase { "-", std::nullopt },
        ParseCase { "+-7", std::nullopt }, ParseCase { "-+7", std::nullopt },
        ParseCase { "--7", std::nullopt }, ParseCase { "++7", std::nullopt },
        ParseCase { "7-", std::nullopt }, ParseCase { "-$5", std::nullopt },
        ParseCase { "+$5", std::nullopt }, ParseCase { "$-5", std::nullopt },
        ParseCase { "$+5", std::nullopt }, ParseCase { "$$5", std::nullopt }));

// Hexadecimal texts give the bit pattern of the result, not a magnitude: $7FFFFFFF is the largest
// value, $80000000 the smallest and $FFFFFFFF is -1. Leading zeros are free, but a ninth
// significant digit fails. '@' and '`' stand directly before 'A' and 'a', and 'G' and 'g' directly
// after 'F' and 'f', so both ends of each letter range are probed.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, ParseSideTable,
    testing::Values(ParseCase { "$1F", 31 }, ParseCase { "$1f", 31 }, ParseCase { "$aBcD", 0xABCD },
        ParseCase { "$63", 99 }, ParseCase { "$64", 100 }, ParseCase { "$0", 0 },
        ParseCase { "$7", 7 }, ParseCase { "$7FFFFFFF", kMax }, ParseCase { "$80000000", kMin },
        ParseCase { "$FFFFFFFF", -1 }, ParseCase { "$ffffffff", -1 },
        ParseCase { "$0FFFFFFFF", -1 }, ParseCase { "$0000000000000000000080000001", kMin + 1 },
        ParseCase { "$100000000", std::nullopt }, ParseCase { "$123456789", std::nullopt },
        ParseCase { "$FFFFFFFF0", std::nullopt }, ParseCase { "$", std::nullopt },
        ParseCase { "$ 5", std::nullopt }, ParseCase { "$5 ", std::nullopt },
        ParseCase { "$G", std::nullopt }, ParseCase { "$g", std::nullopt },
        ParseCase { "$@", std::nullopt }, ParseCase { "$`", std::nullopt },
        ParseCase { "$1G", std::nullopt }, ParseCase { "$0x1F", std::nullopt },
        ParseCase { "1$", std::nullopt }));

// The decimal bounds: the running value is checked before each multiplication
// (so 2147483650 fails early) and the magnitude at the end (so 2147483648 and
// 2147483649 fail late); a wrapping accumulator would accept 4294967297 as 1.
INSTANTIATE_TEST_SUITE_P(DecimalLimits, ParseSideTable,
    testing::Values(ParseCase { "2147483647", kMax }, ParseCase { "-2147483647", kMin + 1 },
        ParseCase { "+2147483647", kMax }, ParseCase { "000000000002147483647", kMax },
        ParseCase { "214748364", 214748364 }, ParseCase { "2147483640", 2147483640 },
        ParseCase { "2147483648", std::nullopt }, ParseCase { "-2147483648", std::nullopt },
        ParseCase { "2147483649", std::nullopt }, ParseCase { "2147483650", std::nullopt },
        ParseCase { "2147483657", std::nullopt }, ParseCase { "4294967295", std::nullopt },
        ParseCase { "4294967296", std::nullopt }, ParseCase { "4294967297", std::nullopt },
        ParseCase { "21474836470", std::nullopt },
        ParseCase { "99999999999999999999", std::nullopt },
        ParseCase { "-99999999999", std::nullopt }));

// Bytes above 127: Latin-1 superscripts and no-break space, UTF-8 full-width and
// Arabic-Indic digits.
INSTANTIATE_TEST_SUITE_P(HighBytes, ParseSideTable,
    testing::Values(ParseCase { "\xB9", std::nullopt }, ParseCase { "\xB2", std::nullopt },
        ParseCase { "7\xA0", std::nullopt }, ParseCase { "\xEF\xBC\x97", std::nullopt },
        ParseCase { "\xD9\xA7", std::nullopt }, ParseCase { "\x80", std::nullopt },
        ParseCase { "\xFF", std::nullopt }, ParseCase { "$\xC1", std::nullopt },
        ParseCase { "-\xB5", std::nullopt }));

// Conversion stops at the first NUL, and what stands before it must be a complete number by
// itself, so "-" or "$" followed by a NUL fails. The sv suffix keeps the full length, where
// building a view from a plain character pointer would stop at the NUL and hide the rest. Literals
// are split before a digit because "\07" would be read as a single octal escape.
INSTANTIATE_TEST_SUITE_P(NulEndsTheText, ParseSideTable,
    testing::Values(ParseCase { "7\0x"sv, 7 }, ParseCase { "\0"sv, std::nullopt },
        ParseCase { "\0"
                    "7"sv,
            std::nullopt },
        ParseCase { " 7\0 junk"sv, 7 }, ParseCase { "$1F\0G"sv, 31 },
        ParseCase { "-\0"
                    "7"sv,
            std::nullopt },
        ParseCase { "$\0"
                    "7"sv,
            std::nullopt },
        ParseCase { "  \0"
                    "7"sv,
            std::nullopt },
        ParseCase { "2147483647\0"
                    "0"sv,
            kMax }));

// Hexadecimal with the fewest digits, in upper or lower case.
std::string HexDigits(std::uint32_t bits, bool lower)
{
    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string reversed;
    // The loop runs once even for 0, which therefore gives "0" and not an empty text.
    do {
        reversed += digits[bits % 16];
        bits /= 16;
    } while (bits != 0);
    // Remainders arrive lowest digit first: 31 gives 'F' and then '1', turned round here into
    // "1F".
    return std::string(reversed.rbegin(), reversed.rend());
}

// Builds the shared input of the round-trip tests: values at the limits, around powers of two and
// ten, and a long pseudo-random run. Some values occur more than once, which does no harm because
// each one is checked by itself.
std::vector<std::int32_t> SpreadOfValues()
{
    std::vector<std::int32_t> values = { 0, 1, -1, 99, 100, -99, kMax, kMin, kMin + 1, kMax - 1,
        214748364, 214748365, -214748364, 0x0FFFFFFF, 0x10000000, 0x0CCCCCCC };
    // Stops at shift 30, where the power is 1073741824 and its neighbours still fit. A 31st shift
    // would leave the positive range, and that bit pattern is already in the list as kMin.
    for (int shift = 0; shift < 31; ++shift) {
        const std::int32_t power = std::int32_t { 1 } << shift;
        values.insert(values.end(), { power, power - 1, power + 1, -power });
    }
    // Counts in 64 bits because the step after 1000000000 is 10000000000, which has to be
    // representable for the comparison with kMax to end the loop. In 32 bits that multiplication
    // would overflow.
    for (std::int64_t power = 10; power <= kMax; power *= 10) {
        const auto p = static_cast<std::int32_t>(power);
        values.insert(values.end(), { p, p - 1, p + 1, -p, 1 - p });
    }
    // A fixed linear congruential sequence: reproducible, and spread over all 32 bits.
    std::uint32_t state = 12345U;
    for (int i = 0; i < 2000; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which the sequence depends on; a
        // signed state would overflow.
        state = state * 1664525U + 1013904223U;
        // States above kMax become negative numbers with the same bits, so the run covers both
        // signs.
        values.push_back(static_cast<std::int32_t>(state));
    }
    return values;
}

TEST(ParseSideRoundTrip, DecimalTextsGiveTheirValues)
{
    for (const std::int32_t value : SpreadOfValues()) {
        const std::string text = std::to_string(value);
        if (value == kMin) {
            // The one value a 32-bit integer holds but the decimal form refuses.
            EXPECT_EQ(ParseSide(text), std::nullopt);
            // Skips the checks below, which expect the value back; as decimal text this one has
            // the magnitude 2147483648, one above the largest accepted.
            continue;
        }
        EXPECT_EQ(ParseSide(text), value) << text;
        EXPECT_EQ(ParseSide("   " + text), value) << text;
        // The zeros have to go between sign and digits, so a negative text first loses its own
        // minus: -99 becomes "-00099", while 99 becomes "+00099".
        EXPECT_EQ(ParseSide(value < 0 ? "-000" + text.substr(1) : "+000" + text), value) << text;
    }
}

// GCC 12 at -O2 and above warns, falsely, that "literal" + std::string&& may make
// memcpy copy overlapping bytes inside std::string's insert (GCC bug 105329): it
// cannot see that the string's length bounds the copy. These two tests build their
// texts that way, so the warning is off for them alone; clang has no such warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

// Unlike the decimal test this one skips no value: kMin is written as $80000000, which the
// hexadecimal form accepts.
TEST(ParseSideRoundTrip, HexadecimalTextsGiveTheirBits)
{
    for (const std::int32_t value : SpreadOfValues()) {
        const auto bits = static_cast<std::uint32_t>(value);
        const std::string upper = "$" + HexDigits(bits, false);
        EXPECT_EQ(ParseSide(upper), value) << upper;
        EXPECT_EQ(ParseSide("$" + HexDigits(bits, true)), value) << upper;
        // Five extra zeros make up to 13 digits, of which at most eight are significant; kMin
        // becomes "$0000080000000". A parser that limited the plain digit count would fail here.
        EXPECT_EQ(ParseSide("  $00000" + HexDigits(bits, false)), value) << upper;
    }
}

TEST(ParseSideRoundTrip, TextsJustPastTheLimitsFail)
{
    // One more than the largest magnitude, and every digit appended to it.
    for (std::int64_t magnitude = 2147483648; magnitude <= 2147483657; ++magnitude) {
        // The magnitude is held in 64 bits since none of these numbers fits in 32. The minus sign
        // gains nothing: -2147483648 is refused like its positive twin.
        EXPECT_EQ(ParseSide(std::to_string(magnitude)), std::nullopt) << magnitude;
        EXPECT_EQ(ParseSide("-" + std::to_string(magnitude)), std::nullopt) << magnitude;
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        // The std::string is needed: adding a char to a bare literal would move a pointer instead
        // of appending a digit.
        EXPECT_EQ(ParseSide(std::string("2147483647") + digit), std::nullopt) << digit;
        EXPECT_EQ(ParseSide(std::string("-2147483647") + digit), std::nullopt) << digit;
        // The last digit of the largest magnitude decides: ...647 passes, ...648 fails.
        const std::int64_t value = std::int64_t { 2147483640 } + (digit - '0');
        // The value is worked out in 64 bits, so '8' and '9' give 2147483648 and 2147483649
        // without overflow and select std::nullopt, while '7' gives exactly kMax.
        const std::optional<std::int32_t> expected = value <= kMax
            ? std::optional<std::int32_t>(static_cast<std::int32_t>(value))
            : std::nullopt;
        EXPECT_EQ(ParseSide(std::string("214748364") + digit), expected) << digit;
    }
    // A ninth significant hexadecimal digit fails, whatever the digits are.
    for (const std::int32_t value : SpreadOfValues()) {
        const std::string hex = HexDigits(static_cast<std::uint32_t>(value), false);
        // Zeros fill the gap so that exactly eight digits follow the leading 1: 99 is "63" and
        // becomes "$100000063". HexDigits returns at most eight digits, so the subtraction cannot
        // go below zero.
        EXPECT_EQ(ParseSide("$1" + std::string(8 - hex.size(), '0') + hex), std::nullopt) << hex;
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

struct EvaluateCase {
    std::string_view a, b, c;
    std::string_view verdict;
    // True for flat triangles as well, as the Classifications table shows.
    bool isTriangle;
    // The converted values, checked when every text converted.
    std::optional<TTriangleSides> sides;
};

void PrintTo(const EvaluateCase& c, std::ostream* os)
{
    *os << Escaped(c.a) << ", " << Escaped(c.b) << ", " << Escaped(c.c);
}

class EvaluateSidesTable : public testing::TestWithParam<EvaluateCase> { };

TEST_P(EvaluateSidesTable, GivesTheFirstVerdictInOrder)
{
    const EvaluateCase& c = GetParam();
    const TEvaluation result = EvaluateSides(c.a, c.b, c.c);
    EXPECT_EQ(result.ResultText, c.verdict);
    EXPECT_EQ(result.IsTriangle, c.isTriangle);
    // Cases with a conversion failure leave sides empty, so this check is passed over for them; a
    // test further down pins what Sides holds then.
    if (c.sides) {
        EXPECT_EQ(result.Sides, *c.sides);
    }
}

constexpr std::string_view kScalene = "Scalene";
constexpr std::string_view kIsosceles = "Isosceles";
// An equilateral triangle is reported under both names in one text, so a comparison with
// kIsosceles alone does not match it.
constexpr std::string_view kEquilateral = "Equilateral and Isosceles";
constexpr std::string_view kNotTriangle = "Does not make a triangle";

// Equality in the triangle inequality is enough: 1, 2, 3 and 50, 49, 99 are flat and still count
// as triangles. The table also takes both accepted ends of the range, 1 and 99, puts the odd side
// of an isosceles triangle in each position, and mixes text forms, so that "+7", "$7" and "007"
// compare as equal sides.
INSTANTIATE_TEST_SUITE_P(Classifications, EvaluateSidesTable,
    testing::Values(EvaluateCase { "3", "4", "5", kScalene, true, TTriangleSides { 3, 4, 5 } },
        EvaluateCase { "5", "5", "5", kEquilateral, true, TTriangleSides { 5, 5, 5 } },
        EvaluateCase { "1", "1", "1", kEquilateral, true, TTriangleSides { 1, 1, 1 } },
        EvaluateCase { "99", "99", "99", kEquilateral, true, TTriangleSides { 99, 99, 99 } },
        EvaluateCase { "5", "5", "8", kIsosceles, true, TTriangleSides { 5, 5, 8 } },
        EvaluateCase { "5", "8", "5", kIsosceles, true, TTriangleSides { 5, 8, 5 } },
        EvaluateCase { "8", "5", "5", kIsosceles, true, TTriangleSides { 8, 5, 5 } },
        EvaluateCase { "+7", "$7", "007", kEquilateral, true, TTriangleSides { 7, 7, 7 } },
        EvaluateCase { "$63", " 99", "0099", kEquilateral, true, TTriangleSides { 99, 99, 99 } },
        EvaluateCase { "1", "2", "3", kScalene, true, TTriangleSides { 1, 2, 3 } },
        EvaluateCase { "2", "2", "4", kIsosceles, true, TTriangleSides { 2, 2, 4 } },
        EvaluateCase { "1", "1", "2", kIsosceles, true, TTriangleSides { 1, 1, 2 } },
        EvaluateCase { "3", "1", "2", kScalene, true, TTriangleSides { 3, 1, 2 } },
        EvaluateCase { "50", "49", "99", kScalene, true, TTriangleSides { 50, 49, 99 } },
        EvaluateCase { "1", "99", "99", kIsosceles, true, TTriangleSides { 1, 99, 99 } }));

// The first case misses by one, since 50 + 48 = 98 is less than 99. The cases with 10 move the
// longest side through all three positions, so a check of just one sum would be caught.
INSTANTIATE_TEST_SUITE_P(TriangleInequality, EvaluateSidesTable,
    testing::Values(
        EvaluateCase { "50", "48", "99", kNotTriangle, false, TTriangleSides { 50, 48, 99 } },
        EvaluateCase { "1", "1", "3", kNotTriangle, false, TTriangleSides { 1, 1, 3 } },
        EvaluateCase { "10", "3", "4", kNotTriangle, false, TTriangleSides { 10, 3, 4 } },
        EvaluateCase { "3", "10", "4", kNotTriangle, false, TTriangleSides { 3, 10, 4 } },
        EvaluateCase { "3", "4", "10", kNotTriangle, false, TTriangleSides { 3, 4, 10 } },
        EvaluateCase { "1", "99", "97", kNotTriangle, false, TTriangleSides { 1, 99, 97 } },
        EvaluateCase { "99", "1", "1", kNotTriangle, false, TTriangleSides { 99, 1, 1 } }));

// Range failures: the converted values are still handed back.
INSTANTIATE_TEST_SUITE_P(Range, EvaluateSidesTable,
    testing::Values(
        EvaluateCase { "100", "0", "5", "A out of Range", false, TTriangleSides { 100, 0, 5 } },
        EvaluateCase { "5", "5", "100", "C out of Range", false, TTriangleSides { 5, 5, 100 } },
        EvaluateCase { "0", "0", "0", "A out of Range", false, TTriangleSides { 0, 0, 0 } },
        EvaluateCase { "5", "0", "100", "B out of Range", false, TTriangleSides { 5, 0, 100 } },
        EvaluateCase { "5", "-1", "5", "B out of Range", false, TTriangleSides { 5, -1, 5 } },
        EvaluateCase { "-5", "3", "3", "A out of Range", false, TTriangleSides { -5, 3, 3 } },
        EvaluateCase { "-0", "3", "3", "A out of Range", false, TTriangleSides { 0, 3, 3 } },
        EvaluateCase { "+0", "3", "3", "A out of Range", false, TTriangleSides { 0, 3, 3 } },
        EvaluateCase { "$64", "3", "3", "A out of Range", false, TTriangleSides { 100, 3, 3 } },
        EvaluateCase {
            "2147483647", "3", "3", "A out of Range", false, TTriangleSides { kMax, 3, 3 } },
        EvaluateCase {
            "-2147483647", "3", "3", "A out of Range", false, TTriangleSides { kMin + 1, 3, 3 } },
        EvaluateCase {
            "$FFFFFFFF", "3", "3", "A out of Range", false, TTriangleSides { -1, 3, 3 } },
        EvaluateCase {
            "$80000000", "3", "3", "A out of Range", false, TTriangleSides { kMin, 3, 3 } },
        EvaluateCase {
            "3", "3", "$80000000", "C out of Range", false, TTriangleSides { 3, 3, kMin } },
        // A range failure wins over a broken triangle inequality.
        EvaluateCase { "1", "1", "100", "C out of Range", false, TTriangleSides { 1, 1, 100 } }));

// All three texts are converted before any range is judged: "100", "100", "x" reports C, although
// A and B are out of range. Among several conversion failures the first in the order A, B, C is
// named. Decimal 2147483648 fails here as a text, whereas $80000000 converts and is a range
// failure instead.
INSTANTIATE_TEST_SUITE_P(Conversion, EvaluateSidesTable,
    testing::Values(EvaluateCase { "", "", "", "A not an integer", false, std::nullopt },
        EvaluateCase { "5", "abc", "", "B not an integer", false, std::nullopt },
        EvaluateCase { "0", "abc", "5", "B not an integer", false, std::nullopt },
        EvaluateCase { "5", "0", "x", "C not an integer", false, std::nullopt },
        EvaluateCase { "100", "100", "x", "C not an integer", false, std::nullopt },
        EvaluateCase { "x", "x", "x", "A not an integer", false, std::nullopt },
        EvaluateCase { "5", "x", "x", "B not an integer", false, std::nullopt },
        EvaluateCase { "3", "4", "5 ", "C not an integer", false, std::nullopt },
        EvaluateCase { "2147483648", "3", "3", "A not an integer", false, std::nullopt },
        EvaluateCase { "-2147483648", "3", "3", "A not an integer", false, std::nullopt },
        EvaluateCase { "$100000000", "3", "3", "A not an integer", false, std::nullopt },
        EvaluateCase { "3", "-2147483648", "3", "B not an integer", false, std::nullopt },
        EvaluateCase { "3", "3", "2147483648", "C not an integer", false, std::nullopt }));

TEST(EvaluateSides, KeepsTheValuesOfTheTextsThatConvertedAndZeroForTheOthers)
{
    EXPECT_EQ(EvaluateSides("5", "7", "x").Sides, (TTriangleSides { 5, 7, 0 }));
    // The middle text is one past the decimal limit and leaves 0, without stopping C from being
    // converted. A 0 in Sides can thus mean a refused text or a real zero; the verdict tells them
    // apart.
    EXPECT_EQ(EvaluateSides("$FFFFFFFF", "2147483648", "-3").Sides, (TTriangleSides { -1, 0, -3 }));
}

// The verdict is a view, so it must not point into the texts passed in.
TEST(EvaluateSides, VerdictOutlivesItsInputs)
{
    TEvaluation kept;
    {
        std::string a = "3", b = "4", c = "5";
        kept = EvaluateSides(a, b, c);
        // Changing all three strings, and then letting them go out of scope, would expose a result
        // that still referred to their characters.
        a.assign(100, 'x');
        b.clear();
        c.clear();
    }
    EXPECT_EQ(kept.ResultText, "Scalene");
    // Every call views the same static text.
    EXPECT_EQ(EvaluateSides("6", "4", "5").ResultText.data(), kept.ResultText.data());
}

} // namespace
