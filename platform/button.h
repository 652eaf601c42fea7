#pragma once

// TButton: a push button.
//
// Maps onto Qt: a QPushButton. Space and Enter click it while it has the focus,
// and only then: no button is the default or the cancel button. Arrow keys on
// it move the focus along the tab order.
// Leaves out: default and cancel buttons, modal results, images.

#include "platform/control.h"
#include "platform/event.h"

#include <string>

class QPushButton;

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    TNotifyEvent OnClick;
    // Clicks the button as a user would, for tests and benchmarks.
    void Click();

    QWidget* Widget() const override;

private:
    QPushButton* button_;
};
