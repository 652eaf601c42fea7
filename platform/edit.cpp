#include "platform/edit.h"

#include "platform/accessibility.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Ctrl+Alt with a key is a shortcut or nothing, never typing: on X11 the key
// that types a third character on a key (AltGr) comes as a modifier of its own.
class TShortcutKeysTypeNothing : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const auto chord = Qt::ControlModifier | Qt::AltModifier;
            if ((key->modifiers() & chord) == chord && !key->text().isEmpty())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEdit::TEdit(TComponent* owner)
    : TControl(owner)
    , edit_(new QLineEdit(Site().ClientWidget()))
{
    edit_->installEventFilter(new TShortcutKeysTypeNothing(edit_));
    MakeOpaque(*edit_);
    // A new box reports its caret the first time it moves, and that is on its
    // first focus, just before the focus itself: screen readers take such a
    // report for the focus and leave the box unspoken. Reported now, while the
    // box is not on show, the caret has nothing new to report then.
    edit_->setCursorPosition(0);
    DescribeEditBox(*edit_);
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
    Dispatch(OnEnter, this);
}

QWidget* TEdit::Widget() const { return edit_; }
