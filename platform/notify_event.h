#pragma once

// Event handlers and the one way they are called. Every handler runs through
// Dispatch, so an error that escapes it never crosses Qt's code: it goes to the
// error sink, which the application object installs to show it, and the event
// loop goes on. Nothing else of the layer is known here.

#include <functional>
#include <string>

class TObject;

// A handler's form: the component whose event fired, no result.
using TNotifyEvent = std::function<void(TObject* Sender)>;

void Dispatch(const TNotifyEvent& handler, TObject* sender);

// Takes the message of an error that escaped a handler. With no sink installed
// the message goes to the standard error stream.
using TErrorSink = std::function<void(const std::string& message)>;
void SetErrorSink(TErrorSink sink);

// Runs after the outermost handler of the current event has returned, once.
// The form's canvas gives back its device context here.
void AfterCurrentEvent(std::function<void()> action);
