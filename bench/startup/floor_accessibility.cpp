// SPDX-License-Identifier: MIT
#include "bench/startup/floor_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

// What a painted label and its notification share: no widget of their own,
// no children, listed under the client area.
class TPaintedLeaf : public QAccessibleInterface {
public:
    explicit TPaintedLeaf(QWidget& clientArea)
        : clientArea_(&clientArea)
    {
    }

    // The leaf may outlive its area: clientArea_ turns null when the widget is destroyed, and from
    // then on the leaf reports itself invalid instead of reaching into a dead widget.
    bool isValid() const override { return clientArea_ != nullptr; }
    // With no QObject behind it, a leaf can't be made on demand by a factory as a widget's
    // description is; Register has to enter it in the cache by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        // Asked of the top-level widget, since a child widget usually has no native window of its
        // own and would give null.
        return clientArea_ ? clientArea_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(clientArea_.data());
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }
    QWidget* ClientArea() const { return clientArea_; }

protected:
    QPointer<QWidget> clientArea_;
};

class TPaintedLabel : public TPaintedLeaf, public QAccessibleTextInterface {
public:
    TPaintedLabel(
        QWidget& clientArea, const QRect& rect, const QString& caption, QWidget* described)
        : TPaintedLeaf(clientArea)
        , rect_(rect)
        , caption_(caption)
        , described_(described)
    {
    }

    QWidget* Described() const { return described_; }

    // `match` is a bit mask. The list stays empty unless it holds Labelled, the described widget
    // still exists and that widget has an interface.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> result;
        if ((match & QAccessible::Labelled) && described_) {
            if (QAccessibleInterface* described
                = QAccessible::queryAccessibleInterface(described_.data()))
                result.append({ described, QAccessible::Labelled });
        }
        return result;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? caption_ : QString();
    }
    QRect rect() const override
    {
        if (!clientArea_)
            return {};
        // rect_ is in the client area's coordinates, while assistive tools expect the screen's:
        // with the area's corner at (100, 50) on the screen, a label at (8, 32) is reported at
        // (108, 82), its size unchanged.
        return { clientArea_->mapToGlobal(rect_.topLeft()), rect_.size() };
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!clientArea_ || !clientArea_->isVisible())
            state.invisible = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast has to come before the conversion to void*: the text interface is the second
        // base, so its address differs from that of `this` as a leaf.
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : nullptr;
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
        // Both offsets are forced into the caption, and the end never falls before the start; a
        // negative end means up to the end of the text. For "Result", (2, -1) gives "sult", (4, 2)
        // gives an empty string and (0, 99) the whole caption.
        const auto start = std::clamp<qsizetype>(startOffset, 0, caption_.size());
        const auto end = endOffset < 0 ? caption_.size()
                                       : std::clamp<qsizetype>(endOffset, start, caption_.size());
        return caption_.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(caption_.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // No attributes, over a single run that spans the whole caption.
        return {};
    }

private:
    QRect rect_;
    QString caption_;
    // Weak like clientArea_, as the described widget can be destroyed before the label.
    QPointer<QWidget> described_;
};

// The notification with no size beside a label that describes no widget.
class TPaintedNotification : public TPaintedLeaf {
public:
    using TPaintedLeaf::TPaintedLeaf;

    QString text(QAccessible::Text) const override { return {}; }
    QRect rect() const override { return {}; }
    // PaintedOn sorts by this role: whatever is not StaticText is listed after the labels.
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = true; // nothing announced yet
        return state;
    }
};

// What each client area lists after its widgets, in order. The toolkit's
// cache owns the objects, once registered.
std::vector<TPaintedLeaf*>& Painted()
{
    static std::vector<TPaintedLeaf*> painted;
    return painted;
}

// Leaves of a destroyed area stay in Painted() but hold a null area, so they match no living
// widget. Registered as label A, notification, label B, the result is A, B, notification: the
// partition is stable, so labels keep their order.
std::vector<TPaintedLeaf*> PaintedOn(const QWidget* clientArea)
{
    std::vector<TPaintedLeaf*> found;
    for (TPaintedLeaf* leaf : Painted()) {
        if (leaf->ClientArea() == clientArea)
            found.push_back(leaf);
    }
    // The labels first, then the notifications.
    std::stable_partition(found.begin(), found.end(),
        [](const TPaintedLeaf* leaf) { return leaf->role() == QAccessible::StaticText; });
    return found;
}

// Indexes run over the widget's real children first, then the painted leaves. With 2 child widgets
// and 3 leaves, childCount is 5, child(3) is the second leaf, and child(5) is null. The three
// overrides must agree on this order; each one looks the leaves up anew, so a label added later is
// counted at once.
class TClientAreaAccessible : public QAccessibleWidget {
public:
    explicit TClientAreaAccessible(QWidget* clientArea)
        : QAccessibleWidget(clientArea)
    {
    }

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + static_cast<int>(PaintedOn(widget()).size());
    }
    QAccessibleInterface* child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const auto painted = PaintedOn(widget());
        // Not negative here: any index below `widgets`, negative ones included, has already gone
        // to the base class.
        const auto at = static_cast<std::size_t>(index - widgets);
        return at < painted.size() ? painted[at] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto painted = PaintedOn(widget());
        const auto found = std::find(painted.begin(), painted.end(), child);
        if (found == painted.end())
            return QAccessibleWidget::indexOfChild(child);
        return QAccessibleWidget::childCount() + static_cast<int>(found - painted.begin());
    }
};

// Returning null leaves the object to the toolkit's other factories, so widgets without painted
// leaves keep their usual description.
QAccessibleInterface* ClientAreaFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || PaintedOn(widget).empty())
        return nullptr;
    return new TClientAreaAccessible(widget);
}

void Register(TPaintedLeaf* leaf)
{
    QAccessible::registerAccessibleInterface(leaf);
    Painted().push_back(leaf);
}

} // namespace

namespace bench {

void DescribePaintedLabel(
    QWidget& clientArea, const QRect& rect, const QString& caption, QWidget* described)
{
    // Installed once, on the first call, however many labels follow.
    static const bool installed = [] {
        QAccessible::installFactory(ClientAreaFactory);
        return true;
    }();
    (void)installed;
    // An area that was described before its first label keeps no stale description.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(&clientArea);
    // On an area's first label the query above gets, and caches, a plain description, because the
    // factory declines an area without leaves. Dropping it makes the next query go through the
    // factory again, which by then finds the leaf registered below. From the second label on the
    // cast succeeds and the description is kept.
    if (current && !dynamic_cast<TClientAreaAccessible*>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    Register(new TPaintedLabel(clientArea, rect, caption, described));
    // A described widget also carries the caption as its own accessible name, so it is announced
    // even by a tool that ignores the relation.
    if (described)
        described->setAccessibleName(caption);
    else
        Register(new TPaintedNotification(clientArea));
}

} // namespace bench
