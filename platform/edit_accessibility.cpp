/*
 * Describes a QLineEdit to assistive tools through Qt's accessibility interfaces. DescribeEditBox
 * ties a line edit to the class here, whose one object answers as a widget, a text and an editable
 * text. It keeps no copy of the content: text, caret and selection are read from the line edit at
 * each call. Requests to change the text end in setText or replaceText, and both leave a read-only
 * box alone.
 */
#include "platform/edit_accessibility.h"

#include "platform/accessibility.h"
#include "platform/accessible_factory.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

namespace {

class TAccessibleEditBox : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit TAccessibleEditBox(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? Edit()->text() : QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // QLineEdit::setText changes a read-only box too, since read-only stops only the user's
        // editing, so the refusal has to be made here.
        if (!Edit()->isReadOnly())
            Edit()->setText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (Edit()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        state.selectableText = true;
        if (Edit()->echoMode() != QLineEdit::Normal)
            state.passwordEdit = true;
        return state;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        auto result = QAccessibleWidget::relations(match);
        // The argument is a set of flags, so the label is added whenever its bit is among those
        // asked for; a box without a label adds nothing.
        if (match & QAccessible::Label) {
            if (QAccessibleInterface* label = AccessibleLabelOf(widget()))
                result.append({ label, QAccessible::Label });
        }
        return result;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // QAccessibleWidget does not offer the text interfaces; without these two answers tools
        // would not reach the overrides below.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text, its caret and its selection.
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // The interface wants an end offset where the line edit gives a length: 4 characters
        // selected from 3 are reported as 3 to 7. setSelection converts back.
        if (index == 0 && Edit()->hasSelectedText()) {
            *startOffset = Edit()->selectionStart();
            *endOffset = *startOffset + Edit()->selectionLength();
        }
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            Edit()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            Edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        const QString value = Edit()->text();
        const auto start = std::clamp<qsizetype>(startOffset, 0, value.size());
        // A negative end means up to the end of the text. Otherwise the end is kept between start
        // and size: 1 to 99 of "Hello" gives "ello", and an end before the start gives an empty
        // string.
        const auto end
            = endOffset < 0 ? value.size() : std::clamp<qsizetype>(endOffset, start, value.size());
        return value.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }

    // Measured from the caret, which the box places where it draws it: the
    // text's line, scrolled as the box scrolls it. The caret stands in the
    // middle of the rectangle the box gives for it.
    QRect characterRect(int offset) const override
    {
        const QString value = Edit()->text();
        if (offset < 0 || offset >= value.size())
            return {};
        const QRectF caret = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        const QFontMetrics metrics(Edit()->font());
        const int caretAt = Edit()->cursorPosition();
        // The caret's centre less the width of the text before it is where the text begins,
        // scrolling included. With the centre at 30, 16 pixels of text before the caret and 10
        // before the character, left is 24.
        const int left = qRound(caret.center().x()) + metrics.horizontalAdvance(value.left(offset))
            - metrics.horizontalAdvance(value.left(caretAt));
        const QRect local(left, qRound(caret.top()),
            metrics.horizontalAdvance(value.mid(offset, 1)), metrics.height());
        return { Edit()->mapToGlobal(local.topLeft()), local.size() };
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = Edit()->mapFromGlobal(point);
        // cursorPositionAt gives the nearest position even for a point outside the box, so such
        // points are turned away first.
        if (!Edit()->rect().contains(local))
            return -1;
        return Edit()->cursorPositionAt(local);
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The start is set last, so the caret comes to rest there.
        Edit()->setCursorPosition(endIndex);
        Edit()->setCursorPosition(startIndex);
    }

    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Changes that assistive tools ask for, as typing would make them.
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (Edit()->isReadOnly())
            return;
        QString value = Edit()->text();
        const auto start = std::clamp<qsizetype>(startOffset, 0, value.size());
        // Unlike in text(), a negative end counts as the start here, so nothing is removed and the
        // new text is inserted. Offsets 1 and 3 with "X" turn "abcd" into "aXd".
        const auto end = std::clamp<qsizetype>(endOffset, start, value.size());
        Edit()->setText(value.replace(start, end - start, text));
    }
};

} // namespace

void DescribeEditBox(QLineEdit& edit)
{
    TAccessibleFactory<QLineEdit, TAccessibleEditBox>::Describe(edit);
}
