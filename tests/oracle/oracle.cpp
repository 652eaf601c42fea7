// SPDX-License-Identifier: MIT
#include "tests/oracle/oracle.h"

#include <algorithm>

namespace oracle {

namespace {

    // The value of a digit of the base, or -1.
    int DigitValue(char32_t c, bool hex)
    {
        if (c >= U'0' && c <= U'9')
            return static_cast<int>(c - U'0');
        if (hex && c >= U'a' && c <= U'f')
            return static_cast<int>(c - U'a') + 10;
        if (hex && c >= U'A' && c <= U'F')
            return static_cast<int>(c - U'A') + 10;
        return -1;
    }

    // The rule by counting significant digits instead of bounding a running
    // value, for bytes and for UTF-16 code units alike: every character the rule
    // accepts is ASCII, so a code unit is read as its number.
    template <typename Char> std::optional<std::int32_t> ValueOf(std::basic_string_view<Char> text)
    {
        text = text.substr(0, text.find(Char { 0 }));
        std::size_t i = 0;
        while (i < text.size() && text[i] == Char { ' ' })
            ++i;
        if (i == text.size())
            return std::nullopt;

        bool hex = false;
        bool negative = false;
        if (text[i] == Char { '$' }) {
            hex = true;
            ++i;
        } else if (text[i] == Char { '+' } || text[i] == Char { '-' }) {
            negative = text[i] == Char { '-' };
            ++i;
        }
        if (i == text.size())
            return std::nullopt;

        // Every character a digit of the base; the leading zeros do not count.
        std::size_t significant = 0;
        std::uint64_t value = 0;
        for (; i < text.size(); ++i) {
            const int digit = DigitValue(static_cast<char32_t>(text[i]), hex);
            if (digit < 0)
                return std::nullopt;
            if (significant == 0 && digit == 0)
                continue;
            if (++significant <= 10)
                value = value * (hex ? 16U : 10U) + static_cast<std::uint64_t>(digit);
        }
        if (significant > (hex ? 8U : 10U))
            return std::nullopt;
        if (hex)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        if (value > 2147483647U)
            return std::nullopt;
        const auto magnitude = static_cast<std::int32_t>(value);
        return negative ? -magnitude : magnitude;
    }

    template <typename Char>
    TVerdict EvaluateTexts(std::basic_string_view<Char> textA, std::basic_string_view<Char> textB,
        std::basic_string_view<Char> textC)
    {
        const auto a = ValueOf(textA), b = ValueOf(textB), c = ValueOf(textC);
        TVerdict verdict;
        verdict.Text = VerdictOf(a, b, c);
        if (a && b && c) {
            verdict.A = *a;
            verdict.B = *b;
            verdict.C = *c;
        }
        verdict.Accepted = IsAccepted(verdict.Text);
        return verdict;
    }

} // namespace

bool IsVerdict(std::string_view text)
{
    return std::find(Verdicts.begin(), Verdicts.end(), text) != Verdicts.end();
}

bool IsAccepted(std::string_view verdict)
{
    return verdict == Verdicts[7] || verdict == Verdicts[8] || verdict == Verdicts[9];
}

std::optional<std::int32_t> SideValue(std::string_view text) { return ValueOf(text); }

std::optional<std::int32_t> SideValue(std::u16string_view text) { return ValueOf(text); }

std::string_view VerdictOf(
    std::optional<std::int64_t> a, std::optional<std::int64_t> b, std::optional<std::int64_t> c)
{
    const std::array<std::optional<std::int64_t>, 3> values = { a, b, c };
    std::array<std::int64_t, 3> sides {};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!values[i])
            return Verdicts[i];
        sides[i] = values[i].value_or(0); // there: just asked
    }
    for (std::size_t i = 0; i < 3; ++i)
        if (sides[i] < 1 || sides[i] > 99)
            return Verdicts[3 + i];

    // From the sorted sides: the two shorter ones must reach the longest.
    std::array<std::int64_t, 3> s = sides;
    std::sort(s.begin(), s.end());
    if (s[0] + s[1] < s[2])
        return Verdicts[6];
    if (s[0] == s[2])
        return Verdicts[7];
    if (s[0] == s[1] || s[1] == s[2])
        return Verdicts[8];
    return Verdicts[9];
}

TVerdict Evaluate(std::string_view textA, std::string_view textB, std::string_view textC)
{
    return EvaluateTexts(textA, textB, textC);
}

TVerdict Evaluate(std::u16string_view textA, std::u16string_view textB, std::u16string_view textC)
{
    return EvaluateTexts(textA, textB, textC);
}

// X = n / d with d = 2A, exactly; the radicand B^2 - X^2 is m / d^2 with
// m = B^2 d^2 - n^2. All of it fits easily in 64 bits for sides up to 99.
TApex ExactApex(std::int64_t a, std::int64_t b, std::int64_t c)
{
    TApex apex;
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
        apex.X = q;
    } else if (2 * r > d) {
        apex.X = q + 1;
    } else {
        apex.TieOfX = true;
        apex.X = (q % 2 == 0) ? q : q + 1;
        // The tie sits at q + 1/2; away from zero means q + 1 when it is positive.
        const std::int64_t away = (q >= 0) ? q + 1 : q;
        apex.AwayFromZeroDiffers = away != apex.X;
    }

    const std::int64_t m = b * b * d * d - n * n;
    apex.Flat = m == 0;
    apex.RadicandAtLeastThreeQuarters = 4 * m >= 3 * d * d;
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
    apex.Y = lo;
    apex.TieOfY = lo > 0 && (2 * lo - 1) * (2 * lo - 1) * d * d == 4 * m;
    return apex;
}

std::array<TCorner, 3> Corners(
    std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t width, std::int64_t height)
{
    const TApex apex = ExactApex(a, b, c);
    const std::int64_t mid = width / 2, base = height - 1;
    return { TCorner { mid, base }, TCorner { mid + a, base },
        TCorner { mid + apex.X, base - apex.Y } };
}

} // namespace oracle
