/*
 * Gives a menu action an accessible object that answers for its name, place, state, press action
 * and key bindings. Nothing is cached: each answer is read from the QAction and from the menu or
 * bar that currently shows it. The access path is found by climbing from the action through the
 * menus' own actions to the menu bar. Once the action is destroyed, the answers fall back to empty
 * or invisible.
 */
#include "platform/menu_item_accessibility.h"

#include "platform/accessible_factory.h"
#include "platform/accessible_leaf.h"

#include <QAccessible>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace {

// A caption as it shows: "&" marks the access key, "&&" is an "&" of its own.
QString Shown(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skipping one "&" and copying whatever follows handles both forms: "Cu&t && Go" gives
        // "Cut & Go". An "&" at the very end marks nothing and is kept.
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
    // The mnemonic of "&Run" is Alt+R; key() drops the Alt.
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
    // For "&Run" in the bar's "&Edit": "R" is added first, then the step to the menu's own action
    // finds the bar and puts "Alt+E" before it. A menu that hangs from no bar ends the climb with
    // nothing.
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
        // An item directly on the menu bar has no rectangle here; only a QMenu is asked for its
        // geometry.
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
        // A null action leaves owner null, so this test also guards the uses of action_ below.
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
        // The semicolons stay even when a part is empty, which keeps the shortcut third: a caption
        // without "&" gives ";;Ctrl+R".
        return { AccessKey(action_->text()) + u';' + AccessPath(action_) + u';'
            + action_->shortcut().toString(QKeySequence::PortableText) };
    }

protected:
    QWidget* ParentWidget() const override { return action_ ? OwnerOf(action_) : nullptr; }

private:
    // Becomes null when the action is destroyed, so each method tests it before use.
    QPointer<QAction> action_;
};

} // namespace

void DescribeWithShortcut(QAction& action)
{
    TAccessibleFactory<QAction, TAccessibleMenuItem>::Describe(action);
}
