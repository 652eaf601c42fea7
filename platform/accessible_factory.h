#pragma once

// Accessible objects of the layer's own class in place of the toolkit's, for
// the objects named to it one by one (an edit box, a menu item with a
// shortcut). The toolkit asks the factories newest first, so this one, once
// installed, is asked before the toolkit's own; an object it was not given, or
// that is gone, it leaves to them.

#include <QAccessible>
#include <QObject>
#include <QSet>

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
        // An object that was described before keeps no description of the toolkit's.
        QAccessibleInterface* current = QAccessible::queryAccessibleInterface(&object);
        if (current && !dynamic_cast<TAccessible*>(current))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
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
