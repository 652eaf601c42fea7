// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

// An error that the layer raises, such as a device context that cannot be had.
// It stops the handler it arises in; the application object shows its message.
class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
