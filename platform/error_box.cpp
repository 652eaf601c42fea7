/*
 * Shows an error in a modal box, or hands it to a display function while one is installed;
 * installing an empty function restores the box.
 */
#include "platform/error_box.h"

#include <QMessageBox>
#include <QString>
#include <utility>

namespace {

// Set by tests before any application object exists, so it is the box's own.
TErrorDisplay& ErrorDisplay()
{
    static TErrorDisplay display;
    return display;
}

} // namespace

void SetErrorDisplay(TErrorDisplay display) { ErrorDisplay() = std::move(display); }

void ShowErrorBox(const std::string& title, const std::string& text, QWidget* parent)
{
    if (const TErrorDisplay& display = ErrorDisplay()) {
        display(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
        QString::fromStdString(text), QMessageBox::Ok, parent);
    box.exec();
}

std::string ErrorBoxText(std::string message)
{
    // Compared as unsigned, so the bytes of a non-ASCII character sort after the full stop. "Not
    // found" gains one, "Stop!" does not.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}
