// SPDX-License-Identifier: MIT
#pragma once

// The storm's user: gestures on the real window by keyboard, mouse and
// desktop, each drawn from the seeded numbers and each saying in words what
// it did. A gesture returns what it should make the program do; the checks
// hold the window to that.

#include "tests/storm/storm_session.h"

#include <QMenu>
#include <QPoint>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

namespace storm {

class TGestures {
public:
    explicit TGestures(TSession& session)
        : session_(session)
        , random_(session.Random)
    {
    }

    TEffect TypeSideText();
    // Plans a user's whole errand, a triple typed box by box and computed,
    // and takes its first step; the rest waits in Plan.
    TEffect PlanTriple();
    TEffect TypeOneCharacter();
    TEffect PressKey();
    TEffect ClickControl();
    TEffect ClickBlank();
    TEffect MenuByMouse();
    TEffect MenuByKeys();
    TEffect ComputeOrClearByKeyboard();
    TEffect CopyByShortcut();
    TEffect Paste();
    TEffect Resize();
    TEffect Scroll();
    TEffect HideAndShow();
    TEffect MinimiseOrMaximise();
    TEffect Cover();

    // Gestures of a plan that is under way, such as typing a whole triple.
    std::deque<std::function<TEffect()>> Plan;
    // The gesture showed the window again after it was hidden or minimised.
    bool Reshown = false;
    int LargestWidth = 0, LargestHeight = 0;

private:
    TEffect ReplaceText(const QString& text);
    TEffect CopyOrClose(
        QMenu* menu, TCopyRoute route, int copyPercent, const char* copying, const char* closing);
    std::optional<QPoint> VisiblePoint(QWidget* widget);
    QString RandomSideText();
    QString RandomPasteText();
    void MenuClosed();
    TEffect BackToTheWindow();
    void PlantSentinel();

    TSession& session_;
    TRandom& random_;
};

} // namespace storm
