// SPDX-License-Identifier: MIT
#include "platform/accessibility.h"

#include "platform/control.h"
#include "platform/graphics.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <vector>

// The base of the layer's own accessible objects for things that are not
// widgets: a label, an announcement and a menu item. Each belongs to a widget,
// which is its parent and gives its window; the object is valid only while
// that widget exists. The widget lists it among its children, except for the
// notifications that carry single announcements, which nothing lists (see
// below). The objects have no children of their own, ignore text that
// assistive tools set, and report no relations unless a subclass does.

class TAccessibleLeaf : public QAccessibleInterface {
public:
    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    void setText(QAccessible::Text t, const QString& text) override;

protected:
    // The widget that lists this object, or nothing once it is gone.
    virtual QWidget* ParentWidget() const = 0;
};

// Accessible objects of the layer's own class in place of the toolkit's, for
// the objects named to it one by one (a client area with labels, an edit box,
// a menu item with a shortcut). The toolkit asks the factories newest first, so this one, once
// installed, is asked before the toolkit's own; an object it was not given, or
// that is gone, it leaves to them.

template <class TObject, class TAccessible> class TAccessibleFactory {
public:
    // The object is described by a TAccessible from now on.
    static void Describe(TObject& object)
    {
        static const bool installed = [] {
            QAccessible::installFactory(Create);
            return true;
        }();
        (void)installed;
        if (Described().contains(&object))
            return;
        Described().insert(&object);
        QObject::connect(
            &object, &QObject::destroyed, [](QObject* gone) { Described().remove(gone); });
        // An object that was described before keeps no description of the
        // toolkit's: the stale one goes, and this one takes its place.
        QAccessibleInterface* current = QAccessible::queryAccessibleInterface(&object);
        if (current && !dynamic_cast<TAccessible*>(current)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
            QAccessible::queryAccessibleInterface(&object);
        }
    }

private:
    static QSet<const QObject*>& Described()
    {
        static QSet<const QObject*> objects;
        return objects;
    }

    static QAccessibleInterface* Create(const QString&, QObject* object)
    {
        auto* described = qobject_cast<TObject*>(object);
        if (!described || !Described().contains(described))
            return nullptr;
        return new TAccessible(described);
    }
};

bool TAccessibleLeaf::isValid() const { return ParentWidget() != nullptr; }

QWindow* TAccessibleLeaf::window() const
{
    QWidget* holder = ParentWidget();
    return holder ? holder->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TAccessibleLeaf::parent() const
{
    return QAccessible::queryAccessibleInterface(ParentWidget());
}

QAccessibleInterface* TAccessibleLeaf::childAt(int, int) const { return nullptr; }

QAccessibleInterface* TAccessibleLeaf::child(int) const { return nullptr; }

int TAccessibleLeaf::childCount() const { return 0; }

int TAccessibleLeaf::indexOfChild(const QAccessibleInterface*) const { return -1; }

void TAccessibleLeaf::setText(QAccessible::Text, const QString&) { }

class TAccessibleLabel;

namespace {

// Every label's accessible object, in the order the labels were created: the
// order in which the client area lists them.
std::vector<TAccessibleLabel*>& Labels()
{
    // The pointers own nothing. Qt's cache deletes the objects, so an entry has to leave this list
    // before its object goes.
    static std::vector<TAccessibleLabel*> labels;
    return labels;
}

// A notification with no size, listed under the client area: its name is
// the text it holds; it shows while the client area does and, for those that
// come and go, while it is shown.
class TAccessibleNotification : public TAccessibleLeaf {
public:
    explicit TAccessibleNotification(QWidget* clientArea)
        : clientArea_(clientArea)
    {
    }

    QObject* object() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? text_ : QString();
    }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!Shown() || !clientArea_ || !clientArea_->isVisible())
            state.invisible = true;
        return state;
    }

