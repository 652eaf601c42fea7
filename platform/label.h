#pragma once

// TLabel: a line of text that the form paints itself.
//
// Maps onto Qt: no widget of its own for painting, so that drawing on the
// form can cover it until it is next painted; the form fills its rectangle
// with the window colour and draws the text with the form's font. AutoSize:
// the label takes the size of its text, an empty one the width of a space.
// A caption change repaints the rectangle it covered and the one it covers,
// once the event is done: a caption that is back to the one shown, in the same
// place, leaves its rectangle as it is, unless something was drawn over it.
// The caption's width is measured once per font and text, and its layout kept
// until the caption or the font changes, so a repaint only draws the glyphs.
// Assistive tools see it through an accessible object of its own; the control
// it describes (FocusControl) takes its caption as accessible name; a label
// that describes none announces each new caption to screen readers.
// Leaves out: alignment, word wrap, transparency, accelerator characters.

#include "platform/accessibility.h"
#include "platform/control.h"

#include <QFont>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <string>
#include <unordered_map>

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    bool PaintsOnClientArea() const override { return true; }
    void Paint(const TClientPaint& paint) const override;
    // The control that the label names, which takes its caption as its
    // accessible name.
    void SetFocusControl(const TControl& control);
    void FontChanged() override;

private:
    void BoundsChanged(const TRect& before) override;
    void FitToText();
    // At the end of an event that changed the caption: repaints what the
    // changes covered, where the pixels can differ from those shown.
    void RepaintChanges();
    // Adds a rectangle the changes covered.
    void AddChanged(const QRect& rect);
    int WidthOf(const QFont& font, const std::string& text);
    // Whether the laid-out caption, `text` in `font`, puts ink outside a label
    // of `size`; known once per caption and font.
    bool InkOverflows(const QString& text, const QFont& font, QSize size) const;

    std::string caption_;
    // The widths measured in measuredFont_, by caption; a few at most, as
    // the label shows one of a few texts.
    QFont measuredFont_;
    std::unordered_map<std::string, int> widths_;
    int height_ = 0;
    // The caption laid out, with the font and the size it was laid out for,
    // and whether its glyphs reach outside that size.
    mutable QStaticText layout_;
    mutable QFont layoutFont_;
    mutable std::string layoutText_;
    mutable QSize layoutSize_;
    mutable bool laidOut_ = false;
    mutable bool inkOverflows_ = false;
    mutable QFont overflowsFont_;
    mutable std::unordered_map<std::string, bool> overflows_;
    // While the caption changes in an event: the caption and the rectangle
    // shown before it, and the rectangles the changes covered since:
    bool changing_ = false;
    std::string shownCaption_;
    QRect shownRect_;
    // The rectangles that start where the first one does, at its height, as
    // their union; the others, once there are any, as a region with them.
    QRect changedRow_;
    QRegion changedArea_;
    TLabelAccessibility accessibility_ { *this, caption_ };
    // The label's work left for the end of an event goes with it.
    QObject context_;
};
