#pragma once

// Menu items that assistive tools read with their shortcut.
//
// Qt tells a menu item's shortcut on its own ("Ctrl+R"); screen readers look
// for the three parts that desktop toolkits give, access key, path of access
// keys from the menu bar and shortcut, and say the shortcut only from the
// third. An item with a shortcut gets an accessible object of its own that
// gives all three ("R;Alt+E:R;Ctrl+R") and is otherwise what Qt's would be.

class QAction;

// The item of this action is read with its shortcut from now on.
void DescribeWithShortcut(QAction& action);
