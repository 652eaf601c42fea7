#include "menus.h"

#include "control_site.h"
#include "menu_item_accessibility.h"
#include "property_table.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// Translates the low byte of a shortcut number; a key outside these cases gives nothing, and so
// makes the whole number invalid.
std::optional<int> QtKeyOf(unsigned virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return static_cast<int>(virtualKey); // Qt::Key_0.. and Qt::Key_A.. share these codes
    // The function keys are consecutive on both sides: 0x74 is 4 past the first and gives F5, and
    // 0x87 gives F24.
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return Qt::Key_F1 + static_cast<int>(virtualKey - 0x70);
    switch (virtualKey) {
    case 0x08:
        return Qt::Key_Backspace;
    case 0x09:
        return Qt::Key_Tab;
    case 0x0D:
        return Qt::Key_Return;
    case 0x1B:
        return Qt::Key_Escape;
    case 0x20:
        return Qt::Key_Space;
    case 0x21:
        return Qt::Key_PageUp;
    case 0x22:
        return Qt::Key_PageDown;
    case 0x23:
        return Qt::Key_End;
    case 0x24:
        return Qt::Key_Home;
    case 0x25:
        return Qt::Key_Left;
    case 0x26:
        return Qt::Key_Up;
    case 0x27:
        return Qt::Key_Right;
    case 0x28:
        return Qt::Key_Down;
    case 0x2D:
        return Qt::Key_Insert;
    case 0x2E:
        return Qt::Key_Delete;
    default:
        return std::nullopt;
    }
}

// The menu bar and its menus belong to the window's frame: they keep the
// desktop's menu font, whatever font the form gives its controls. A font with
// every property set is not merged with the window's.
void TakeMenuFont(QWidget& menu, const char* className)
{
    QFont font = QApplication::font(className);
    font.setResolveMask(QFont::AllPropertiesResolved);
    menu.setFont(font);
}

} // namespace

std::optional<QKeySequence> KeySequenceOf(TShortCut shortCut)
{
    constexpr TShortCut shift = 0x2000, ctrl = 0x4000, alt = 0x8000;
    // Rejects a number with bits between the key byte and the modifiers, such as 0x0100, rather
    // than ignoring them. 0x4052 passes: 0x4000 is Ctrl and 0x52 is 'R', so it becomes Ctrl+R.
    if (shortCut & ~(shift | ctrl | alt | 0xFF))
        return std::nullopt;
    const auto key = QtKeyOf(shortCut & 0xFFu);
    if (!key)
        return std::nullopt;
    Qt::KeyboardModifiers modifiers;
    if (shortCut & shift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & ctrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & alt)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(*key)));
}

TMenuItem::TMenuItem(TComponent* owner)
    : TComponent(owner)
    , action_(new QAction(TControlSite::Of(owner, "menu").TopWidget()))
{
    QObject::connect(action_, &QAction::triggered, [this] {
        if (!std::exchange(clickedOnPress_, false))
            Dispatch(OnClick, this);
    });
}