protected:
    virtual bool Shown() const { return true; }
    QWidget* ParentWidget() const override { return clientArea_; }

    QPointer<QWidget> clientArea_;
    QString text_;
};

// One announcement: a notification that shows once with a text it keeps.
// Readers queue the events they have not yet handled and read the object when
// they come to its event, not when it was sent; they also drop a queued event
// when a later one of the same kind comes from the same object. An object of
// its own for each announcement, whose text never changes while its showing
// may still be queued, is read as it was announced, whatever the label has
// shown since. Nothing lists it, and it has no size: reviewing the window never
// finds it.
class TAccessibleAnnouncement : public TAccessibleNotification {
public:
    using TAccessibleNotification::TAccessibleNotification;

    void Announce(const QString& text)
    {
        text_ = text;
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
};

// What a label that names no control says when its caption changes. Screen
// readers read a label's new text only while the focus is on it, and a label
// never has the focus; a notification that is shown is read wherever the
// focus is. This one is listed beside the label and has no size, so reviewing
// the window finds the label alone. It stays shown, without speaking again,
// from one announcement to the next caption change. The announcement itself
// is sent by the next of a few TAccessibleAnnouncement objects in turn, so
// that each one is reused only long after a reader has read its event.

class TAccessibleAnnouncer : public TAccessibleNotification {
public:
    explicit TAccessibleAnnouncer(QWidget* clientArea)
        : TAccessibleNotification(clientArea)
    {
        for (auto& announcement : announcements_) {
            announcement = new TAccessibleAnnouncement(clientArea);
            QAccessible::registerAccessibleInterface(announcement);
        }
    }
    ~TAccessibleAnnouncer() override
    {
        for (TAccessibleAnnouncement* announcement : announcements_)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(announcement));
    }
    TAccessibleAnnouncer(const TAccessibleAnnouncer&) = delete;
    TAccessibleAnnouncer& operator=(const TAccessibleAnnouncer&) = delete;

    void Announce(const QString& text)
    {
        Withdraw();
        if (text.isEmpty() || !clientArea_ || !clientArea_->isVisible())
            return;
        text_ = text;
        shown_ = true;
        // Told, so a reader that keeps what it read of this object reads it again.
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
        announcements_[next_]->Announce(text);
        next_ = (next_ + 1) % announcements_.size();
    }

    void Withdraw()
    {
        shown_ = false;
        text_.clear();
    }

protected:
    bool Shown() const override { return shown_; }

private:
    bool shown_ = false;
    // Registered: the toolkit's cache owns them, until this object goes.
    std::array<TAccessibleAnnouncement*, 4> announcements_ {};
    std::size_t next_ = 0;
};

} // namespace

class TAccessibleLabel : public TAccessibleLeaf, public QAccessibleTextInterface {
public:
    // Each label gets an announcer, even one that will name a control, since SetDescribedWidget
    // comes later if at all. clientArea_ is declared before announcer_ and so is already set when
    // passed on.
    TAccessibleLabel(const TControl& label, const std::string& caption)
        : label_(label)
        , caption_(caption)
        , clientArea_(label.Site().ClientWidget())
        , announcer_(new TAccessibleAnnouncer(clientArea_))
    {
        // Registering gives the announcer the id that its events and its deletion go by.
        QAccessible::registerAccessibleInterface(announcer_);
    }
    ~TAccessibleLabel() override
    {
        // Goes through the cache that owns the announcer; a plain delete would leave a dangling
        // entry there.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(announcer_));
    }
    TAccessibleLabel(const TAccessibleLabel&) = delete;
    TAccessibleLabel& operator=(const TAccessibleLabel&) = delete;

    QWidget* ClientArea() const { return clientArea_; }
    // A label that names no control is a line of the window's own to read: its
    // new captions are announced.
    TAccessibleAnnouncer* Announcer() const { return described_ ? nullptr : announcer_; }
    QWidget* DescribedWidget() const { return described_; }
    void SetDescribedWidget(QWidget* widget) { described_ = widget; }

