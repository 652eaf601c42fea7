#include "edit.h"

#include "form.h"
#include "form_description.h"
#include "form_reader.h"

#include <QLineEdit>

TEdit::TEdit(TComponent* owner)
    : TControl(owner)
    , edit_(new QLineEdit(Form().ClientWidget()))
{
    edit_->show();
}

TEdit::~TEdit() { delete edit_; }

std::string TEdit::Text() const { return edit_->text().toStdString(); }

void TEdit::SetText(const std::string& text)
{
    const QString value = QString::fromStdString(text);
    // Writing the same text again would move the caret and drop the selection.
    if (value != edit_->text())
        edit_->setText(value);
}

void TEdit::Entered(bool byMouse)
{
    // AutoSelect: a box entered by keyboard has its whole text selected; a
    // click puts the caret where it landed.
    if (!byMouse)
        edit_->selectAll();
}

QWidget* TEdit::Widget() const { return edit_; }

void TEdit::ReadProperty(const TDescribedProperty& property, TFormReader& reader)
{
    if (property.Name == "Text")
        SetText(reader.String(property));
    else if (property.Name == "OnEnter")
        OnEnter = reader.Handler(property);
    else
        TControl::ReadProperty(property, reader);
}
