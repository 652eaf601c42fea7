// SPDX-License-Identifier: MIT
#pragma once

// The font a window actually got, as the font database matched it: a floor
// that asked for a font that is not installed shows the fallback it became.

#include <QFont>
#include <QFontInfo>
#include <cstdio>

namespace bench {

inline void PrintFont(const char* who, const QFont& font)
{
    const QFontInfo info(font);
    std::printf("# font of the %s: %s, %d px%s\n", who, qPrintable(info.family()), info.pixelSize(),
        info.bold() ? ", bold" : "");
    std::fflush(stdout);
}

} // namespace bench