    QObject* object() const override { return nullptr; }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        // match is a mask and may ask for several relations at once; Labelled, meaning that the
        // returned object is labelled by this one, is the one answered here.
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> result;
        if ((match & QAccessible::Labelled) && described_) {
            if (QAccessibleInterface* described = QAccessible::queryAccessibleInterface(described_))
                result.append({ described, QAccessible::Labelled });
        }
        return result;
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? Caption() : QString();
    }

    QRect rect() const override
    {
        if (!clientArea_)
            return {};
        // Only the corner is mapped to the screen; the size carries over unchanged.
        const QRect local = LocalRect();
        return { clientArea_->mapToGlobal(local.topLeft()), local.size() };
    }

    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!clientArea_ || !clientArea_->isVisible())
            state.invisible = true;
        else if (!clientArea_->rect().intersects(LocalRect()))
            state.offscreen = true; // scrolled out of the client area
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the text interface lies at another address than
        // the object's start, and a void pointer cannot correct that later.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

    // The caption as plain text: no selection, no caret.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    // Requests to select or to move the caret are dropped, which keeps the zero answers of
    // selectionCount and cursorPosition true.
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }

    QString text(int startOffset, int endOffset) const override
    {
        const QString caption = Caption();
        // start is clamped first, so it can serve as the lower bound for end. For "Triangle", (2,
        // 5) gives "ian", (3, -1) runs to the end and gives "angle", and (5, 2) gives an empty
        // string.
        const auto start = std::clamp<qsizetype>(startOffset, 0, caption.size());
        const auto end = endOffset < 0 ? caption.size()
                                       : std::clamp<qsizetype>(endOffset, start, caption.size());
        return caption.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Caption().size()); }

    QRect characterRect(int offset) const override
    {
        const QString caption = Caption();
        if (offset < 0 || offset >= caption.size())
            return {};
        const QFontMetrics metrics(label_.Site().Font());
        const QRect whole = rect();
        // The caption is measured as one line from the label's left edge. If every character were
        // 7 pixels wide, offset 3 would start 21 pixels in. The height is that of the whole label.
        const int left = metrics.horizontalAdvance(caption.left(offset));
        const int width = metrics.horizontalAdvance(caption.mid(offset, 1));
        return { whole.left() + left, whole.top(), width, whole.height() };
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QString caption = Caption();
        const QRect whole = rect();
        if (!whole.contains(point))
            return -1;
        const QFontMetrics metrics(label_.Site().Font());
        // Finds the first character whose right edge lies beyond the point. With 7-pixel
        // characters, a point 15 pixels in passes the edges at 7 and 14 and stops at 21, so the
        // answer is 2. A point right of the text but inside the label gives -1.
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (point.x() < whole.left() + metrics.horizontalAdvance(caption.left(i + 1)))
                return static_cast<int>(i);
        }
        return -1;
    }

    void scrollToSubstring(int, int) override { }

    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

protected:
    QWidget* ParentWidget() const override { return clientArea_; }

private:
    QRect LocalRect() const { return QtRect(label_.ClientRect()); }

    QString Caption() const { return QString::fromStdString(caption_); }

    // Both are references, read anew at each question: the control and its caption string must
    // outlive this object.
    const TControl& label_;
    const std::string& caption_;
    QPointer<QWidget> clientArea_;
    // Becomes null by itself when the widget is destroyed; from then on the label counts as one
    // that names no control, and its captions are announced.
    QPointer<QWidget> described_;
    TAccessibleAnnouncer* announcer_; // registered: the toolkit's cache owns it
};

