#pragma once

// Accessible objects for what the form paints itself.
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
class QWidget;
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
    unsigned id_; // the accessible object, which the toolkit's cache owns
};
