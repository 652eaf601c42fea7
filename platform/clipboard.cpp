/*
 * Carries UTF-8 text to and from Qt's clipboard, which is looked up afresh each call.
 */
#include "clipboard.h"

#include "fault_injection.h"

#include <QClipboard>
#include <QGuiApplication>

void TClipboard::SetAsText(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An injected refusal takes the same silent path as a missing clipboard: the old contents
    // stay.
    if (!clipboard || TFaultInjection::ClipboardRefuses)
        return;
    clipboard->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

std::string TClipboard::AsText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard).toStdString() : std::string();
}

TClipboard& Clipboard()
{
    static TClipboard clipboard;
    return clipboard;
}
