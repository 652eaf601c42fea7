#pragma once

// TMainMenu and TMenuItem: a form's menu bar and its items.
//
// Maps onto Qt: a QMenuBar of QActions; an item with items of its own opens a
// QMenu. "&" marks the access key. A ShortCut number is decoded as the
// desktop the program was designed on encodes it (low byte the virtual key,
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) and matches only with exactly those
// modifiers; the menu shows it right-aligned, as Ctrl+R.
// Leaves out: images, check marks, radio groups, owner drawing, merging.

#include "component.h"
#include "notify_event.h"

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
    // Caption; ShortCut, a number as above; OnClick. Items nest inside it.
    static const TPropertyTable<TMenuItem>& Properties();
    bool AdoptChild(TReadable& child) override;

private:
    // A ShortCut number as a description gives it, checked.
    void SetDescribedShortCut(std::int32_t value);

    QAction* action_;
    QMenu* subMenu_ = nullptr;
    // Set while the item has been clicked by the key press that its menu is
    // about to act on: the menu's own trigger then does nothing.
    bool clickedOnPress_ = false;
    friend class TMenuKeyActivation;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    // The bar that the form puts on its window when it takes this menu.
    QMenuBar* MenuBar() const;
    // No properties; the bar's items nest inside it.
    static const TPropertyTable<TMainMenu>& Properties();
    bool AdoptChild(TReadable& child) override;

private:
    struct TBar;
    TControlSite& site_;
    std::unique_ptr<TBar> bar_;
};
