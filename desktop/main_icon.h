// SPDX-License-Identifier: MIT
#pragma once

// The program's main icon, compiled into the program under the name MAINICON
// as raw pixels at the sizes a desktop asks a window for: ":/MAINICON/N.argb32"
// holds N x N pixels, 0xAARRGGBB each in the machine's byte order.
//
// It is read only when something first asks for it: offscreen nothing ever
// does, and on X the window asks as it is created. Nothing is decoded and no
// image or icon plugin is loaded.

#include <QIcon>

// Nothing when the program carries no main icon.
QIcon MainIcon();
