#pragma once

// What runs at the end of the current event: after the outermost handler has
// returned, once. The form's canvas gives back its device context here. Nothing
// else of the layer is known here.

#include <functional>

// Runs `action` after the outermost handler of the current event has
// returned; outside a handler, once the loop has finished the event it is
// handling now.
void AfterCurrentEvent(std::function<void()> action);

// Marks the time a handler runs; the outermost one, on its way out, runs what
// was left for the end of the event.
class THandlerScope {
public:
    THandlerScope();
    ~THandlerScope();
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;
};
