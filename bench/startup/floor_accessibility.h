// SPDX-License-Identifier: MIT
#pragma once

// Accessible objects for the labels that the widgets floor paints on its
// client area, as the program has them: each painted label is listed among
// the client area's accessible children, after the widgets on it, with the
// role of static text, its caption as name and text, and its rectangle on the
// screen. A label beside an edit box gives the box its caption as accessible
// name; a label that describes no box, the verdict, has a notification with
// no size listed after the labels, which would announce its new captions.
// Nothing here paints or takes the focus.

#include <QRect>
#include <QString>

class QWidget;

namespace bench {

// Lists a label painted at `rect` on `clientArea` (in its coordinates) that
// shows `caption`. When `described` is given, the label names that widget.
void DescribePaintedLabel(
    QWidget& clientArea, const QRect& rect, const QString& caption, QWidget* described);

} // namespace bench
