#pragma once

// Event handlers and the one way they are called. Every handler runs through
// Dispatch, so an error that escapes it never crosses Qt's code: it goes to the
// error sink (error_sink.h), and the event loop goes on. When the outermost
// handler of an event returns, what was left for the end of the event runs
// (end_of_event.h).

#include <functional>

class TObject;

// A handler's form: the component whose event fired, no result.
using TNotifyEvent = std::function<void(TObject* Sender)>;

void Dispatch(const TNotifyEvent& handler, TObject* sender);
