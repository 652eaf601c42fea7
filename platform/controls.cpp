// SPDX-License-Identifier: MIT
#include "platform/controls.h"

#include "platform/accessibility.h"
#include "platform/client_area.h"
#include "platform/control.h"
#include "platform/graphics.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The caption as one line, as QPainter::drawText shows a single line: breaks
// become spaces, and a length-variant separator ends the text.
QString OneLine(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n')
            text[i] = u' ';
        else if (c == QChar(0x9c))
            return text.left(i);
    }
    return text;
}

} // namespace

TLabel::TLabel(TComponent* owner)
    : TControl(owner)
{
}

TLabel::~TLabel() = default;

void TLabel::SetCaption(const std::string& caption)
{
    if (caption == caption_)
        return;
    if (!std::exchange(changing_, true)) {
        shownCaption_ = caption_;
        shownRect_ = QtRect(ClientRect());
        Site().ClientArea().BeforeDrawingsShown(context_, [this] { RepaintChanges(); });
    }
    const std::string previous = std::exchange(caption_, caption);
    const TRect before = BoundsRect();
    FitToText();
    if (BoundsRect() == before)
        BoundsChanged(before); // same size, new text: it still needs painting
    accessibility_.CaptionChanged(previous);
}

void TLabel::FontChanged() { FitToText(); }

void TLabel::FitToText()
{
    TRect bounds = BoundsRect();
    // An empty label keeps the width of one space, so it can still be found.
    bounds.Width = WidthOf(Site().Font(), caption_.empty() ? std::string(" ") : caption_);
    bounds.Height = height_;
    SetBounds(bounds);
}

int TLabel::WidthOf(const QFont& font, const std::string& text)
{
    if (widths_.empty() || !(font == measuredFont_)) {
        widths_.clear();
        measuredFont_ = font;
        height_ = QFontMetrics(font).height();
    } else if (const auto known = widths_.find(text); known != widths_.end()) {
        return known->second;
    }
    // Whatever texts a program gives its labels, the cache stays small.
    constexpr std::size_t KeptWidths = 32;
    if (widths_.size() >= KeptWidths)
        widths_.clear();
    const int width = QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
    widths_.emplace(text, width);
    return width;
}

void TLabel::RepaintChanges()
{
    changing_ = false;
    const QRect now = QtRect(ClientRect());
    const bool unchanged
        = caption_ == shownCaption_ && now == shownRect_ && !Site().ClientArea().DrawnOver(now);
    AddChanged(now);
    const QRect row = std::exchange(changedRow_, QRect());
    const QRegion area = std::exchange(changedArea_, QRegion());
    if (!area.isEmpty()) {
        for (const QRect& rect : unchanged ? area - now : area)
            Site().ClientArea().InvalidateRegion(rect);
        return;
    }
    // One row of rectangles that all start where the label does: what is left
    // of the widest once the label's own is left out is the strip past it.
    const QRect strip = unchanged
        ? QRect(now.right() + 1, row.top(), row.right() - now.right(), row.height())
        : row;
    if (!strip.isEmpty())
        Site().ClientArea().InvalidateRegion(strip);
}

void TLabel::AddChanged(const QRect& rect)
{
    if (rect.isEmpty())
        return;
    if (changedArea_.isEmpty()
        && (changedRow_.isEmpty()
            || (rect.topLeft() == changedRow_.topLeft()
                && rect.height() == changedRow_.height()))) {
        changedRow_ |= rect;
        return;
    }
    if (!changedRow_.isEmpty())
        changedArea_ += std::exchange(changedRow_, QRect());
    changedArea_ += rect;
}

void TLabel::BoundsChanged(const TRect& before)
{
    const TRect after = ClientRect();
    if (changing_) {
        AddChanged(QtRect(Site().InClientArea(before)));
        AddChanged(QtRect(after));
    } else {
        Site().ClientArea().InvalidateRegion(QtRect(Site().InClientArea(before)));
        Site().ClientArea().InvalidateRegion(QtRect(after));
    }
    if (BoundsRect() != before)
        accessibility_.BoundsChanged();
}

void TLabel::Paint(const TClientPaint& paint) const
{
    const QRect rect = QtRect(BoundsRect());
    // Opaque: the label hides whatever was drawn beneath it.
    QPainter& painter = paint.Painter;
    painter.fillRect(rect, paint.Background);
    if (caption_.empty())
        return;
    const QFont& font = paint.Font;
    if (!laidOut_ || layoutText_ != caption_ || !(layoutFont_ == font)
        || layoutSize_ != rect.size()) {
        const QString text = OneLine(QString::fromStdString(caption_));
        layout_ = QStaticText(text);
        layout_.setTextFormat(Qt::PlainText);
        layout_.prepare(QTransform(), font);
        inkOverflows_ = InkOverflows(text, font, rect.size());
        layoutFont_ = font;
        layoutText_ = caption_;
        layoutSize_ = rect.size();
        laidOut_ = true;
    }
    if (!inkOverflows_) {
        painter.drawStaticText(rect.topLeft(), layout_);
        return;
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawStaticText(rect.topLeft(), layout_);
    painter.restore();
}

bool TLabel::InkOverflows(const QString& text, const QFont& font, QSize size) const
{
    if (!(overflowsFont_ == font) || overflows_.size() >= 32) {
        overflows_.clear();
        overflowsFont_ = font;
    }
    if (const auto known = overflows_.find(caption_); known != overflows_.end())
        return known->second;
    // Glyphs may reach past their advance or the line's height, and the font's
    // bounds say so generously: the glyphs as drawn tell whether any of their
    // ink would show outside the label.
    const QFontMetrics metrics(font);
    const QRect inside(QPoint(), size);
    const QRect bounds = metrics.boundingRect(text).translated(0, metrics.ascent());
    bool overflows = false;
    if (!inside.contains(bounds)) {
        const QRect canvas = (bounds | inside).adjusted(-2, -2, 2, 2);
        QImage image(canvas.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawStaticText(-canvas.topLeft(), layout_);
        }
        const QRgb white = QColor(Qt::white).rgb();
        for (int y = 0; y < image.height() && !overflows; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width() && !overflows; ++x)
                overflows = row[x] != white && !inside.contains(canvas.topLeft() + QPoint(x, y));
        }
    }
    overflows_.emplace(caption_, overflows);
    return overflows;
}

