#pragma once

// TLabel: a line of text that the form paints itself.
//
// Maps onto Qt: no widget of its own for painting, so that drawing on the
// form can cover it until it is next painted; the form fills its rectangle
// with the window colour and draws the text with the form's font. AutoSize:
// the label takes the size of its text, an empty one the width of a space.
// A caption change repaints the rectangle it covered and the one it covers.
// Assistive tools see it through an accessible object of its own; the control
// it describes (FocusControl) takes its caption as accessible name; a label
// that describes none announces each new caption to screen readers.
// Leaves out: alignment, word wrap, transparency, accelerator characters.

#include "accessibility.h"
#include "control.h"

#include <string>

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    bool PaintsOnClientArea() const override { return true; }
    void Paint(const TClientPaint& paint) const override;
    // Caption; FocusControl, the control the label names.
    static const TPropertyTable<TLabel>& Properties();
    void FontChanged() override;

private:
    void SetFocusControl(TReadable& component);
    void BoundsChanged(const TRect& before) override;
    void FitToText();

    std::string caption_;
    TLabelAccessibility accessibility_ { *this, caption_ };
};
