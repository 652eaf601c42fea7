#pragma once

// The error box: how the program tells the user of an error it goes on from,
// or one that ends its start.
//
// Maps onto Qt: a modal QMessageBox with the critical icon and one OK button,
// over the given window; the loop runs on while it shows. Tests have the boxes
// recorded instead, as a box would wait for a user.
// Leaves out: other buttons, icons and sounds.

#include <functional>
#include <string>

class QWidget;

// Where error boxes go instead of the screen.
using TErrorDisplay = std::function<void(const std::string& title, const std::string& text)>;
void SetErrorDisplay(TErrorDisplay display);

// Shows `text` under `title` over `parent` (none: over no window) and returns
// once the user has closed the box.
void ShowErrorBox(const std::string& title, const std::string& text, QWidget* parent);

// An error box's text: the message with a full stop added when its last
// character sorts after the full stop.
std::string ErrorBoxText(std::string message);
