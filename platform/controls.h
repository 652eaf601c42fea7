// SPDX-License-Identifier: MIT
#pragma once

// The controls of a form: TLabel, TEdit, TButton, and the menu bar's TMainMenu
// and TMenuItem.

#include "platform/accessibility.h"
#include "platform/component.h"
#include "platform/control.h"
#include "platform/event.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

class QAction;
class QKeySequence;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

// TLabel: a line of text that the form paints itself.
//
// Maps onto Qt: no widget of its own for painting, so that drawing on the
// form can cover it until it is next painted; the form fills its rectangle
// with the window colour and draws the text with the form's font. AutoSize:
// the label takes the size of its text, an empty one the width of a space.
// A caption change repaints the rectangle it covered and the one it covers,
// once the event is done: a caption that is back to the one shown, in the same
// place, leaves its rectangle as it is, unless something was drawn over it.
// The caption's width is measured once per font and text, and its layout kept
// until the caption or the font changes, so a repaint only draws the glyphs.
// Assistive tools see it through an accessible object of its own; the control
// it describes (FocusControl) takes its caption as accessible name; a label
// that describes none announces each new caption to screen readers.
// Leaves out: alignment, word wrap, transparency, accelerator characters.

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    bool PaintsOnClientArea() const override { return true; }
    void Paint(const TClientPaint& paint) const override;
    // The control that the label names, which takes its caption as its
    // accessible name.
    void SetFocusControl(const TControl& control);
    void FontChanged() override;

private:
    void BoundsChanged(const TRect& before) override;
    void FitToText();
    // At the end of an event that changed the caption: repaints what the
    // changes covered, where the pixels can differ from those shown.
    void RepaintChanges();
    // Adds a rectangle the changes covered.
    void AddChanged(const QRect& rect);
    int WidthOf(const QFont& font, const std::string& text);
    // Whether the laid-out caption, `text` in `font`, puts ink outside a label
    // of `size`; known once per caption and font.
    bool InkOverflows(const QString& text, const QFont& font, QSize size) const;

    std::string caption_;
    // The widths measured in measuredFont_, by caption; a few at most, as
    // the label shows one of a few texts.
    QFont measuredFont_;
    std::unordered_map<std::string, int> widths_;
    int height_ = 0;
    // The caption laid out, with the font and the size it was laid out for,
    // and whether its glyphs reach outside that size.
    mutable QStaticText layout_;
    mutable QFont layoutFont_;
    mutable std::string layoutText_;
    mutable QSize layoutSize_;
    mutable bool laidOut_ = false;
    mutable bool inkOverflows_ = false;
    mutable QFont overflowsFont_;
    mutable std::unordered_map<std::string, bool> overflows_;
    // While the caption changes in an event: the caption and the rectangle
    // shown before it, and the rectangles the changes covered since:
    bool changing_ = false;
    std::string shownCaption_;
    QRect shownRect_;
    // The rectangles that start where the first one does, at its height, as
    // their union; the others, once there are any, as a region with them.
    QRect changedRow_;
    QRegion changedArea_;
    TLabelAccessibility accessibility_ { *this, caption_ };
    // The label's work left for the end of an event goes with it.
    QObject context_;
};

// TEdit: a single-line text box.
//
// Maps onto Qt: a QLineEdit. AutoSelect: entering it by keyboard selects the
// whole text, a mouse click leaves the caret where it landed. No length limit
// beyond the toolkit's own. Texts are handed over as UTF-8. Assistive tools
// read it as platform/accessibility.h describes.
// Leaves out: password characters, read-only, masks, OnChange.

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* owner);
    ~TEdit() override;

    std::string Text() const;
    void SetText(const std::string& text);

    // The box has become the form's focused control.
    TNotifyEvent OnEnter;

    // The box has just become the focused control: it selects its text as
    // AutoSelect asks, then OnEnter runs.
    void Entered(bool byMouse) override;

    QWidget* Widget() const override;

private:
    QLineEdit* edit_;
};

// TButton: a push button.
//
// Maps onto Qt: a QPushButton. Space and Enter click it while it has the focus,
// and only then: no button is the default or the cancel button. Arrow keys on
// it move the focus along the tab order.
// Leaves out: default and cancel buttons, modal results, images.

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    TNotifyEvent OnClick;
    // Clicks the button as a user would, for tests and benchmarks.
    void Click();

    QWidget* Widget() const override;

private:
    QPushButton* button_;
};

// TMainMenu and TMenuItem: a form's menu bar and its items.
//
// Maps onto Qt: a QMenuBar of QActions; an item with items of its own opens a
// QMenu. "&" marks the access key. A ShortCut number is decoded as the
// desktop the program was designed on encodes it (low byte the virtual key,
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) and matches only with exactly those
// modifiers; the menu shows it right-aligned, as Ctrl+R.
// Leaves out: images, check marks, radio groups, owner drawing, merging.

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
    // Adds `item` to the bar; it opens a menu, even before it has items.
    void Add(TMenuItem& item);

private:
    QPointer<QMenuBar> bar_;
};
