#pragma once

// Helpers shared by the fuzz targets: a property check that stops the run, and
// models of the integer-text rule written another way than the program's own.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// A violated property must end the run so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(                                                                          \
                stderr, "property violated at %s:%d: %s\n", __FILE__, __LINE__, #condition);       \
            __builtin_trap();                                                                      \
        }                                                                                          \
    } while (false)

namespace fuzz {

// The integer-text rule by counting significant digits instead of bounding a
// running value: at most ten decimal digits whose value fits 2147483647, or at
// most eight hexadecimal ones.
inline std::optional<std::int32_t> ReferenceParse(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(first);

    bool hex = false;
    bool negative = false;
    if (text.front() == '$') {
        hex = true;
        text.remove_prefix(1);
    } else if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::string_view allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (text.empty() || text.find_first_not_of(allowed) != std::string_view::npos) {
        return std::nullopt;
    }

    const std::size_t nonZero = text.find_first_not_of('0');
    const std::string_view significant
        = nonZero == std::string_view::npos ? std::string_view {} : text.substr(nonZero);
    if (significant.size() > (hex ? 8U : 10U)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char ch : significant) {
        const auto digit = static_cast<std::uint64_t>(allowed.find(ch));
        value = value * (hex ? 16U : 10U) + (digit < 16 ? digit : digit - 6);
    }
    if (hex) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    if (value > 2147483647U) {
        return std::nullopt;
    }
    const auto magnitude = static_cast<std::int32_t>(value);
    return negative ? -magnitude : magnitude;
}

// "$" and the fewest upper-case hexadecimal digits of the 32 bits.
inline std::string HexText(std::int32_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto bits = static_cast<std::uint32_t>(value);
    std::string reversed;
    do {
        reversed += kDigits[bits % 16];
        bits /= 16;
    } while (bits != 0);
    return "$" + std::string(reversed.rbegin(), reversed.rend());
}

} // namespace fuzz
