#pragma once

// Switches through which tests make the desktop refuse what it rarely refuses.
// Nothing in the program sets them.
struct TFaultInjection {
    // The clipboard is held by another program: a copy changes nothing.
    static inline bool ClipboardRefuses = false;
    // The window gives no device context for drawing outside a paint.
    static inline bool DeviceContextFails = false;
};
