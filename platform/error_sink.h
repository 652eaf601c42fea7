#pragma once

// Where an error that escaped a handler goes. The application object installs
// the sink that shows it in an error box; nothing else of the layer is known
// here.

#include <functional>
#include <string>

// Takes the message of an error that escaped a handler.
using TErrorSink = std::function<void(const std::string& message)>;
void SetErrorSink(TErrorSink sink);

// Hands `message` to the sink; with no sink installed it goes to the standard
// error stream.
void ReportError(const std::string& message);
