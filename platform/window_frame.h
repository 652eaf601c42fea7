#pragma once

// How wide the desktop's frame around a top-level window will be, asked of the
// window manager before the window is first shown, so that the window opens
// with its outer frame where it is designed to be, without a jump.

#include <QMargins>
#include <optional>

class QWindow;

// The frame's left, top, right and bottom widths; nothing where no X11 window
// manager answers (Wayland, a bare X server, the offscreen platform).
std::optional<QMargins> AskFrameExtents(QWindow& window);
