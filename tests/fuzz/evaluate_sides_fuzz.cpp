// SPDX-License-Identifier: MIT
// EvaluateSides on three texts cut from one input at its first two newlines
// (missing texts are empty; the third may hold further newlines).

#include "evaluation/side_evaluation.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/oracle/oracle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Cuts the fuzzer's bytes into three texts, runs EvaluateSides on them and traps on the first
// broken property. The result's text is turned into its position in oracle::Verdicts, and later
// checks compare that position with the triangle flag and the sides. The outcome is also compared
// with the oracle's verdict on the separately parsed sides, and with the outcomes of respelled and
// extended texts.
std::size_t VerdictIndex(std::string_view verdict)
{
    for (std::size_t i = 0; i < oracle::Verdicts.size(); ++i) {
        if (oracle::Verdicts[i] == verdict) {
            return i;
        }
    }
    return oracle::Verdicts.size();
}

// Consumes the cut text and its newline from rest, so the order of calls decides which side gets
// which text. For "3\n4\n5\n6" the cuts are "3", "4" and, with last set, "5\n6". Once no newline
// is found, rest becomes empty and later cuts are empty too.
std::string_view CutText(std::string_view& rest, bool last)
{
    const std::size_t newline = last ? std::string_view::npos : rest.find('\n');
    const std::string_view cut = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view {} : rest.substr(newline + 1);
    return cut;
}

bool InRange(std::int64_t side) { return side >= 1 && side <= 99; }

bool SameResult(const TEvaluation& lhs, const TEvaluation& rhs)
{
    return lhs.ResultText == rhs.ResultText && lhs.Sides == rhs.Sides
        && lhs.IsTriangle == rhs.IsTriangle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view textA = CutText(rest, false);
    const std::string_view textB = CutText(rest, false);
    const std::string_view textC = CutText(rest, true);

    const TEvaluation result = EvaluateSides(textA, textB, textC);
    const std::size_t index = VerdictIndex(result.ResultText);
    // Must come before the comparisons with 7 and 9, since an unlisted text yields the array's
    // size, which is not a verdict's position.
    FUZZ_CHECK(index < oracle::Verdicts.size());
    FUZZ_CHECK(result.IsTriangle == (index >= 7));
    FUZZ_CHECK(SameResult(EvaluateSides(textA, textB, textC), result));

    const std::array<std::optional<std::int32_t>, 3> parsed
        = { ParseSide(textA), ParseSide(textB), ParseSide(textC) };
    FUZZ_CHECK(result.ResultText == oracle::VerdictOf(parsed[0], parsed[1], parsed[2]));
    const std::array<std::int32_t, 3> sides = { result.Sides.A, result.Sides.B, result.Sides.C };
    for (std::size_t i = 0; i < 3; ++i) {
        // A side that did not parse is left unchecked here.
        FUZZ_CHECK(!parsed[i] || *parsed[i] == sides[i]);
    }

    if (result.IsTriangle) {
        const std::int64_t a = result.Sides.A, b = result.Sides.B, c = result.Sides.C;
        FUZZ_CHECK(InRange(a) && InRange(b) && InRange(c));
        // Equality is allowed, so a flat triple such as 1, 2, 3 still counts as a triangle.
        FUZZ_CHECK(a + b >= c && a + c >= b && b + c >= a);
        // Sides 3, 3, 5 are neither all equal nor all different, so their index may be neither 7
        // nor 9.
        FUZZ_CHECK((index == 7) == (a == b && a == c));
        FUZZ_CHECK((index == 9) == (a != b && a != c && b != c));
    }

    // The same values typed in their canonical decimal or "$" forms, or with
    // bytes after a NUL, give the same outcome.
    if (parsed[0] && parsed[1] && parsed[2]) {
        // ParseSide refuses the lowest 32-bit value in decimal, so that one is spelled
        // "$80000000".
        const auto decimal = [](std::int32_t v) {
            return v == std::numeric_limits<std::int32_t>::min() ? fuzz::HexText(v)
                                                                 : std::to_string(v);
        };
        FUZZ_CHECK(SameResult(
            EvaluateSides(decimal(sides[0]), decimal(sides[1]), decimal(sides[2])), result));
        FUZZ_CHECK(SameResult(EvaluateSides(fuzz::HexText(sides[0]), fuzz::HexText(sides[1]),
                                  fuzz::HexText(sides[2])),
            result));
    }
    // The explicit length 5 keeps the bytes from the NUL onwards; without it the literal would end
    // at once and add nothing.
    const auto withTail
        = [](std::string_view text) { return std::string(text) + std::string("\0 x$9", 5); };
    const TEvaluation tailed = EvaluateSides(withTail(textA), withTail(textB), withTail(textC));
    FUZZ_CHECK(SameResult(tailed, result));
    return 0;
}
