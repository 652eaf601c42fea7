#include "platform/button.h"

#include <QPushButton>
#include <functional>

TButton::TButton(TComponent* owner)
    : TControl(owner)
    , button_(new QPushButton(Site().ClientWidget()))
{
    // Outside a dialog Qt clicks a focused button on Enter only when it is an
    // auto-default one; no button is the window's default.
    button_->setAutoDefault(true);
    button_->setDefault(false);
    // Dispatch is the slot itself: between Qt's signal and the handler there is
    // no other call of the layer.
    QObject::connect(button_, &QPushButton::clicked, button_,
        std::bind_front(&Dispatch, std::cref(OnClick), static_cast<TObject*>(this)));
    MakeOpaque(*button_);
    button_->show();
}

TButton::~TButton() { delete button_; }

std::string TButton::Caption() const { return button_->text().toStdString(); }

void TButton::SetCaption(const std::string& caption)
{
    button_->setText(QString::fromStdString(caption));
}

void TButton::Click() { button_->click(); }

QWidget* TButton::Widget() const { return button_; }
