#pragma once

// TMainMenu and TMenuItem: a form's menu bar and its items.
//
// Maps onto Qt: a QMenuBar of QActions; an item with items of its own opens a
// QMenu. "&" marks the access key. A ShortCut number is decoded as the
// desktop the program was designed on encodes it (low byte the virtual key,
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) and matches only with exactly those
// modifiers; the menu shows it right-aligned, as Ctrl+R.
// Leaves out: images, check marks, radio groups, owner drawing, merging.

#include "platform/component.h"
#include "platform/event.h"

#include <cstdint>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QKeySequence;
class TControlSite;

using TShortCut = std::uint16_t;

// The key sequence of a ShortCut number; nothing for a key it does not know.
std::optional<QKeySequence> KeySequenceOf(TShortCut shortCut);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetShortCut(TShortCut shortCut);

    TNotifyEvent OnClick;
    // Chooses the item as a user would.
    void Click();

    QAction* Action() const { return action_; }
    // The menu that this item opens, made when first asked for.
    QMenu& SubMenu();
    // Adds `item` to the menu that this item opens.
    void Add(TMenuItem& item);

private:
    QAction* action_;
    QMenu* subMenu_ = nullptr;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    // The bar that the form puts on its window when it takes this menu.
    QMenuBar* MenuBar() const;
    // Adds `item` to the bar; it opens a menu, even before it has items.
    void Add(TMenuItem& item);

private:
    struct TBar;
    TControlSite& site_;
    std::unique_ptr<TBar> bar_;
};
