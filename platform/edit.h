#pragma once

// TEdit: a single-line text box.
//
// Maps onto Qt: a QLineEdit. AutoSelect: entering it by keyboard selects the
// whole text, a mouse click leaves the caret where it landed. No length limit
// beyond the toolkit's own. Texts are handed over as UTF-8. Assistive tools
// read it as edit_accessibility.h describes.
// Leaves out: password characters, read-only, masks, OnChange.

#include "platform/control.h"
#include "platform/event.h"

#include <string>

class QLineEdit;

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* owner);
    ~TEdit() override;

    std::string Text() const;
    void SetText(const std::string& text);

    // The box has become the form's focused control.
    TNotifyEvent OnEnter;

    // The box has just become the focused control: it selects its text as
    // AutoSelect asks, then OnEnter runs.
    void Entered(bool byMouse) override;

    QWidget* Widget() const override;

private:
    QLineEdit* edit_;
};
