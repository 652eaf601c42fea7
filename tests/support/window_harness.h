// SPDX-License-Identifier: MIT
#pragma once

// What the storm and the fault tests share beyond the window's start-up: the
// edit box's own widget, where the labels and the child windows stand and what
// the window shows of its client area, and checks of the pixels it shows
// against the corners the oracle gives.

#include "tests/support/side_oracle.h"
#include "ui/triangle.h"

#include <QRect>
#include <QRegion>
#include <array>
#include <cstdint>
#include <string>

class QLineEdit;

namespace harness {

QLineEdit* LineEdit(const TEdit* box);

// The labels' rectangles in the client area as it is scrolled now: the form
// paints them, so anything may show there.
QRegion LabelArea(const TFormTriangle& form);

// The child windows' rectangles: a drawing outside a paint leaves them out.
QRegion ChildArea(const TFormTriangle& form);

// The part of the client area that the window shows: a window made smaller
// than its menu bar and frame allow hides its client area without shrinking it.
QRegion VisibleArea(const TForm& form);

// The corners the oracle gives for these sides in the client area at its
// size now.
std::array<oracle::TCorner, 3> CornersNow(
    const TForm& form, std::int64_t a, std::int64_t b, std::int64_t c);

// The rectangle that a triangle with these corners may colour: their bounding
// box, widened by the two-pixel outline's reach on every side.
QRect TriangleBox(const std::array<oracle::TCorner, 3>& corners);

// After a full repaint: the triangle of the stored sides when one is shown,
// nothing otherwise. Outside the labels, the child controls and the triangle's
// own box nothing is black or white and everything has one colour, the
// window's; the corners are black and a deep enough inside is white; the child
// controls show their own rendering. Returns what is wrong, or nothing.
std::string CheckRepaintedSurface(
    const TFormTriangle& form, bool shown, const std::array<oracle::TCorner, 3>& corners);

// Right after a Compute that accepted its triple: the new corners show at once
// wherever the drawing may land (not under a child window, not in a label,
// which the caption change repaints), and the child controls show their own
// rendering, never the drawing.
std::string CheckDrawnAtOnce(
    const TFormTriangle& form, const std::array<oracle::TCorner, 3>& corners);

// Right after Compute: the verdict label shows its whole caption, wherever
// the window shows the label. Each character with ink has ink in its own
// cell, the advance the font gives it, and nothing of the label is white, the
// colour of a triangle's inside that the opaque label covers. Returns what is
// wrong, or nothing.
std::string CheckLabelShowsCaption(const TFormTriangle& form, const TLabel& label);

} // namespace harness
