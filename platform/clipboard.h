#pragma once

// TClipboard: the desktop's clipboard.
//
// Maps onto Qt: QClipboard. Putting text there replaces whatever other
// programs put there, in every format, with plain text alone. When the
// clipboard cannot be had, nothing changes and nothing is reported.
// Leaves out: other formats, reading back anything but text.

#include <string>

class TClipboard {
public:
    void SetAsText(const std::string& text);
    std::string AsText() const;
};

// The program's one clipboard object.
TClipboard& Clipboard();
