#pragma once

// A second, independent reading of side texts and of where the triangle lands,
// for the window tests to hold the program against. It works on the text as
// the edit box holds it (UTF-16) with 64-bit arithmetic, and places the
// triangle with exact integer arithmetic, so it shares no step with the
// program's own conversion and geometry.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace oracle {

inline constexpr std::array<const char*, 10> Verdicts = {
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

inline bool IsVerdict(const std::string& text)
{
    for (const char* verdict : Verdicts)
        if (text == verdict)
            return true;
    return false;
}

// The value of an integer text, or nothing. A NUL ends the text; only code 32
// counts as a leading blank; "$" starts at most eight significant hex digits,
// read as two's complement; decimal magnitudes stop at 2^31 - 1 for both signs.
inline std::optional<std::int64_t> SideValue(const QString& whole)
{
    const qsizetype nul = whole.indexOf(QChar(u'\0'));
    const QString text = nul < 0 ? whole : whole.left(nul);
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i == text.size())
        return std::nullopt;

    bool negative = false;
    int base = 10;
    if (text[i] == u'-' || text[i] == u'+') {
        negative = text[i] == u'-';
        ++i;
    } else if (text[i] == u'$') {
        base = 16;
        ++i;
    }
    if (i == text.size())
        return std::nullopt;

    // Anything past 2^33 is refused either way; stop growing there.
    constexpr std::int64_t cap = std::int64_t { 1 } << 33;
    std::int64_t magnitude = 0;
    int significant = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        if (magnitude > 0 || digit > 0)
            ++significant;
        if (magnitude < cap)
            magnitude = magnitude * base + digit;
    }
    if (base == 16) {
        if (significant > 8)
            return std::nullopt;
        return magnitude >= (std::int64_t { 1 } << 31) ? magnitude - (std::int64_t { 1 } << 32)
                                                       : magnitude;
    }
    if (magnitude > 2147483647)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

struct TVerdict {
    std::string Text;
    bool Accepted = false;
    std::int64_t A = 0, B = 0, C = 0;
};

inline TVerdict Evaluate(const QString& textA, const QString& textB, const QString& textC)
{
    const auto a = SideValue(textA), b = SideValue(textB), c = SideValue(textC);
    if (!a)
        return { "A not an integer" };
    if (!b)
        return { "B not an integer" };
    if (!c)
        return { "C not an integer" };
    TVerdict v { "", false, *a, *b, *c };
    const auto outside = [](std::int64_t side) { return side < 1 || side > 99; };
    if (outside(v.A))
        v.Text = "A out of Range";
    else if (outside(v.B))
        v.Text = "B out of Range";
    else if (outside(v.C))
        v.Text = "C out of Range";
    else if (v.A + v.B < v.C || v.A + v.C < v.B || v.B + v.C < v.A)
        v.Text = "Does not make a triangle";
    else {
        v.Accepted = true;
        if (v.A == v.B && v.B == v.C)
            v.Text = "Equilateral and Isosceles";
        else if (v.A == v.B || v.A == v.C || v.B == v.C)
            v.Text = "Isosceles";
        else
            v.Text = "Scalene";
    }
    return v;
}

struct TCorner {
    std::int64_t X = 0, Y = 0;
};

// Left corner, right corner, apex of accepted sides in a client area of
// width x height. The apex column is (B^2 - C^2 + A^2) / 2A rounded to even on
// ties; its height is sqrt(B^2 - X^2) to the nearest integer, decided by
// comparing squares of integers.
inline std::array<TCorner, 3> Corners(
    std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t width, std::int64_t height)
{
    const std::int64_t n = b * b - c * c + a * a;
    const std::int64_t d = 2 * a;
    std::int64_t q = n / d, r = n % d;
    if (r < 0) {
        --q;
        r += d;
    }
    if (2 * r > d || (2 * r == d && q % 2 != 0))
        ++q;
    const std::int64_t apexX = q;

    // Height h = sqrt(m) / d with m = b^2 d^2 - n^2; take the k with
    // (2k - 1)^2 d^2 <= 4m < (2k + 1)^2 d^2.
    const std::int64_t m = b * b * d * d - n * n;
    std::int64_t k = 0;
    while ((2 * k + 1) * (2 * k + 1) * d * d <= 4 * m)
        ++k;
    const std::int64_t apexY = k;

    const std::int64_t mid = width / 2, base = height - 1;
    return { TCorner { mid, base }, TCorner { mid + a, base },
        TCorner { mid + apexX, base - apexY } };
}

} // namespace oracle
