#pragma once

// Event handlers and the one way they are called. Every handler runs through
// Dispatch, so an error that escapes it never crosses Qt's code: the
// application object shows it and the event loop goes on.

#include <functional>

class TObject;

// A handler's form: the component whose event fired, no result.
using TNotifyEvent = std::function<void(TObject* Sender)>;

void Dispatch(const TNotifyEvent& handler, TObject* sender);

// Runs after the outermost handler of the current event has returned, once.
// The form's canvas gives back its device context here.
void AfterCurrentEvent(std::function<void()> action);
