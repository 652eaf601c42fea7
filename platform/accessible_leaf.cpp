/*
 * Answers the accessibility queries of an object that has no widget and no children, taking
 * validity, window and parent from whatever ParentWidget() returns.
 */
#include "platform/accessible_leaf.h"

#include <QWidget>
#include <QWindow>

bool TAccessibleLeaf::isValid() const { return ParentWidget() != nullptr; }

QWindow* TAccessibleLeaf::window() const
{
    QWidget* holder = ParentWidget();
    // A top-level widget has no window handle until its native window is created, so this can be
    // null even with a holder.
    return holder ? holder->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TAccessibleLeaf::parent() const
{
    return QAccessible::queryAccessibleInterface(ParentWidget());
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> TAccessibleLeaf::relations(
    QAccessible::Relation) const
{
    return {};
}

QAccessibleInterface* TAccessibleLeaf::childAt(int, int) const { return nullptr; }

QAccessibleInterface* TAccessibleLeaf::child(int) const { return nullptr; }

int TAccessibleLeaf::childCount() const { return 0; }

int TAccessibleLeaf::indexOfChild(const QAccessibleInterface*) const { return -1; }

// Text set by assistive tools is dropped.
void TAccessibleLeaf::setText(QAccessible::Text, const QString&) { }
