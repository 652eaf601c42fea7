#include "platform/notify_event.h"

#include "platform/end_of_event.h"
#include "platform/error_sink.h"

#include <exception>
#include <string>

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
    ReportError(failure);
}
