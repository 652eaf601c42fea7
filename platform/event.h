// SPDX-License-Identifier: MIT
#pragma once

// Event handlers, the one way they are called, and the error box.
//
// Every handler runs through Dispatch, which Qt calls as the slot of the
// signal: an error that escapes the handler stops it where it arose and is
// shown in an error box titled with the application's title, and the loop goes
// on. When the outermost handler of an event returns, what was left for the end
// of the event runs; the client area shows the drawings made outside a paint
// then.
//
// Maps onto Qt: a modal QMessageBox with the critical icon and one OK button,
// over the active window; the loop runs on while it shows. Tests have the
// boxes recorded instead, as a box would wait for a user.
// Leaves out: other buttons, icons and sounds.

#include <functional>
#include <string>

class QWidget;
class TObject;

// A handler's form: the component whose event fired, no result.
using TNotifyEvent = std::function<void(TObject* Sender)>;

void Dispatch(const TNotifyEvent& handler, TObject* sender);

// Runs `action` after the outermost handler of the current event has
// returned; outside a handler, once the loop has finished the event it is
// handling now.
void AfterCurrentEvent(std::function<void()> action);

// Where error boxes go instead of the screen.
using TErrorDisplay = std::function<void(const std::string& title, const std::string& text)>;
void SetErrorDisplay(TErrorDisplay display);

// Shows `text` under `title` over `parent` (none: over no window) and returns
// once the user has closed the box.
void ShowErrorBox(const std::string& title, const std::string& text, QWidget* parent);

// An error box's text: the message with a full stop added when its last
// character sorts after the full stop.
std::string ErrorBoxText(std::string message);
