// SPDX-License-Identifier: MIT
#pragma once

// Accessibility: accessible objects for what the form paints itself, and what
// is put right of Qt's own for edit boxes and menu items.
//
// A label has no widget, so without help the desktop's assistive tools would
// not know it exists. Each label gets an accessible object of its own: a child
// of the client area's accessible object, after the controls' widgets, with
// the role of static text, its caption as name and text, and its rectangle on
// the screen. It is no widget: it paints nothing, takes no focus and clips no
// drawing.
//
// A label that describes a control (its FocusControl) gives that control's
// widget the caption as accessible name, as screen readers expect of a box
// with a label beside it, and says whom it labels; the control names it back
// (AccessibleLabelOf).
//
// A label that describes no control is a line of the window's own, such as a
// verdict: each new caption it shows is announced to screen readers wherever
// the focus is, through an accessible notification beside it that has no
// size, so reviewing the window still finds the label alone. An emptied
// caption announces nothing.

#include <string>

class QAccessibleInterface;
class QAction;
class QLineEdit;
class QWidget;
class TAccessibleLabel;
class TControl;

// The accessible object of the label that describes this widget, or nothing.
QAccessibleInterface* AccessibleLabelOf(const QWidget* widget);

class TLabelAccessibility {
public:
    // For a label, a control without a window, that shows `caption`.
    TLabelAccessibility(const TControl& label, const std::string& caption);
    ~TLabelAccessibility();
    TLabelAccessibility(const TLabelAccessibility&) = delete;
    TLabelAccessibility& operator=(const TLabelAccessibility&) = delete;

    // The label describes this widget from now on.
    void SetDescribedWidget(QWidget* widget);
    // The label's caption has changed from `before` to what it is now.
    void CaptionChanged(const std::string& before);
    void BoundsChanged();

private:
    // Registered with the toolkit, whose cache owns it until this object goes.
    TAccessibleLabel* accessible_;
};

// An edit box as assistive tools see it: what Qt tells of a line edit, with
// two things put right. The box names the label that describes it (labelled
// by), as the label names the box. And its characters are where the box draws
// them, in the middle of its height; Qt 6.4 puts them at its top edge, so a
// screen reader reviewing the window line by line found the box's text on a
// line above its label's.

// The box is described so from now on.
void DescribeEditBox(QLineEdit& edit);

// Menu items that assistive tools read with their shortcut.
//
// Qt tells a menu item's shortcut on its own ("Ctrl+R"); screen readers look
// for the three parts that desktop toolkits give, access key, path of access
// keys from the menu bar and shortcut, and say the shortcut only from the
// third. An item with a shortcut gets an accessible object of its own that
// gives all three ("R;Alt+E:R;Ctrl+R") and is otherwise what Qt's would be.

// The item of this action is read with its shortcut from now on.
void DescribeWithShortcut(QAction& action);
