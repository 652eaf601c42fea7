// SPDX-License-Identifier: MIT
#pragma once

// The tests' oracle (tests/oracle) on the texts as the edit boxes hold them.

#include "tests/oracle/oracle.h"

#include <QString>

namespace oracle {

TVerdict Evaluate(const QString& textA, const QString& textB, const QString& textC);

} // namespace oracle
