#pragma once

// What the layer's own accessible objects for things that are no widget share
// (a label, a label's announcement, a menu item): each stands inside a widget
// that lists it among its children (all but the notification that tells one
// announcement, which nothing lists: accessibility.cpp), which is its parent,
// whose window is its window, and without which it is no longer valid. It has
// no children of its own, takes no text from assistive tools and names no
// relation unless it says otherwise.

#include <QAccessible>

class QWidget;

class TAccessibleLeaf : public QAccessibleInterface {
public:
    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    void setText(QAccessible::Text t, const QString& text) override;

protected:
    // The widget that lists this object, or nothing once it is gone.
    virtual QWidget* ParentWidget() const = 0;
};