namespace {

std::vector<TAccessibleLabel*> LabelsOn(const QWidget* clientArea)
{
    std::vector<TAccessibleLabel*> found;
    for (TAccessibleLabel* label : Labels()) {
        // A label whose client area was destroyed holds null here and matches no live widget.
        if (label->ClientArea() == clientArea)
            found.push_back(label);
    }
    return found;
}

// What the client area lists after its widgets: the labels it paints, in
// creation order, then the announcers of those that name no control.
std::vector<QAccessibleInterface*> PaintedChildrenOf(const QWidget* clientArea)
{
    // Built at each call, because naming a control takes a label's announcer out of the list and
    // losing that control brings it back.
    const auto labels = LabelsOn(clientArea);
    std::vector<QAccessibleInterface*> children(labels.begin(), labels.end());
    for (const TAccessibleLabel* label : labels) {
        if (TAccessibleAnnouncer* announcer = label->Announcer())
            children.push_back(announcer);
    }
    return children;
}

// The client area as the toolkit describes it, with what it paints listed
// after the widgets on it.
class TAccessibleClientArea : public QAccessibleWidget {
public:
    explicit TAccessibleClientArea(QWidget* clientArea)
        : QAccessibleWidget(clientArea)
    {
    }

    int childCount() const override
    {
        return QAccessibleWidget::childCount()
            + static_cast<int>(PaintedChildrenOf(widget()).size());
    }

    QAccessibleInterface* child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const auto painted = PaintedChildrenOf(widget());
        // index is at least widgets here, so the difference is not negative. With 3 widgets and 2
        // painted children, 3 and 4 are the painted ones and 5 gives null.
        const auto at = static_cast<std::size_t>(index - widgets);
        return at < painted.size() ? painted[at] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Must stay the inverse of child(). Painted children are sought first, as the base class
        // knows only the widgets.
        const auto painted = PaintedChildrenOf(widget());
        const auto found = std::find(painted.begin(), painted.end(), child);
        if (found == painted.end())
            return QAccessibleWidget::indexOfChild(child);
        return QAccessibleWidget::childCount() + static_cast<int>(found - painted.begin());
    }
};

} // namespace

QAccessibleInterface* AccessibleLabelOf(const QWidget* widget)
{
    for (TAccessibleLabel* label : Labels()) {
        // Labels that describe nothing hold null, so without the first test a null widget would
        // match one of them. If several labels describe the widget, the oldest wins.
        if (widget && label->DescribedWidget() == widget)
            return label;
    }
    return nullptr;
}

TLabelAccessibility::TLabelAccessibility(const TControl& label, const std::string& caption)
    : accessible_(new TAccessibleLabel(label, caption))
{
    QAccessible::registerAccessibleInterface(accessible_);
    Labels().push_back(accessible_);
    TAccessibleFactory<QWidget, TAccessibleClientArea>::Describe(*label.Site().ClientWidget());
}

TLabelAccessibility::~TLabelAccessibility()
{
    std::erase(Labels(), accessible_);
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible_));
}

void TLabelAccessibility::SetDescribedWidget(QWidget* widget)
{
    accessible_->SetDescribedWidget(widget);
    if (widget)
        widget->setAccessibleName(accessible_->text(QAccessible::Name));
}

void TLabelAccessibility::CaptionChanged(const std::string& before)
{
    TAccessibleLabel* accessible = accessible_;
    const QString caption = accessible->text(QAccessible::Name);
    QAccessibleEvent nameChanged(accessible, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleTextUpdateEvent textChanged(accessible, 0, QString::fromStdString(before), caption);
    QAccessible::updateAccessibility(&textChanged);
    if (QWidget* described = accessible->DescribedWidget())
        described->setAccessibleName(caption);
    if (TAccessibleAnnouncer* announcer = accessible->Announcer())
        announcer->Announce(caption);
}

void TLabelAccessibility::BoundsChanged()
{
    QAccessibleEvent moved(accessible_, QAccessible::LocationChanged);
    QAccessible::updateAccessibility(&moved);
}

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
        if (match & QAccessible::Label) {
            if (QAccessibleInterface* label = AccessibleLabelOf(widget()))
                result.append({ label, QAccessible::Label });
        }
        return result;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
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
        const int left = qRound(caret.center().x()) + metrics.horizontalAdvance(value.left(offset))
            - metrics.horizontalAdvance(value.left(caretAt));
        const QRect local(left, qRound(caret.top()),
            metrics.horizontalAdvance(value.mid(offset, 1)), metrics.height());
        return { Edit()->mapToGlobal(local.topLeft()), local.size() };
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = Edit()->mapFromGlobal(point);
        if (!Edit()->rect().contains(local))
            return -1;
        return Edit()->cursorPositionAt(local);
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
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
        const auto end = std::clamp<qsizetype>(endOffset, start, value.size());
        Edit()->setText(value.replace(start, end - start, text));
    }
};

} // namespace