// An item chosen in its open menu by a key (Return or Enter on the item, or
// its mnemonic) is clicked on the key press, while the menu is still open, and
// not after the menu has closed, as QMenu does. A Wayland compositor may take
// the keyboard focus from the program when the menu's popup goes away (KWin
// 5.27 does), and it takes a clipboard offer only from the program that has
// the keyboard focus: an item that copies would copy nothing. The menu then
// closes as usual.
class TMenuKeyActivation : public QObject {
public:
    TMenuKeyActivation(QMenu& menu, TMenuItem& item)
        : QObject(&menu)
        , item_(item)
    {
        menu.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto& press = *static_cast<QKeyEvent*>(event);
        const auto& menu = *static_cast<QMenu*>(watched);
        const QAction* action = item_.action_;
        if (!action->isEnabled() || action->menu() || !Chooses(menu, press))
            return false;
        Dispatch(item_.OnClick, &item_);
        item_.clickedOnPress_ = true;
        // The menu acts on the press at once; should it not, the item is
        // clicked as ever the next time.
        QTimer::singleShot(0, this, [this] { item_.clickedOnPress_ = false; });
        return false;
    }

private:
    // Whether the menu chooses the item on the press, as QMenu reads keys.
    bool Chooses(const QMenu& menu, const QKeyEvent& press) const
    {
        const QAction* action = item_.action_;
        const int key = press.key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return menu.activeAction() == action;
        if (press.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        const auto mnemonic = [](const QAction* a) {
            const QKeySequence sequence = QKeySequence::mnemonic(a->text());
            return sequence.isEmpty() ? 0 : sequence[0].key();
        };
        if (mnemonic(action) != key)
            return false;
        // With two items of one mnemonic, the key moves between them instead.
        const QList<QAction*> actions = menu.actions();
        return std::count_if(actions.begin(), actions.end(), [&](const QAction* other) {
            return other->isVisible() && mnemonic(other) == key;
        }) == 1;
    }

private:
    TMenuItem& item_;
};

TMenuItem::~TMenuItem()
{
    // The window is the Qt parent of both, but they go with the item; deleting the action also
    // takes it off any menu or bar that shows it.
    delete subMenu_;
    delete action_;
}

std::string TMenuItem::Caption() const { return action_->text().toStdString(); }

void TMenuItem::SetCaption(const std::string& caption)
{
    action_->setText(QString::fromStdString(caption));
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    // A number that cannot be decoded, 0 included, clears the shortcut. An item once described
    // stays so after clearing, but then reports no key bindings.
    action_->setShortcut(KeySequenceOf(shortCut).value_or(QKeySequence()));
    if (!action_->shortcut().isEmpty())
        DescribeWithShortcut(*action_);
}

void TMenuItem::Click() { action_->trigger(); }

QMenu& TMenuItem::SubMenu()
{
    if (!subMenu_) {
        subMenu_ = new QMenu(qobject_cast<QWidget*>(action_->parent()));
        TakeMenuFont(*subMenu_, "QMenu");
        // Besides opening the menu, this makes the action the menu's menuAction(), which the
        // accessible path follows upwards.
        action_->setMenu(subMenu_);
    }
    return *subMenu_;
}

const TPropertyTable<TMenuItem>& TMenuItem::Properties()
{
    static const auto table = TPropertyTable<TMenuItem>("TMenuItem")
                                  .String("Caption", &TMenuItem::SetCaption)
                                  .Integer("ShortCut", &TMenuItem::SetDescribedShortCut)
                                  .Event("OnClick", &TMenuItem::OnClick);
    return table;
}

void TMenuItem::SetDescribedShortCut(std::int32_t value)
{
    // The range is checked before narrowing: 0x14052 would otherwise be cut to 0x4052 and pass as
    // Ctrl+R. Unlike SetShortCut, this refuses 0 and unknown keys.
    if (value < 0 || value > 0xFFFF || !KeySequenceOf(static_cast<TShortCut>(value)))
        throw EPropertyValueError("unknown shortcut " + std::to_string(value));
    SetShortCut(static_cast<TShortCut>(value));
}

bool TMenuItem::AdoptChild(TReadable& child)
{
    auto* item = dynamic_cast<TMenuItem*>(&child);
    if (item) {
        SubMenu().addAction(item->Action());
        new TMenuKeyActivation(SubMenu(), *item);
    }
    return item;
}

struct TMainMenu::TBar {
    // The bar is a child of the window and may be deleted with it; the pointer then turns null and
    // the destructor's delete does nothing.
    QPointer<QMenuBar> bar;
};

TMainMenu::TMainMenu(TComponent* owner)
    : TComponent(owner)
    , site_(TControlSite::Of(owner, "menu"))
    , bar_(std::make_unique<TBar>())
{
    bar_->bar = new QMenuBar(site_.TopWidget());
    TakeMenuFont(*bar_->bar, "QMenuBar");
    site_.MenuMade(*this, *bar_->bar);
}

TMainMenu::~TMainMenu()
{
    site_.MenuGone(*this);
    delete bar_->bar.data();
}

QMenuBar* TMainMenu::MenuBar() const { return bar_->bar; }

const TPropertyTable<TMainMenu>& TMainMenu::Properties()
{
    static const auto table = TPropertyTable<TMainMenu>("TMainMenu");
    return table;
}

bool TMainMenu::AdoptChild(TReadable& child)
{
    auto* item = dynamic_cast<TMenuItem*>(&child);
    if (item) {
        // Every item of the bar opens a menu, even before it has items.
        item->SubMenu();
        bar_->bar->addAction(item->Action());
    }
    return item;
}
