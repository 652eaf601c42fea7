// SPDX-License-Identifier: MIT
#include "platform/event.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace {

int handlerDepth = 0;
std::vector<std::function<void()>> afterEvent;

// Set by tests before any application object exists, so it is the box's own.
TErrorDisplay& ErrorDisplay()
{
    static TErrorDisplay display;
    return display;
}

} // namespace

void Dispatch(const TNotifyEvent& handler, TObject* sender)
{
    if (!handler)
        return;
    std::optional<std::string> failure;
    ++handlerDepth;
    try {
        handler(sender);
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "Unknown error";
    }
    // The outermost handler runs what was left for the end of the event, before
    // an error box's own loop runs.
    if (--handlerDepth == 0) {
        for (auto& action : std::exchange(afterEvent, {}))
            action();
    }
    // The handler stopped where the error arose; what it changed stays changed.
    if (failure)
        ShowErrorBox(QCoreApplication::applicationName().toStdString(), ErrorBoxText(*failure),
            QApplication::activeWindow());
}

void AfterCurrentEvent(std::function<void()> action)
{
    if (handlerDepth > 0) {
        afterEvent.push_back(std::move(action));
        return;
    }
    // Outside a handler the current event is whatever the loop is handling now.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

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
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}
