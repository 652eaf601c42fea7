// SPDX-License-Identifier: MIT
#pragma once

// Helpers shared by the fuzz targets: a property check that stops the run, and
// the canonical "$" text of a value. The rule itself comes from the tests'
// oracle (tests/oracle).

#include <cstdint>
#include <cstdio>
#include <string>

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
