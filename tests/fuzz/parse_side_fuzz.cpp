// SPDX-License-Identifier: MIT
// ParseSide on any bytes: agrees with the oracle's reading of the rule, is stable, ignores
// what follows a NUL, and its values come back from their canonical texts.

#include "evaluation/side_evaluation.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/oracle/oracle.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> value = ParseSide(text);

    FUZZ_CHECK(ParseSide(text) == value);
    FUZZ_CHECK(oracle::SideValue(text) == value);

    // Whatever follows a NUL is not part of the text; here, the whole input again.
    const std::string_view beforeNul = text.substr(0, text.find('\0'));
    FUZZ_CHECK(ParseSide(beforeNul) == value);
    std::string extended(beforeNul);
    extended += '\0';
    extended += text;
    FUZZ_CHECK(ParseSide(extended) == value);

    // Leading spaces are skipped, so one more never matters.
    FUZZ_CHECK(ParseSide(" " + std::string(text)) == value);

    if (value) {
        const std::string decimal = std::to_string(*value);
        if (*value == std::numeric_limits<std::int32_t>::min()) {
            // Only "$80000000" reaches this value; the decimal form refuses it.
            FUZZ_CHECK(!ParseSide(decimal));
        } else {
            FUZZ_CHECK(ParseSide(decimal) == value);
        }
        const std::string hex = fuzz::HexText(*value);
        FUZZ_CHECK(ParseSide(hex) == value);
        FUZZ_CHECK(ParseSide("$0" + hex.substr(1)) == value);
    }
    return 0;
}
