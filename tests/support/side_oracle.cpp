// SPDX-License-Identifier: MIT
#include "tests/support/side_oracle.h"

#include <string_view>

namespace oracle {

namespace {

    // The UTF-16 code units of the text, as the edit box holds them.
    std::u16string_view CodeUnits(const QString& text)
    {
        return { reinterpret_cast<const char16_t*>(text.utf16()),
            static_cast<std::size_t>(text.size()) };
    }

} // namespace

TVerdict Evaluate(const QString& textA, const QString& textB, const QString& textC)
{
    return Evaluate(CodeUnits(textA), CodeUnits(textB), CodeUnits(textC));
}

} // namespace oracle
