#include "platform/menus.h"

#include "platform/control_site.h"
#include "platform/accessibility.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <functional>

namespace {

std::optional<int> QtKeyOf(unsigned virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return static_cast<int>(virtualKey); // Qt::Key_0.. and Qt::Key_A.. share these codes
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
    QObject::connect(action_, &QAction::triggered, action_,
        std::bind_front(&Dispatch, std::cref(OnClick), static_cast<TObject*>(this)));
}

TMenuItem::~TMenuItem()
{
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
        action_->setMenu(subMenu_);
    }
    return *subMenu_;
}

void TMenuItem::Add(TMenuItem& item) { SubMenu().addAction(item.Action()); }

struct TMainMenu::TBar {
    QPointer<QMenuBar> bar;
};

TMainMenu::TMainMenu(TComponent* owner)
    : TComponent(owner)
    , site_(TControlSite::Of(owner, "menu"))
    , bar_(std::make_unique<TBar>())
{
    bar_->bar = new QMenuBar(site_.TopWidget());
    TakeMenuFont(*bar_->bar, "QMenuBar");
}

TMainMenu::~TMainMenu() { delete bar_->bar.data(); }

QMenuBar* TMainMenu::MenuBar() const { return bar_->bar; }

void TMainMenu::Add(TMenuItem& item)
{
    item.SubMenu();
    bar_->bar->addAction(item.Action());
}
