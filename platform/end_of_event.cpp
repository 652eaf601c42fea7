#include "platform/end_of_event.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>
#include <vector>

namespace {

int handlerDepth = 0;
std::vector<std::function<void()>> afterEvent;

} // namespace

THandlerScope::THandlerScope() { ++handlerDepth; }

THandlerScope::~THandlerScope()
{
    if (--handlerDepth == 0) {
        for (auto& action : std::exchange(afterEvent, {}))
            action();
    }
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
