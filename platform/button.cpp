#include "button.h"

#include "form.h"
#include "form_description.h"
#include "form_reader.h"

#include <QPushButton>

TButton::TButton(TComponent* owner)
    : TControl(owner)
    , button_(new QPushButton(Form().ClientWidget()))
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

void TButton::ReadProperty(const TDescribedProperty& property, TFormReader& reader)
{
    if (property.Name == "Caption")
        SetCaption(reader.String(property));
    else if (property.Name == "OnClick")
        OnClick = reader.Handler(property);
    else
        TControl::ReadProperty(property, reader);
}
