// SPDX-License-Identifier: MIT
#pragma once

// The start's wait on the display, bounded.
//
// Qt connects to the display while the application object is being made, and
// waits there without limit: for a server that takes the connection and never
// answers, for an X authority file that never ends (a device) or never opens
// (a FIFO that nobody writes). Such a start gives up after a few seconds: one
// line on stderr names the display, and the program ends with exit code 1, as
// when there is no display at all. A platform that connects to nothing (Qt's
// offscreen and minimal ones) is not waited on: nothing is set up for it.

#include <chrono>
#include <string>

class TDisplayWait {
public:
    // From now on, unless Done comes within `wait`, the program ends as above.
    TDisplayWait(std::string programName, std::chrono::milliseconds wait);
    ~TDisplayWait();
    TDisplayWait(const TDisplayWait&) = delete;
    TDisplayWait& operator=(const TDisplayWait&) = delete;

    // The display has answered; the wait is over.
    void Done();

private:
    bool waiting_ = false;
};