void TLabel::SetFocusControl(const TControl& control)
{
    accessibility_.SetDescribedWidget(control.Widget());
}

namespace {

// Ctrl+Alt with a key is a shortcut or nothing, never typing: on X11 the key
// that types a third character on a key (AltGr) comes as a modifier of its own.
class TShortcutKeysTypeNothing : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const auto chord = Qt::ControlModifier | Qt::AltModifier;
            if ((key->modifiers() & chord) == chord && !key->text().isEmpty())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEdit::TEdit(TComponent* owner)
    : TControl(owner)
    , edit_(new QLineEdit(Site().ClientWidget()))
{
    edit_->installEventFilter(new TShortcutKeysTypeNothing(edit_));
    MakeOpaque(*edit_);
    // A new box reports its caret the first time it moves, and that is on its
    // first focus, just before the focus itself: screen readers take such a
    // report for the focus and leave the box unspoken. Reported now, while the
    // box is not on show, the caret has nothing new to report then.
    edit_->setCursorPosition(0);
    DescribeEditBox(*edit_);
    edit_->show();
}

TEdit::~TEdit() { delete edit_; }

std::string TEdit::Text() const { return edit_->text().toStdString(); }

void TEdit::SetText(const std::string& text)
{
    const QString value = QString::fromStdString(text);
    // Writing the same text again would move the caret and drop the selection.
    if (value != edit_->text())
        edit_->setText(value);
}

void TEdit::Entered(bool byMouse)
{
    // AutoSelect: a box entered by keyboard has its whole text selected; a
    // click puts the caret where it landed.
    if (!byMouse)
        edit_->selectAll();
    Dispatch(OnEnter, this);
}

QWidget* TEdit::Widget() const { return edit_; }

TButton::TButton(TComponent* owner)
    : TControl(owner)
    , button_(new QPushButton(Site().ClientWidget()))
{
    // Outside a dialog Qt clicks a focused button on Enter only when it is an
    // auto-default one; no button is the window's default.
    button_->setAutoDefault(true);
    button_->setDefault(false);
    // Dispatch is the slot itself: between Qt's signal and the handler there is
    // no other call of the layer.
    QObject::connect(button_, &QPushButton::clicked, button_,
        std::bind_front(&Dispatch, std::cref(OnClick), static_cast<TObject*>(this)));
    MakeOpaque(*button_);
    button_->show();
}

TButton::~TButton() { delete button_; }

std::string TButton::Caption() const { return button_->text().toStdString(); }

void TButton::SetCaption(const std::string& caption)
{
    button_->setText(QString::fromStdString(caption));
}

void TButton::Click() { button_->click(); }

QWidget* TButton::Widget() const { return button_; }

namespace {

std::optional<int> QtKeyOf(unsigned virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return static_cast<int>(virtualKey); // Qt::Key_0.. and Qt::Key_A.. share these codes
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return Qt::Key_F1 + static_cast<int>(virtualKey - 0x70);
    // The other keys a shortcut can name, by their virtual key codes.
    static constexpr std::pair<unsigned, Qt::Key> keys[] = {
        { 0x08, Qt::Key_Backspace },
        { 0x09, Qt::Key_Tab },
        { 0x0D, Qt::Key_Return },
        { 0x1B, Qt::Key_Escape },
        { 0x20, Qt::Key_Space },
        { 0x21, Qt::Key_PageUp },
        { 0x22, Qt::Key_PageDown },
        { 0x23, Qt::Key_End },
        { 0x24, Qt::Key_Home },
        { 0x25, Qt::Key_Left },
        { 0x26, Qt::Key_Up },
        { 0x27, Qt::Key_Right },
        { 0x28, Qt::Key_Down },
        { 0x2D, Qt::Key_Insert },
        { 0x2E, Qt::Key_Delete },
    };
    for (const auto& [code, key] : keys) {
        if (code == virtualKey)
            return key;
    }
    return std::nullopt;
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
    QObject::connect(action_, &QAction::triggered, action_, [this] {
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

    TMenuItem& item_;
};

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

void TMenuItem::Add(TMenuItem& item)
{
    SubMenu().addAction(item.Action());
    new TMenuKeyActivation(SubMenu(), item);
}

TMainMenu::TMainMenu(TComponent* owner)
    : TComponent(owner)
    , bar_(new QMenuBar(TControlSite::Of(owner, "menu").TopWidget()))
{
    TakeMenuFont(*bar_, "QMenuBar");
}

TMainMenu::~TMainMenu() { delete bar_.data(); }

QMenuBar* TMainMenu::MenuBar() const { return bar_; }

void TMainMenu::Add(TMenuItem& item)
{
    item.SubMenu();
    bar_->addAction(item.Action());
}
