// SPDX-License-Identifier: MIT
#pragma once

// The storm's model of the window, kept from the gestures alone, and the
// checks that hold the real window to it after every action: the verdict and
// the stored sides against the side oracle, the label, the focus and its
// Enter handlers, the clipboard after a copy, the pixels of the client area
// against the corners the oracle gives, and the verdict label's after Compute.

#include "tests/storm/storm_session.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace storm {

// What the window should show, kept from the actions alone.
struct TModel {
    bool Shown = false;
    std::string Caption;
    int Focus = -1;
    std::int64_t A = 0, B = 0, C = 0;
};

// What the window was like before an action.
struct TBefore {
    std::array<QString, 3> Texts;
    // A copy of the client area's pixels, when it is small enough to copy each time.
    QImage Surface;
    QRect Label;
    QSize Client;
    QPoint Scrolled;
};

class TChecks {
public:
    explicit TChecks(TSession& session)
        : session_(session)
    {
    }

    TBefore Capture() const;
    // The control took the keyboard focus; the next check runs its Enter handler.
    void FocusIn(int control) { focusIns_.push_back(control); }
    // After an action that should have had the effect; `reshown` when it
    // showed the window again after it was hidden or minimised.
    void Check(TEffect effect, const TBefore& before, bool reshown);

    int Computes = 0, Accepted = 0, RepaintChecks = 0, Copies = 0, Clears = 0;
    std::map<std::string, int> VerdictCounts;

private:
    void CheckNothingElseRepainted(const TBefore& before, bool drew);
    QRect LabelResultRect() const;

    TSession& session_;
    TModel model_;
    std::vector<int> focusIns_;
};

} // namespace storm