void DescribeEditBox(QLineEdit& edit)
{
    TAccessibleFactory<QLineEdit, TAccessibleEditBox>::Describe(edit);
}

namespace {

// A caption as it shows: "&" marks the access key, "&&" is an "&" of its own.
QString Shown(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// The key that the caption's "&" marks, without modifiers ("R"), or nothing.
QString AccessKey(const QString& caption)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (mnemonic.isEmpty())
        return {};
    return QKeySequence(mnemonic[0].key()).toString(QKeySequence::PortableText);
}

// The menu or bar that shows the action.
QWidget* OwnerOf(const QAction* action)
{
    for (QObject* object : action->associatedObjects()) {
        if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object))
            return static_cast<QWidget*>(object);
    }
    return nullptr;
}

// The access keys from the menu bar down to the action, "Alt+E:R", or nothing
// when one of them has none.
QString AccessPath(const QAction* action)
{
    QStringList keys;
    for (const QAction* step = action; step;) {
        const QString key = AccessKey(step->text());
        if (key.isEmpty())
            return {};
        QWidget* owner = OwnerOf(step);
        if (qobject_cast<QMenuBar*>(owner)) {
            keys.prepend(QStringLiteral("Alt+") + key);
            return keys.join(u':');
        }
        keys.prepend(key);
        const auto* menu = qobject_cast<QMenu*>(owner);
        step = menu ? menu->menuAction() : nullptr;
    }
    return {};
}

class TAccessibleMenuItem : public TAccessibleLeaf, public QAccessibleActionInterface {
public:
    explicit TAccessibleMenuItem(QAction* action)
        : action_(action)
    {
    }

    QObject* object() const override { return action_; }

    QString text(QAccessible::Text t) const override
    {
        if (!action_)
            return {};
        switch (t) {
        case QAccessible::Name:
            return Shown(action_->text());
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        auto* menu = action_ ? qobject_cast<QMenu*>(OwnerOf(action_)) : nullptr;
        if (!menu)
            return {};
        const QRect local = menu->actionGeometry(action_);
        return { menu->mapToGlobal(local.topLeft()), local.size() };
    }

    QAccessible::Role role() const override
    {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QWidget* owner = action_ ? OwnerOf(action_) : nullptr;
        if (!owner || !owner->isVisible() || !action_->isVisible()) {
            state.invisible = true;
            return state;
        }
        if (const auto* menu = qobject_cast<QMenu*>(owner); menu && menu->activeAction() == action_)
            state.focused = true;
        if (!action_->isEnabled())
            state.disabled = true;
        state.checkable = action_->isCheckable();
        state.checked = action_->isChecked();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        if (action_ && name == pressAction())
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (!action_ || name != pressAction() || action_->shortcut().isEmpty())
            return {};
        return { AccessKey(action_->text()) + u';' + AccessPath(action_) + u';'
            + action_->shortcut().toString(QKeySequence::PortableText) };
    }

protected:
    QWidget* ParentWidget() const override { return action_ ? OwnerOf(action_) : nullptr; }

private:
    QPointer<QAction> action_;
};

} // namespace

void DescribeWithShortcut(QAction& action)
{
    TAccessibleFactory<QAction, TAccessibleMenuItem>::Describe(action);
}
