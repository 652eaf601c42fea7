#include "platform/button.h"

#include <QPushButton>

TButton::TButton(TComponent* owner)
    : TControl(owner)
    , button_(new QPushButton(Site().ClientWidget()))
{
    // Outside a dialog Qt clicks a focused button on Enter only when it is an
    // auto-default one; no button is the window's default.
    button_->setAutoDefault(true);
    button_->setDefault(false);
    QObject::connect(button_, &QPushButton::clicked, [this] { Dispatch(OnClick, this); });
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
