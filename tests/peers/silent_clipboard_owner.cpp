// SPDX-License-Identifier: MIT
// A program for the desktop tests that takes the clipboard and never answers
// anyone who asks for its content. It prints "owner" once it holds the
// clipboard, "request" for each request it leaves unanswered, and runs until
// it is ended. Given a selection's name (PRIMARY; CLIPBOARD_MANAGER, a
// clipboard manager that never answers), it takes that selection instead.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

int main(int argc, char** argv)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "silent_clipboard_owner: no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, 0, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const char* name = argc > 1 ? argv[1] : "CLIPBOARD";
    xcb_intern_atom_reply_t* clipboard = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!clipboard)
        return 1;
    xcb_set_selection_owner(connection, window, clipboard->atom, XCB_CURRENT_TIME);
    std::free(clipboard);
    xcb_flush(connection);
    std::printf("owner\n");
    std::fflush(stdout);
    // Every request for the content is read and left unanswered.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            std::printf("request\n");
            std::fflush(stdout);
        }
        std::free(event);
    }
    return 0;
}
