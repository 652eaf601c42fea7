#include "notify_event.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

int handlerDepth = 0;
std::vector<std::function<void()>> afterEvent;
TErrorSink errorSink;

// Marks the time a handler runs; the outermost one, on its way out, runs what
// was left for the end of the event.
class THandlerScope {
public:
    THandlerScope() { ++handlerDepth; }
    ~THandlerScope()
    {
        if (--handlerDepth == 0) {
            for (auto& action : std::exchange(afterEvent, {}))
                action();
        }
    }
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;
};

} // namespace

void Dispatch(const TNotifyEvent& handler, TObject* sender)
{
    if (!handler)
        return;
    std::string failure;
    {
        THandlerScope scope;
        try {
            handler(sender);
            return;
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "Unknown error";
        }
    }
    // The handler stops where the error arose; what it changed stays changed.
    if (errorSink)
        errorSink(failure);
    else
        std::fprintf(stderr, "%s\n", failure.c_str());
}

void SetErrorSink(TErrorSink sink) { errorSink = std::move(sink); }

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
