#include "platform/accessibility.h"

#include "platform/accessible_leaf.h"
#include "platform/control.h"
#include "platform/graphics.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <vector>

namespace {

class TAccessibleLabel;

// Every label's accessible object, in the order the labels were created: the
// order in which the client area lists them.
std::vector<TAccessibleLabel*>& Labels()
{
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
// never has the focus; a notification that shows is read wherever the focus
// is. This one is listed beside the label and has no size, so reviewing the
// window finds the label alone; it shows from one announcement to the next
// caption change, silently: each announcement itself is told by the next of a
// few TAccessibleAnnouncement objects in turn, so one is reused only long after
// its showing was read.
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

class TAccessibleLabel : public TAccessibleLeaf, public QAccessibleTextInterface {
public:
    TAccessibleLabel(const TControl& label, const std::string& caption)
        : label_(label)
        , caption_(caption)
        , clientArea_(label.Site().ClientWidget())
        , announcer_(new TAccessibleAnnouncer(clientArea_))
    {
        QAccessible::registerAccessibleInterface(announcer_);
    }
    ~TAccessibleLabel() override
    {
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
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }

    QString text(int startOffset, int endOffset) const override
    {
        const QString caption = Caption();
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

    const TControl& label_;
    const std::string& caption_;
    QPointer<QWidget> clientArea_;
    QPointer<QWidget> described_;
    TAccessibleAnnouncer* announcer_; // registered: the toolkit's cache owns it
};

std::vector<TAccessibleLabel*> LabelsOn(const QWidget* clientArea)
{
    std::vector<TAccessibleLabel*> found;
    for (TAccessibleLabel* label : Labels()) {
        if (label->ClientArea() == clientArea)
            found.push_back(label);
    }
    return found;
}

// What the client area lists after its widgets: the labels it paints, in
// creation order, then the announcers of those that name no control.
std::vector<QAccessibleInterface*> PaintedChildrenOf(const QWidget* clientArea)
{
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
        const auto at = static_cast<std::size_t>(index - widgets);
        return at < painted.size() ? painted[at] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto painted = PaintedChildrenOf(widget());
        const auto found = std::find(painted.begin(), painted.end(), child);
        if (found == painted.end())
            return QAccessibleWidget::indexOfChild(child);
        return QAccessibleWidget::childCount() + static_cast<int>(found - painted.begin());
    }
};

QAccessibleInterface* ClientAreaFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || LabelsOn(widget).empty())
        return nullptr;
    return new TAccessibleClientArea(widget);
}

// The toolkit asks the factories newest first, so this one is asked before its
// own. An area that was described before its first label came keeps no stale
// description.
void DescribeWithLabels(QWidget* clientArea)
{
    static const bool installed = [] {
        QAccessible::installFactory(ClientAreaFactory);
        return true;
    }();
    (void)installed;
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(clientArea);
    if (current && !dynamic_cast<TAccessibleClientArea*>(current)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
        QAccessible::queryAccessibleInterface(clientArea);
    }
}

TAccessibleLabel* LabelWithId(QAccessible::Id id)
{
    return static_cast<TAccessibleLabel*>(QAccessible::accessibleInterface(id));
}

} // namespace

QAccessibleInterface* AccessibleLabelOf(const QWidget* widget)
{
    for (TAccessibleLabel* label : Labels()) {
        if (widget && label->DescribedWidget() == widget)
            return label;
    }
    return nullptr;
}

TLabelAccessibility::TLabelAccessibility(const TControl& label, const std::string& caption)
{
    auto* accessible = new TAccessibleLabel(label, caption);
    id_ = QAccessible::registerAccessibleInterface(accessible);
    Labels().push_back(accessible);
    DescribeWithLabels(label.Site().ClientWidget());
}

TLabelAccessibility::~TLabelAccessibility()
{
    TAccessibleLabel* accessible = LabelWithId(id_);
    auto& labels = Labels();
    labels.erase(std::remove(labels.begin(), labels.end(), accessible), labels.end());
    QAccessible::deleteAccessibleInterface(id_);
}

void TLabelAccessibility::SetDescribedWidget(QWidget* widget)
{
    TAccessibleLabel* accessible = LabelWithId(id_);
    accessible->SetDescribedWidget(widget);
    if (widget)
        widget->setAccessibleName(accessible->text(QAccessible::Name));
}

void TLabelAccessibility::CaptionChanged(const std::string& before)
{
    TAccessibleLabel* accessible = LabelWithId(id_);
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
    QAccessibleEvent moved(LabelWithId(id_), QAccessible::LocationChanged);
    QAccessible::updateAccessibility(&moved);
}
