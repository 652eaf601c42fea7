#pragma once

// The program's main icon, compiled into the program under the name MAINICON
// as an SVG file (":/MAINICON.svg").
//
// It is read only when something first asks for it: offscreen nothing ever
// does, and on X the window asks as it is created. The suffix picks Qt's SVG
// icon engine without a look through the MIME database.

#include <QIcon>

// Nothing when the program carries no main icon.
QIcon MainIcon();
