// SPDX-License-Identifier: MIT
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Null stands for the program's own object, which Clipboard() makes on first use. A replacement is
// not owned here, so it must outlive its use.
TClipboard* current = nullptr;

} // namespace

bool TClipboard::Open() { return QGuiApplication::clipboard() != nullptr; }

void TClipboard::SetAsText(const std::string& text)
{
    if (!Open())
        return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

std::string TClipboard::AsText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard).toStdString() : std::string();
}

TClipboard& Clipboard()
{
    static TClipboard own;
    return current ? *current : own;
}

TClipboard* SetClipboard(TClipboard* clipboard)
{
    // Taken through Clipboard(), so the result is never null and can be passed back later to
    // restore it.
    TClipboard* before = &Clipboard();
    current = clipboard;
    return before;
}
