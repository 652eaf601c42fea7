// SPDX-License-Identifier: MIT
#pragma once

// TClipboard: the desktop's clipboard.
//
// Maps onto Qt: QClipboard. Putting text there replaces whatever other
// programs put there, in every format, with plain text alone. When the
// clipboard cannot be opened, nothing changes and nothing is reported.
// Leaves out: other formats, reading back anything but text.

#include <string>

class TClipboard {
public:
    TClipboard() = default;
    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;
    virtual ~TClipboard() = default;

    void SetAsText(const std::string& text);
    std::string AsText() const;

protected:
    // Whether the clipboard can be had now. Qt's is always there once the
    // application object exists; a test's clipboard can say that another
    // program holds it.
    virtual bool Open();
};

// The program's clipboard object.
TClipboard& Clipboard();
// Makes `clipboard` the program's clipboard object and returns the one before
// it; null gives back the program's own.
TClipboard* SetClipboard(TClipboard* clipboard);
